#include "platform/DataFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_set>

namespace cc {

namespace {

using nlohmann::json;

// Tracks where the parser is, to name the place of a duplicate key.
struct Frame {
    bool array = false;
    size_t index = 0;
    std::string key;
    std::unordered_set<std::string> keys;
};

std::string pointerOf(const std::vector<Frame>& stack, size_t depth) {
    std::string p;
    for (size_t i = 0; i < depth; ++i)
        p += "/" +
             (stack[i].array ? std::to_string(stack[i].index) : DataError::escape(stack[i].key));
    return p;
}

}  // namespace

json ParseDataText(const std::string& text, const std::string& file) {
    std::vector<Frame> stack;
    auto onEvent = [&](int, json::parse_event_t ev, json& parsed) {
        switch (ev) {
            case json::parse_event_t::object_start:
                stack.emplace_back();
                break;
            case json::parse_event_t::array_start:
                stack.emplace_back();
                stack.back().array = true;
                break;
            case json::parse_event_t::key: {
                Frame& f = stack.back();
                std::string k = parsed.get<std::string>();
                if (!f.keys.insert(k).second)
                    throw DataError(file,
                                    pointerOf(stack, stack.size() - 1) + "/" + DataError::escape(k),
                                    "duplicate key \"" + k + "\"");
                f.key = std::move(k);
                break;
            }
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                stack.pop_back();
                if (!stack.empty() && stack.back().array) ++stack.back().index;
                break;
            case json::parse_event_t::value:
                if (!stack.empty() && stack.back().array) ++stack.back().index;
                break;
        }
        return true;
    };
    try {
        return json::parse(text, onEvent);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        auto close = what.find("] ");
        if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        throw DataError(file, "", "malformed JSON: " + what);
    }
}

json ReadDataFile(const std::filesystem::path& path, const std::string& file) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DataError(file, "", std::string("cannot read the file: ") + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw DataError(file, "", "cannot read the file");
    return ParseDataText(text.str(), file);
}

namespace {
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}
}  // namespace

std::string ClosestName(const std::string& word, const std::vector<std::string>& candidates) {
    std::string best;
    size_t bestDist = std::max<size_t>(1, std::min<size_t>(3, word.size() / 3)) + 1;
    for (const auto& c : candidates) {
        size_t d = editDistance(word, c);
        if (d < bestDist) {
            bestDist = d;
            best = c;
        }
    }
    return best;
}

std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates) {
    std::string c = ClosestName(word, candidates);
    return c.empty() ? "" : " (did you mean \"" + c + "\"?)";
}

}  // namespace cc
