#pragma once
// Shakes the object's own local position with the camera shake's rules: a timed shake started by
// TriggerShake() (fading along ShakeCurve over the remaining fraction, weighted by the ball's
// distance with shakeByDistance), a continuous shake when duration is negative, or, with
// shakeByDistanceOnly, a shake while the ball is within `distance` that grows as it nears. Runs
// on game frame time, so it stands still while the game is paused. The rest position is read
// when first active and at every enable. Cosmetic draws only: put it on a visual, not a collider.
// Its draws come from a stream of its own (seeded by the object), not the world's effects
// stream: the camera's shake draws from that one and the camera steers what the game sees, so
// a shaking picture never changes where anything else goes.
#include "platform/Component.h"
#include "platform/Curve.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/TypeRegistry.h"

namespace cc {

class ObjectShaker : public Component {
  public:
    Curve ShakeCurve = Curve::Constant(1);
    float shakeDuration = 0;
    float shakeTotalDuration = 0;
    float shakeAmount = 0.1f;
    Vec3 shakeAxis{1, 1, 0};
    Vec3 ShakeOffset{0, 0, 0};
    float duration = 1;  // negative: continuous
    float amplitude = 0.1f;
    bool shakeByDistanceOnly = false;
    bool shakeByDistance = false;
    float distance = 15;
    float timer = 0;
    Vec3 m_startPosition{0, 0, 0};

    static void Fields(FieldList<ObjectShaker>& f);

    void TriggerShake();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

  private:
    Vec3 ShakePoint();
    Random m_random;
};

}  // namespace cc
