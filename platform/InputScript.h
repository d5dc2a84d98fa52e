#pragma once
// Input event files: a recorded or hand-written list of input events, each
// with the frame at whose start it is applied. JSON lines, header first:
//
//   {"format": "cannonclimb-input", "version": 1}
//   {"f": 12, "e": "pointer_down", "x": 270.0, "y": 480.0}
//   {"f": 5, "e": "touch_down", "id": 0, "x": 100.5, "y": 300.25}
//   {"f": 30, "e": "key_down", "key": "space"}
//   {"f": 0, "e": "screen", "w": 540, "h": 1188}
//   {"f": 90, "e": "text", "text": "Zo"}
//
// "f" is the index of the frame (0 for the first one run); frames never
// decrease. Positions are game screen pixels (origin bottom-left), written so
// that they read back bit for bit, within kMaxPointerReach of the origin (a
// pointer dragged off the window may leave the screen, never that far). Touch
// ids are 0 to kMaxTouchId (the window numbers fingers from 0). A "screen"
// event sets the game screen's size in points from its frame on: the shapes a
// window's game area takes, 540 wide and 720 to 1260 high; a file without one
// plays on the default 540 x 960 screen. The window writes one at frame 0 and
// one whenever its game area changes shape. A "text" event is what a keyboard typed
// (UTF-8, 1 to kMaxTypedBytes bytes, no control characters). Anything else is refused with the
// line. Unknown fields are ignored, so later versions may add fields without
// breaking old readers.
#include <fstream>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Input.h"

namespace cc {

// A script that cannot be read: the message names the file and the line.
class InputScriptError : public std::runtime_error {
  public:
    InputScriptError(const std::string& msg, int line) : std::runtime_error(msg), line_(line) {}
    int line() const { return line_; }  // 0 when the file itself cannot be opened

  private:
    int line_;
};

inline constexpr const char* kInputFormatName = "cannonclimb-input";
inline constexpr int kInputFormatVersion = 1;

// The bounds of the values a file may give (see above). The screen's are the window's
// game area (GameArea in the window front end).
inline constexpr int kScreenWidth = 540;
inline constexpr int kMinScreenHeight = 720;   // 3:4
inline constexpr int kMaxScreenHeight = 1260;  // 9:21
inline constexpr float kMaxPointerReach = 100000.0f;
inline constexpr int kMaxTouchId = 255;
inline constexpr size_t kMaxTypedBytes = 32;

// Reads a whole script; `name` is used in messages. Throws InputScriptError.
std::vector<InputEvent> readInputScript(std::istream& in, const std::string& name);
std::vector<InputEvent> loadInputScript(const std::string& path);

std::string inputScriptHeader();
// One event as a line of the file (without the newline).
std::string inputEventLine(const InputEvent& e);

// Writes events to a file as they happen, flushing each frame's worth.
class InputRecorder {
  public:
    // Throws InputScriptError when the file cannot be created.
    explicit InputRecorder(const std::string& path);
    void write(const InputEvent& e);
    // Writes out what is buffered. Once a write has failed (disk full, file removed...) the
    // partial file is removed, so that no cut recording is ever replayed as a whole one.
    void flush();
    // False once a write has failed.
    bool good() const { return out_.good(); }
    const std::string& path() const { return path_; }
    int eventsWritten() const { return count_; }

  private:
    std::string path_;
    std::ofstream out_;
    int count_ = 0;
    bool discarded_ = false;
};

}  // namespace cc
