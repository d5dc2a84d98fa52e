#pragma once
// The camera rig's shake: a timed random shake that fades along ShakeCurve, a bump that
// decays by a fixed factor each frame, and whatever the shake sources in the world
// (CameraShaker) added since the last frame. FollowBall adds ShakeOffset to the rig.
//
//   if (auto* shake = CameraShake::Instance()) shake->ShakeCamera(0.5f, 0.1f);
//
// Runs on plain frame time; a pause (frame time 0) holds the timed shake where it is.
#include "core/MonoSingleton.h"
#include "platform/Curve.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class CameraShake : public MonoSingleton<CameraShake> {
  public:
    // Strength over the remaining fraction of a timed shake (1 at its start, 0 at its end).
    Curve ShakeCurve = Curve::Linear(0, 0, 1, 1);
    float shakeDuration = 0;            // seconds left of the timed shake
    float shakeTotalDuration = 0;       // its total length
    float shakeAmount = 0.1f;           // its amplitude
    Vec3 shakeAxis{1, 1, 0};            // per-axis weight of the random shake
    float bumpAmount = 0;               // current bump size
    float bumpFriction = 0;             // factor applied to the bump size each frame
    Vec3 bumpDir{0, 0, 0};              // bump direction
    Vec3 ShakeOffset{0, 0, 0};          // this frame's offset
    Vec3 ExternalShakeOffset{0, 0, 0};  // shake sources' contributions since the last frame

    static void Fields(FieldList<CameraShake>& f);

    void ShakeCamera(float duration, float amplitude);
    void BumpCamera(float amplitude, float friction, Vec3 dir);
    void AddExternalShake(Vec3 offset);

    void Update() override;
};

// A random point inside the unit sphere with each axis weighted by `axis` (cosmetic draws).
Vec3 WeightedShakePoint(World& world, Vec3 axis);

}  // namespace cc
