#pragma once
// Spins any level object at a constant rate (degrees per second about x, y and z), optionally
// alternating between two rates for their own durations. In a mirrored chunk the rates are
// negated. With a physics body on the object the turn about the screen axis goes through the
// body's kinematic move. Runs on scaled frame time.
#include "core/ScaledTime.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Rigidbody2D.h"
#include "platform/TypeRegistry.h"

namespace cc {

class RotationModifier : public Component, public TimeScaled {
  public:
    // --- Fields, in declaration order (DtModifier and m_dtAdjust come from TimeScaled).
    Vec3 m_rotationSpeed{0, 0, 0};    // first spin rate
    float m_rotationDuration = 2;     // scaled seconds of the first rate
    bool m_useBothRotations = false;  // alternate between the two rates
    Vec3 m_rotation2Speed{0, 0, 0};   // second spin rate
    float m_rotation2Duration = 2;    // scaled seconds of the second rate
    Vec3 m_currentSpeed{0, 0, 0};     // rate in use (mirrored when needed)
    float m_timer = 0;                // time left on the current rate
    Ref<Rigidbody2D> m_body;          // optional body on the same object

    static void Fields(FieldList<RotationModifier>& f);

    // The object is in a mirrored chunk (negative world x scale).
    bool IsMirrored() const;

    // How far (degrees) the frame step will have turned the object's world angle about the
    // screen axis after `frames` more frames of `frameDt` seconds each, at the current rates and
    // through the rate changes to come. Changes nothing.
    float TurnAfter(int frames, float frameDt) const;

    void OnEnable() override;
    void Update() override;

  private:
    Vec3 authoredAngles_{0, 0, 0};  // local angles at the first enable
    bool recorded_ = false;

    // The rate (mirrored when needed) and its duration that follow the rate `speed`.
    void NextRate(bool mirrored, Vec3& speed, float& timer) const;
};

}  // namespace cc
