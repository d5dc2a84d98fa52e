#pragma once
// The world the program runs. For now a small physics sandbox made in code:
// a floor, two side walls, a few balls and boxes dropped at random places, and
// a pointer press that pushes the nearest ball upward. The game scene replaces
// it later; nothing else depends on what is in here.
namespace cc {

class World;
class Report;
class PrefStore;

class GameSetup {
  public:
    // Builds the sandbox into an empty world, drawing placements from world.random().
    static void build(World& world);
    // Counts this launch in the store; returns the new count.
    static int countLaunch(PrefStore& prefs);
    // Fields the sandbox adds to the run report.
    static void addReportFields(World& world, Report& report);

    // The preference key that counts program launches.
    static constexpr const char* kLaunchCountKey = "LAUNCH_COUNT";

    // World units across the screen (x from -5 to 5, centred on the origin).
    static constexpr float kViewWidth = 10.0f;
};

}  // namespace cc
