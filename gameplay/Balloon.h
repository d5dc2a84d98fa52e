#pragma once
// A balloon that carries a power-up or a hanging barrel up through the level. It waits above the
// screen until the run has started and it has come ActivateHeight below the top of the view, then
// drifts sideways and rises at speeds redrawn every few seconds. Once its load is gone it rises
// faster; popped by the ball it drops.
//
// Once it has gone - below the lowest view the camera can still reach (popped and fallen, or
// passed by the ball), or CleanupDistance above the top of the view - it goes back where it came
// from: a balloon the power-up manager placed returns to the manager for reuse; one authored in
// a level is switched off. Switched on again it is in its start state: waiting, whole, carrying
// its authored load.
//
// Runs on plain frame time. Only balloons the power-up manager placed report being seen to it.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Balloon : public Component {
  public:
    // --- Fields, in declaration order.
    Ref<GameObject> Visual;             // the balloon's look, hidden when popped
    TemplateRef PopPFX;                 // pop effect
    Ref<GameObject> Collectible;        // what the balloon carries (a power-up or a barrel)
    float FloatModifiedWithoutObj = 6;  // rise-speed factor once the load is gone
    float FallSpeed = -9.8f;            // vertical speed after popping
    Vec2 FloatSpeedRange{0.75f, 1.5f};  // range of the rise speed
    Vec2 FloatChangeTimes{0.5f, 2};     // range of seconds between rise-speed changes
    float m_floatSpeed = 0;             // current rise speed
    float m_floatTimer = 0;             // countdown to the next rise-speed change
    Vec2 WindRange{-1, 1};              // range of the sideways drift
    Vec2 WindChangeTimes{0.5f, 2};      // range of seconds between drift changes
    float m_wind = 0;                   // current drift
    float m_windTimer = 0;              // countdown to the next drift change
    Vec2 XRange{-2.5f, 2.5f};           // allowed x range
    float ActivateHeight = 4;           // how far below the top of the view it starts moving
    Vec3 m_velocity{0, 0, 0};           // smoothed velocity
    bool m_canMove = false;             // it has been seen and moves
    bool m_popped = false;              // popped
    float CleanupDistance = 200;        // height above the top of the view where it goes back

    static void Fields(FieldList<Balloon>& f);

    // Pops the balloon (once): hides Visual, shows PopPFX and lets it drop.
    void PopBalloon();
    // The carried object is gone: Collectible cleared, or its placed copy gone or inactive.
    bool IsCarriedObjectGone() const;
    bool IsPopped() const { return m_popped; }
    bool CanMove() const { return m_canMove; }
    // Whether it can be used again: the load it was made with is still on it (a collected
    // power-up comes back with it; a hanging barrel that has left it does not), or it was made
    // without one.
    bool CanCarryAgain() const;
    // Whether it has gone for good: below the lowest view the camera can still reach, or
    // CleanupDistance above the top of the view.
    bool HasGone() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void NewWind();
    void NewFloat();
    // The waiting test; true once the balloon has started moving.
    bool WaitUntilSeen();
    // Back to the manager that placed it, else switched off.
    void GoBack();

    Ref<GameObject> authoredLoad_;  // Collectible as made
    bool hadLoad_ = false;          // it was made with a load
    Vec3 loadLocalPosition_{};      // where the load hangs (a magnet may pull a power-up off)
};

}  // namespace cc
