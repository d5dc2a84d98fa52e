/*
 * Reads and writes input recordings as one JSON object per line. readInputScript() takes the first
 * non-blank line as the header and turns each later one into an InputEvent, checking fields
 * through a LineReader that carries the file name and line number into the error. inputEventLine()
 * mirrors readEvent(): both choose fields by event type, so a change to one needs the same change
 * in the other. InputRecorder appends such lines and must be flushed for a failed write to be
 * noticed and the file dropped.
 */
#include "platform/InputScript.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/FloatChars.h"
#include "platform/OutputFile.h"

namespace cc {

namespace {

using Type = InputEvent::Type;

bool isPointer(Type t) {
    return t == Type::PointerDown || t == Type::PointerUp || t == Type::PointerMove;
}
bool isTouch(Type t) {
    return t == Type::TouchDown || t == Type::TouchMove || t == Type::TouchUp;
}
bool isKey(Type t) {
    return t == Type::KeyDown || t == Type::KeyUp;
}

// Shortest text that reads back as exactly the same float.
std::string floatText(float v) {
    char buf[32];
    auto res = floatToChars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    // A whole value written without point or exponent, such as 270, becomes 270.0, so it stays a
    // floating-point number in the JSON; text like 1e+20 is left alone.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// Checks the fields of one line and reports failures with its place in the file. It keeps a
// reference to the name, so that string must outlive it.
class LineReader {
  public:
    LineReader(const std::string& name, int line) : name_(name), line_(line) {}

    [[noreturn]] void fail(const std::string& why) const {
        throw InputScriptError(name_ + ":" + std::to_string(line_) + ": " + why, line_);
    }
    const nlohmann::json& field(const nlohmann::json& j, const char* key) const {
        auto it = j.find(key);
        if (it == j.end()) fail(std::string("missing field \"") + key + "\"");
        return *it;
    }
    int integer(const nlohmann::json& j, const char* key, int min,
                int max = std::numeric_limits<int>::max()) const {
        const auto& v = field(j, key);
        if (!v.is_number_integer())
            fail(std::string("field \"") + key + "\" must be a whole number");
        // Read as 64 bits so that the range test sees the real value: 4294967296 is refused here,
        // where a cast straight to int could wrap it to 0.
        auto n = v.get<std::int64_t>();
        if (n < min || n > max) {
            std::string range =
                min == max ? "must be " + std::to_string(min)
                : max == std::numeric_limits<int>::max()
                    ? "must be at least " + std::to_string(min)
                    : "must be " + std::to_string(min) + " to " + std::to_string(max);
            fail(std::string("field \"") + key + "\" is out of range: " + range);
        }
        return static_cast<int>(n);
    }
    float number(const nlohmann::json& j, const char* key, float limit) const {
        const auto& v = field(j, key);
        if (!v.is_number()) fail(std::string("field \"") + key + "\" must be a number");
        // The limit is tested on the float that will be stored, after rounding: with a limit of
        // 100000, 100000.001 becomes 100000 and passes, while 100000.1 does not.
        auto f = static_cast<float>(v.get<double>());
        if (!std::isfinite(f) || std::fabs(f) > limit)
            fail(std::string("field \"") + key + "\" is out of range: must be " +
                 floatText(-limit) + " to " + floatText(limit));
        return f;
    }
    std::string text(const nlohmann::json& j, const char* key) const {
        const auto& v = field(j, key);
        if (!v.is_string()) fail(std::string("field \"") + key + "\" must be a string");
        return v.get<std::string>();
    }

  private:
    const std::string& name_;
    int line_;
};

void readHeader(const nlohmann::json& j, const LineReader& r) {
    // contains() must come first, since operator[] on a const object needs an existing key.
    // Checking the format before the version lets a foreign file be reported as such.
    if (!j.contains("format") || !j["format"].is_string() ||
        j["format"].get<std::string>() != kInputFormatName)
        r.fail(std::string(
                   "not an input file (the first line must be the header with \"format\": \"") +
               kInputFormatName + "\")");
    int version = r.integer(j, "version", 0);
    if (version != kInputFormatVersion)
        r.fail("unsupported input file version " + std::to_string(version) + " (this build reads " +
               std::to_string(kInputFormatVersion) + ")");
}

// Only the fields of the event's type are read; the rest keep their defaults. The type therefore
// has to be known before anything past the frame is looked at.
InputEvent readEvent(const nlohmann::json& j, const LineReader& r) {
    InputEvent e;
    e.frame = r.integer(j, "f", 0);
    std::string name = r.text(j, "e");
    if (!inputEventTypeFromName(name, e.type)) r.fail("unknown event \"" + name + "\"");
    if (isTouch(e.type)) e.id = r.integer(j, "id", 0, kMaxTouchId);
    if (isPointer(e.type) || isTouch(e.type))
        e.pos = {r.number(j, "x", kMaxPointerReach), r.number(j, "y", kMaxPointerReach)};
    if (isKey(e.type)) {
        std::string key = r.text(j, "key");
        if (!keyFromName(key, e.key)) r.fail("unknown key \"" + key + "\"");
    }
    if (e.type == Type::Screen) {
        // Only the shapes a window's game area takes: anything else would be a screen no
        // player has (a 1 x 16384 one places a chunk every frame).
        e.width = r.integer(j, "w", kScreenWidth, kScreenWidth);
        e.height = r.integer(j, "h", kMinScreenHeight, kMaxScreenHeight);
    }
    if (e.type == Type::Text) {
        e.text = r.text(j, "text");
        if (e.text.empty() || e.text.size() > kMaxTypedBytes)
            r.fail("field \"text\" must be 1 to " + std::to_string(kMaxTypedBytes) + " bytes");
        // Bytes are compared as unsigned, because where char is signed the UTF-8 bytes from 0x80
        // up would be negative and be refused as control characters.
        for (unsigned char c : e.text)
            if (c < 0x20 || c == 0x7F) r.fail("field \"text\" has a control character");
    }
    return e;
}

}  // namespace

std::vector<InputEvent> readInputScript(std::istream& in, const std::string& name) {
    std::vector<InputEvent> events;
    std::string line;
    int lineNo = 0;
    bool haveHeader = false;
    while (std::getline(in, line)) {
        // Blank lines are skipped but counted, so that messages match the line numbers of an
        // editor.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        LineReader r(name, lineNo);
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) r.fail("not valid JSON");
        if (!j.is_object()) r.fail("expected a JSON object");
        if (!haveHeader) {
            readHeader(j, r);
            haveHeader = true;
            continue;
        }
        InputEvent e = readEvent(j, r);
        // Equal frames are allowed: several events may fall in one frame and keep their file
        // order.
        if (!events.empty() && e.frame < events.back().frame)
            r.fail("frame " + std::to_string(e.frame) + " comes after frame " +
                   std::to_string(events.back().frame) + " (frames must not decrease)");
        events.push_back(e);
    }
    // getline() ends the loop both at the end of the input and on a read failure; bad() tells that
    // the events may be incomplete.
    if (in.bad()) throw InputScriptError(name + ": read error", lineNo);
    if (!haveHeader) throw InputScriptError(name + ": empty input file (no header line)", 0);
    return events;
}

std::vector<InputEvent> loadInputScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputScriptError("cannot open input file " + path, 0);
    return readInputScript(in, path);
}

std::string inputScriptHeader() {
    return std::string("{\"format\": \"") + kInputFormatName +
           "\", \"version\": " + std::to_string(kInputFormatVersion) + "}";
}

std::string inputEventLine(const InputEvent& e) {
    std::string s =
        "{\"f\": " + std::to_string(e.frame) + ", \"e\": \"" + inputEventTypeName(e.type) + "\"";
    if (isTouch(e.type)) s += ", \"id\": " + std::to_string(e.id);
    if (isPointer(e.type) || isTouch(e.type))
        s += ", \"x\": " + floatText(e.pos.x) + ", \"y\": " + floatText(e.pos.y);
    if (isKey(e.type)) s += std::string(", \"key\": \"") + keyName(e.key) + "\"";
    if (e.type == Type::Screen)
        s += ", \"w\": " + std::to_string(e.width) + ", \"h\": " + std::to_string(e.height);
    // dump() adds the quotes and escapes, so a typed quote or backslash keeps the line valid JSON.
    if (e.type == Type::Text) s += ", \"text\": " + nlohmann::json(e.text).dump();
    return s + "}";
}

InputRecorder::InputRecorder(const std::string& path) : path_(path), out_(path, std::ios::binary) {
    if (!out_) throw InputScriptError("cannot create input recording " + path, 0);
    out_ << inputScriptHeader() << '\n';
    out_.flush();
}

void InputRecorder::write(const InputEvent& e) {
    out_ << inputEventLine(e) << '\n';
    ++count_;
}

void InputRecorder::flush() {
    out_.flush();
    // The stream's error state sticks, so a failure in an earlier write() is caught here as well.
    // Closing does not clear it, so good() stays false, and discarded_ limits the removal to one
    // time.
    if (!out_.good() && !discarded_) {
        discarded_ = true;
        out_.close();
        discardPartialFile(path_);
    }
}

}  // namespace cc
