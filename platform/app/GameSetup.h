#pragma once
// The world the program runs: the game scene ("Game"). By default a run is endless: the chunk
// spawner stacks chunks on top of the start chunk as the ball climbs. --stage puts a template
// file (a level or a single chunk) on the start chunk instead, and the run climbs that. The
// game opens at the title menu; its play button starts a run.
#include <memory>
#include <string>

namespace cc {

class Prefab;
class World;
class Report;
class PrefStore;
class RunStats;

class GameSetup {
  public:
    static constexpr const char* kSceneName = "Game";
    static constexpr const char* kLoadingSceneName = "Loading";

    // Loads the game scene into an empty world. With a stage file, that template (any chunk
    // or level) replaces the default stage. With `titleFlow` the game opens at the title menu
    // and returns there after every run; without it runs start by themselves. Throws
    // UsageError with the loader's message for a stage file that it refuses; a broken game
    // scene throws DataError.
    static void build(World& world, const std::string& stageFile = {}, bool titleFlow = true);
    // Makes `stage` the level of a loaded game scene (levels mode, a level from a file): the
    // runs climb it instead of endless chunks. Throws DataError without a level manager.
    static void placeStage(World& world, std::shared_ptr<const Prefab> stage);
    // Chooses entry `index` of the level list for every run (levels mode; the stored progress is
    // left alone). Throws UsageError for
    // an index outside the list or a gift entry.
    static void playLevel(World& world, int index);
    // Sets the house video's mode ("always", "never", "flaky") before the world's first frame.
    static void setVideoMode(World& world, const std::string& mode);
    // Counts this launch in the store; returns the new count.
    static int countLaunch(PrefStore& prefs);
    // The run's fields of the report: the current run's score and height score, the best
    // score stored, and what the session's runs did.
    static void addReportFields(World& world, const RunStats& stats, Report& report);

    // The preference key that counts program launches.
    static constexpr const char* kLaunchCountKey = "LAUNCH_COUNT";

    // World units across the screen.
    static constexpr float kViewWidth = 10.0f;

    // Tells when the world is first complete enough to show. At start-up the scene makes its
    // copies ahead (chunk pads, effects, backdrop strips), then the first run resets the world,
    // places its ball, and the spawners stack pads, chunks and strips one a frame until the
    // view is filled. The window shows none of that half-built world (until the loading scene
    // exists): the world is complete once the run has its ball and a frame has passed in which
    // nothing more was switched on in the cache depot. A world without a run manager is
    // complete at once; one that never settles is shown after kMaxFrames.
    class StartupGate {
      public:
        static constexpr int kMaxFrames = 300;
        // Call after every step; true from the first complete frame on.
        bool Update(World& world);
        bool open() const { return open_; }

      private:
        bool open_ = false;
        int frames_ = 0;
        int lastShown_ = -1;  // depot copies switched on after the previous step
    };
};

}  // namespace cc
