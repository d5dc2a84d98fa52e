#pragma once
// A shake source placed in the world. Timed: TriggerShake starts a shake of `duration` seconds
// at `amplitude`, optionally weakened with the ball's distance. Proximity
// (shakeByDistanceOnly): shakes all the time while the ball is within `distance`, fading
// linearly to nothing at that distance. Each frame's offset is added to the camera shake.
#include "platform/Component.h"
#include "platform/Curve.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class CameraShaker : public Component {
  public:
    // Timed mode: strength over the remaining fraction. Proximity mode: over `timer` seconds.
    Curve ShakeCurve = Curve::Linear(0, 0, 1, 1);
    float shakeDuration = 0;           // seconds left of the timed shake
    float shakeTotalDuration = 0;      // its total length
    float shakeAmount = 0.1f;          // its amplitude
    Vec3 shakeAxis{1, 1, 0};           // per-axis weight of the random shake
    Vec3 ShakeOffset{0, 0, 0};         // this source's current contribution
    float duration = 1;                // length of a triggered shake
    float amplitude = 0.1f;            // amplitude of a triggered shake and of the proximity shake
    bool shakeByDistanceOnly = false;  // proximity mode
    bool shakeByDistance = false;      // timed mode weakened by the ball's distance
    float distance = 15;               // range of both distance modes
    float timer = 0;                   // time the proximity shake has run

    static void Fields(FieldList<CameraShaker>& f);

    // Starts a timed shake of `duration` seconds at `amplitude`.
    void TriggerShake();

    void Update() override;

  private:
    // d: the distance to the ball (when there is one and distance > 0: inRange).
    void ProximityStep(float dt, float d);
    void TimedStep(float dt, bool inRange, float d);
};

}  // namespace cc
