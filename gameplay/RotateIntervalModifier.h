#pragma once
// Turns any level object by a fixed step every m_rotationInterval scaled seconds, turning
// towards the new goal at m_rotationSpeed degrees per second. Every enable puts the object back
// to the angles recorded at its first activation. In a mirrored chunk the step is negated. With
// a physics body on the object the turn about the screen axis goes through the body's
// kinematic move.
#include "core/ScaledTime.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Rigidbody2D.h"
#include "platform/TypeRegistry.h"

namespace cc {

class RotateIntervalModifier : public Component, public TimeScaled {
  public:
    // --- Fields, in declaration order (DtModifier and m_dtAdjust come from TimeScaled).
    Vec3 m_rotationAmount{0, 0, 0};        // step added to the goal angles at each interval
    float m_rotationSpeed = 360;           // turning speed towards the goal, degrees per second
    float m_rotationInterval = 0.75f;      // scaled seconds between steps
    Vec3 m_initialRotation{0, 0, 0};       // angles recorded at first activation
    Vec3 m_rotation{0, 0, 0};              // current angles
    Vec3 m_destination{0, 0, 0};           // goal angles
    float m_timer = 0;                     // time to the next step
    Ref<Rigidbody2D> m_body;               // optional body on the same object
    Vec3 m_currentRotationSpeed{0, 0, 0};  // the step in use (negated when mirrored)

    static void Fields(FieldList<RotateIntervalModifier>& f);

    // The world angle about the screen axis that the frame step will have set after `frames`
    // more frames of `frameDt` seconds each, at the current rates. Changes nothing.
    float AngleAfter(int frames, float frameDt) const;
    // The same frame by frame, for a caller that asks about one frame after another: a run
    // started now and stepped k times holds what AngleAfter(k, frameDt) answers.
    struct Run {
        float dt = 0, timer = 0;
        Vec3 rotation, destination;
        int frames = 0;  // steps taken
    };
    Run StartRun(float frameDt) const;
    void Step(Run& run) const {
        Advance(run.dt, run.timer, run.rotation, run.destination), ++run.frames;
    }

    void OnEnable() override;
    void Start() override;
    void Update() override;

  private:
    // One frame of the motion: the countdown to the next step, then the turn towards the goal.
    void Advance(float dt, float& timer, Vec3& rotation, Vec3& destination) const;
    // m_rotation, m_destination, m_timer and the step from the object's current angles.
    void TakeStartValues();
};

}  // namespace cc
