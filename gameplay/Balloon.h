#pragma once
// A balloon that carries a power-up or a hanging barrel up through the level. It waits above the
// screen until the run has started and it has come ActivateHeight below the top of the view, then
// drifts sideways and rises at speeds redrawn every few seconds. Once its load is gone it rises
// faster; popped by the ball it drops. Far above the screen it destroys itself.
//
// Runs on plain frame time. Balloons are placed by the power-up manager.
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
    float CleanupDistance = 200;        // height above the top of the view where it goes away

    static void Fields(FieldList<Balloon>& f);

    // Pops the balloon (once): hides Visual, shows PopPFX and lets it drop.
    void PopBalloon();
    // The carried object is gone: Collectible cleared, or its placed copy gone or inactive.
    bool IsCarriedObjectGone() const;
    bool IsPopped() const { return m_popped; }
    bool CanMove() const { return m_canMove; }

    void Awake() override;
    void Update() override;

  private:
    void NewWind();
    void NewFloat();
    // The waiting test; true once the balloon has started moving.
    bool WaitUntilSeen();
};

}  // namespace cc
