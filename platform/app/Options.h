#pragma once
// The program's command line: which mode to run and with what.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cc {

// A wrong flag or value. The program prints the message and exits with code 2.
class UsageError : public std::runtime_error {
  public:
    explicit UsageError(const std::string& msg) : std::runtime_error(msg) {}
};

struct Options {
    enum class Mode { Window, Headless, Prefs, Clock, Levels, Leaderboard, Help, Version };
    Mode mode = Mode::Window;

    std::uint64_t seed = 1;
    std::optional<int> frames;   // headless default: kDefaultHeadlessFrames; window: until closed
    std::string dataDir;         // empty: the platform's data directory
    std::string inputFile;       // scripted input to replay
    std::string recordFile;      // where to record every applied input event
    std::string reportFile;      // "-" for standard output
    std::string stageFile;       // a template file played as a level (on the start chunk)
    std::optional<int> level;    // --level: entry of the level list played (no title flow)
    std::string traceFile;       // one JSON line per frame: the ball and the score
    std::string audioOutFile;    // headless: the run's sound as a 48 kHz stereo WAV
    bool autoplay = false;       // the built-in player plays (through the same input as a person)
    bool skipTitle = false;      // runs start by themselves, without the title menu
    std::string language;        // --lang: the texts' language (empty: the system's)
    std::string videos;          // --videos: always, never or flaky (empty: the scene's)
    std::string screenshotFile;  // PNG of one frame
    std::optional<int> screenshotFrame;  // which frame (default: the last one)
    std::vector<std::string> prefsArgs;  // everything after "prefs" except --data-dir
    // Everything after "levels".
    std::vector<std::string> levelsArgs;
    std::vector<std::string> leaderboardArgs;  // everything after "leaderboard" (but --data-dir)
    std::string profile;  // --profile: the player profile to sign in as (empty: the device's)

    static constexpr int kDefaultHeadlessFrames = 600;
    int headlessFrames() const { return frames.value_or(kDefaultHeadlessFrames); }
};

// Parses the arguments after the program name. Throws UsageError.
Options parseOptions(const std::vector<std::string>& args);

std::string helpText();
std::string versionText();

}  // namespace cc
