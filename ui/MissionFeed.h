#pragma once
// What the HUD's mission panel reads from the mission chain. The game has no mission manager
// yet; when it comes it implements this interface and registers (MissionFeed::Register in its
// Awake). Until then the panel shows that no mission is available.
#include <optional>
#include <string>

namespace cc {

class Component;
class World;

class MissionFeed {
  public:
    struct Objective {
        std::string text;  // the objective as the player reads it
        int reward = 0;    // coins paid on completion
        std::string icon;  // sprite of the mission's icon
    };
    virtual ~MissionFeed() = default;
    virtual std::optional<Objective> GetCurrentObjective() const = 0;
    virtual void StartNewMission() = 0;

    static MissionFeed* InstanceIn(const World& world);
    static void Register(Component& manager);
};

}  // namespace cc
