#pragma once
// Places the balloons that carry power-ups (and hanging barrels) ahead of the ball, one at a time:
// there is always one balloon waiting above the screen ahead of the one in view. Each balloon's
// kind is drawn by the weighted draw with regrowth; the weights live for the program, not per
// run. Balloons are placed in level coordinates, so endless mode's snap-back (MoveDown) keeps
// them where they were in the level. The height step between balloons is the mode's
// (GameManager::IsEndlessMode).
//
//   if (auto* pm = PowerupManager::Instance()) pm->PowerupSeen(balloon);
//
// Balloons are reused: a balloon that has gone (popped and fallen, or passed, below the lowest
// view the camera can still reach, or risen far above the screen) comes back to its manager
// switched off and waits under the manager's object for the next placement of its kind. A copy
// is made only when no copy of the kind is free; copies are booked to the balloon tag, never to
// the run. A balloon whose hanging barrel has left it cannot carry anything again: it is
// destroyed instead, and a fresh copy takes its place when its kind is drawn next.
//
// Re-enabled at the start of every run: the old balloons come back, the count starts again from
// 0 and the first balloon of the new run goes up (the first run's when the manager starts, if
// that run has begun by then).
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
    std::vector<Ref<Balloon>> m_balloons;  // the balloons placed and in play

    static void Fields(FieldList<PowerupManager>& f);

    // A balloon has come into view: the next one goes up.
    void PowerupSeen();
    // The same, for a balloon that reports itself: only one this manager placed counts (a
    // balloon authored in a level places nothing).
    void PowerupSeen(const Balloon& seen);
    // Moves every placed balloon down by `height` (world y): endless mode's snap-back.
    void MoveDown(float height);

    // The first balloon of a run: draws the first position and places a balloon there. Run when
    // the manager is enabled again after it has started (each run reset).
    void StartPlacing();
    // Draws the next position: x in SpawnXRange first, then the height step of the mode.
    void NextSpawnPosition();
    // Draws a kind and places its balloon at the next position (a free copy of the kind, else a
    // new one), then draws the position after it. None (and no new position) when there are no
    // kinds, or the draw falls back to an entry without a template.
    Balloon* SpawnPowerup();

    // Whether `balloon` is one of this manager's copies (free or in play).
    bool Owns(const Balloon& balloon) const;
    // A balloon of this manager's has gone: out of play, switched off until its kind is drawn
    // again (destroyed when it can no longer carry its load). False for a balloon that is not
    // this manager's.
    bool TakeBack(Balloon& balloon);
    // Copies made so far (free or in play), and how many of them are free.
    int CopyCount() const;
    int FreeCopyCount() const;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void HashState(StateHasher& h) const override;

  private:
    // One copy of a kind: the placed root, its balloon and the template it was made from.
    struct Copy {
        Ref<GameObject> root;
        Ref<Balloon> balloon;
        const Prefab* prefab = nullptr;
    };
    // A switched-off copy of kind `kind` made from `prefab` (forgetting copies that are gone),
    // or none.
    Copy* FreeCopy(size_t kind, const Prefab& prefab);
    // A new copy of kind `kind` at `at`, booked to the balloon tag; none when the template
    // carries no balloon.
    Copy* MakeCopy(size_t kind, const Prefab& prefab, Vec3 at, float rotation);
    Copy* Find(const Balloon& balloon);

    std::vector<std::vector<Copy>> copies_;  // by kind, parallel to PowerupPrefabs
    bool started_ = false;                   // Start has run: an enable from now on is a run reset
};

}  // namespace cc
