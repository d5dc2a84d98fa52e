/*
 * Loads JSON strictly and turns failures into DataError with the place where they arose.
 * ReadDataFile gathers the bytes and hands them to ParseDataText, whose callback keeps a stack of
 * Frame in step with the parser, so that a place can be named before the tree is complete.
 * PointerTo finds a place in a finished tree instead, by searching it. ClosestName and DidYouMean
 * serve messages about misspelt names.
 */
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
    // Elements already finished, which is also the index of the one being read.
    size_t index = 0;
    std::string key;
    std::unordered_set<std::string> keys;
};

// Each of the first `depth` frames adds the step to its current child: key "children" in the root,
// then index 2 in that list, gives "/children/2".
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
            case json::parse_event_t::array_start:
                // The parser itself has no limit, and code that walks the tree recurses.
                if (stack.size() >= static_cast<size_t>(limits::kNesting))
                    throw DataError(file, pointerOf(stack, stack.size()),
                                    "nested deeper than " + std::to_string(limits::kNesting) +
                                        " levels of lists and objects");
                stack.emplace_back();
                stack.back().array = ev == json::parse_event_t::array_start;
                break;
            case json::parse_event_t::key: {
                Frame& f = stack.back();
                std::string k = parsed.get<std::string>();
                // The top frame still holds the previous key, so the pointer stops at its parents
                // and the repeated key is added by hand.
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
                // A closed list or object is itself one finished element of the list around it.
                if (!stack.empty() && stack.back().array) ++stack.back().index;
                break;
            case json::parse_event_t::value:
                if (!stack.empty() && stack.back().array) ++stack.back().index;
                break;
        }
        return true;
    };
    try {
        // A DataError thrown by the callback is not a json::exception, so it passes the catch
        // below unchanged.
        return json::parse(text, onEvent);
    } catch (const json::exception& e) {
        // Every failure of the parser: bad syntax (its message has the line and column) and
        // values it cannot hold, such as 1e999 (named by the place the parser had reached).
        std::string what = e.what();
        auto close = what.find("] ");
        if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        if (dynamic_cast<const json::parse_error*>(&e))
            throw DataError(file, "", "malformed JSON: " + what);
        // The stack still stands where parsing stopped: 1e999 in {"a": [1, 1e999]} is reported at
        // "/a/1".
        throw DataError(file, pointerOf(stack, stack.size()), "cannot read the value: " + what);
    }
}

namespace {
// Compares addresses, not values, so `target` must refer into the tree; an equal copy is not
// found. The path is built from the target outwards as the recursion returns, hence each step goes
// in front.
bool findPointer(const json& at, const json& target, std::string& out) {
    if (&at == &target) return true;
    if (at.is_array()) {
        for (size_t i = 0; i < at.size(); ++i)
            if (findPointer(at[i], target, out)) {
                out = "/" + std::to_string(i) + out;
                return true;
            }
    } else if (at.is_object()) {
        for (auto it = at.begin(); it != at.end(); ++it)
            if (findPointer(*it, target, out)) {
                out = "/" + DataError::escape(it.key()) + out;
                return true;
            }
    }
    return false;
}
}  // namespace

std::string PointerTo(const json& root, const json& target) {
    std::string out;
    return findPointer(root, target, out) ? out : "";
}

json ReadDataFile(const std::filesystem::path& path, const std::string& file) {
    // A pipe would block and a device may never end: only regular files, of a bounded size.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A missing file passes this test and is reported by the failed open below, with the system's
    // reason.
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw DataError(file, "", "cannot read the file: not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DataError(file, "", std::string("cannot read the file: ") + std::strerror(errno));
    std::string text;
    char chunk[1 << 16];
    // The last, short chunk makes read fail but still has a count, so gcount keeps its bytes from
    // being lost.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<size_t>(in.gcount()));
        // Checked per chunk, so text never grows more than one chunk past the limit.
        if (text.size() > limits::kFileBytes)
            throw DataError(
                file, "",
                "the file is larger than " + std::to_string(limits::kFileBytes >> 20) + " MiB");
    }
    // The loop ends alike at the end of the file and on a read error; only bad() tells them apart.
    if (in.bad()) throw DataError(file, "", "cannot read the file");
    return ParseDataText(text, file);
}

namespace {
// Levenshtein distance ignoring case, kept in a single row: `diag` saves the value up and to the
// left, which the previous step has overwritten. "Lop" to "Loop" is 1.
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
    // Allows a third of the word's length in edits, at least 1 and at most 3; the extra 1 is for
    // the strict comparison below. A word of 6 letters accepts a distance of 2. On a tie the
    // earlier candidate stays.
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
