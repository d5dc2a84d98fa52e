#pragma once
// A trace of a session, one JSON line per frame, for tools and for looking into a run:
//
//   {"frame": 412, "pos": [1.25, 23.5], "vel": [0.0, 8.75], "state": "flying",
//    "barrel": null, "score": 310.6, "height_score": 226.7, "multiplier": 1, "time_scale": 1.07}
//
// "frame" is the number of frames run (1 after the first); "pos" and "vel" are the ball's
// world position and velocity (null without a ball); "state" is one of "none" (no ball),
// "intro" (waiting for or playing its launch), "held", "flying", "dead" and "finished";
// "barrel" is the name of the barrel holding the ball, or null. Numbers are rounded to 1/10000.
#include <fstream>
#include <string>

namespace cc {

class World;

class RunTrace {
  public:
    // Creates the file; throws std::runtime_error (naming it) when it cannot.
    explicit RunTrace(const std::string& path);

    // Appends the line of the frame the world has just run.
    void Write(const World& world);
    // Writes out what is buffered; once a write has failed, removes the partial file.
    void flush();
    // False once a write has failed.
    bool good() const { return out_.good(); }
    const std::string& path() const { return path_; }

    // The line for the world as it is now (without the newline).
    static std::string Line(const World& world);
    // The ball's state word.
    static const char* StateOf(const World& world);

  private:
    std::string path_;
    std::ofstream out_;
};

}  // namespace cc
