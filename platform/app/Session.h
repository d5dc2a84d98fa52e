#pragma once
// Everything one run of the program holds, in the window or headless: the
// world, its frame loop, the preference store, the input script, the input
// recording and the report. Both front ends drive the same Session.
#include <chrono>
#include <fstream>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/app/FrameTimes.h"
#include "platform/app/GameLoop.h"
#include "platform/app/Options.h"
#include "run/RunStats.h"

namespace cc {

class World;
class AudioEngine;
class InputRecorder;
class PrefStore;
class DataDirLock;
class AutoPlayer;
class MenuPilot;
class RunTrace;

class Session {
  public:
    // Loads the input script, creates the recording, the trace and the report
    // file, takes the data directory's lock for the life of the session, opens
    // the preference store (a damaged store is reported once to `err`) and
    // builds the world with the game scene (and the --stage file).
    // Throws UsageError for a bad script or stage file, or a file that cannot
    // be created; DataDirError when another game holds the data directory or
    // the store is there but cannot be read (it is left untouched).
    Session(const Options& options, std::ostream& out, std::ostream& err);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    World& world() { return *world_; }
    GameLoop& loop() { return *loop_; }
    const Options& options() const { return options_; }
    PrefStore& prefs() { return *prefs_; }
    const RunStats& stats() const { return stats_; }
    AutoPlayer* autoPlayer() { return autoPlayer_.get(); }

    // One frame: the live events (from the window) and the built-in player's, through the
    // frame loop (so the recording holds both), then the trace line and the run counts.
    void stepFrame(std::span<const InputEvent> live = {});

    // Ends the run: takes the report, delivers quit to the world, saves the
    // preference store and writes the report. Returns the exit code: 0, or 1
    // when something could not be saved or written (already told to `err`).
    int finish();

  private:
    Options options_;
    std::ostream& out_;
    std::ostream& err_;
    std::chrono::steady_clock::time_point started_;
    std::unique_ptr<DataDirLock> prefsLock_;  // outlives the store: released last
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<AudioEngine> audio_;  // outlives the world and its voices
    std::vector<std::int16_t> audioOut_;  // --audio-out: every rendered frame
    std::unique_ptr<World> world_;
    std::unique_ptr<InputRecorder> recorder_;
    std::unique_ptr<GameLoop> loop_;
    std::unique_ptr<AutoPlayer> autoPlayer_;
    std::vector<InputEvent> frameEvents_;  // the live events and the player's, kept for storage
    std::unique_ptr<MenuPilot> menuPilot_;
    std::unique_ptr<RunTrace> trace_;
    RunStats stats_;
    FrameTimes frameTimes_;
    int launchCount_ = 0;
    int loadingFrames_ = 0;  // frames the loading screen was up
    int titleFrame_ = -1;    // first frame the title took presses
    void WatchStartup();
    bool finished_ = false;
};

}  // namespace cc
