#pragma once
// What the mission widgets (the HUD's notice, the results' and title's panels) read from the
// mission chain. The mission manager (progression/MissionManager) implements it and registers
// in its Awake; without one the widgets show that no mission is available.
#include <optional>
#include <string>
#include <utility>

namespace cc {

class Component;
class World;

class MissionFeed {
  public:
    struct Objective {
        std::string text;        // the objective as the player reads it
        int reward = 0;          // coins paid on completion (what is left to pay)
        std::string icon;        // sprite of the mission's icon
        int value = 0;           // progress (this run's for a single-run mission)
        int target = 0;          // the target count
        bool singleRun = false;  // must be reached within one run
        bool complete = false;   // the target was reached
        int index = 0;           // position in the chain, from 0
    };
    virtual ~MissionFeed() = default;
    // The live mission, or none (no mission live, or the chain is finished).
    virtual std::optional<Objective> CurrentObjective() const = 0;
    // The same into `out` (whose strings keep their storage); false when there is none.
    virtual bool CurrentObjective(Objective& out) const {
        auto o = CurrentObjective();
        if (o) out = std::move(*o);
        return o.has_value();
    }
    // Advances the chain past a complete mission and makes the current one live.
    virtual void StartNewMission() = 0;

    static MissionFeed* InstanceIn(const World& world);
    static void Register(Component& manager);
};

}  // namespace cc
