#pragma once
// Places the balloons that carry power-ups (and hanging barrels) ahead of the ball, one at a time:
// there is always one balloon waiting above the screen ahead of the one in view. Each balloon's
// kind is drawn by the weighted draw with regrowth; the weights live for the program, not per
// run. Balloons are placed in level coordinates, so endless mode's snap-back (MoveDown) keeps
// them where they were in the level.
//
//   if (auto* pm = PowerupManager::Instance()) pm->PowerupSeen();
//
// Re-enabled at the start of every run: the old balloons go, the count starts again from 0, and
// in endless play the first balloon of the new run goes up (the first run's when the manager
// starts, if that run has begun by then).
#include <vector>

#include "core/MonoSingleton.h"
#include "core/Utils.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Balloon;

class PowerupManager : public MonoSingleton<PowerupManager> {
  public:
    // One balloon kind.
    struct Powerup {
        Utils::ProbabilityRegrowth Chance;  // its weight in the draw
        TemplateRef Prefab;                 // a balloon template; none makes the entry ineligible

        static void Fields(StructFieldList<Powerup>& f) {
            f.add("Chance", &Powerup::Chance).add("Prefab", &Powerup::Prefab);
        }
    };

    // --- Fields, in declaration order.
    Vec2 SpawnHeightRange{20, 40};         // endless mode: range of the height step
    Vec2 SpawnHeightRangeLevels{20, 40};   // levels mode: the same
    Vec2 SpawnXRange{-2, 2};               // range of a balloon's x
    std::vector<Powerup> PowerupPrefabs;   // the balloon kinds
    Vec3 m_nextSpawnPosition{0, 0, 0};     // where the next balloon goes, level coordinates
    std::vector<Ref<Balloon>> m_balloons;  // the balloons placed

    static void Fields(FieldList<PowerupManager>& f);

    // A balloon has come into view: the next one goes up.
    void PowerupSeen();
    // Moves every placed balloon down by `height` (world y): endless mode's snap-back.
    void MoveDown(float height);

    // The first balloon of a run: draws the first position and places a balloon there. Run when
    // the manager is enabled again after it has started (each run reset).
    void StartPlacing();
    // Draws the next position: x in SpawnXRange first, then the height step of the mode.
    void NextSpawnPosition();
    // Draws a kind and places its balloon at the next position, then draws the position after
    // it. None (and no new position) when there are no kinds, or the draw falls back to an entry
    // without a template.
    Balloon* SpawnPowerup();

    // Whether this run is in endless mode (the level manager decides; none means endless).
    bool IsEndlessMode() const;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void HashState(StateHasher& h) const override;

  private:
    // Whether a run reset places the run's first balloon.
    bool PlacesThisRun() const;

    bool started_ = false;  // Start has run: an enable from now on is a run reset
};

}  // namespace cc
