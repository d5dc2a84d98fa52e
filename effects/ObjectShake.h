#pragma once
// A continuous jitter for decoration: each frame the object moves, by at most shake_speed x frame
// time, towards a random point within one unit of where it stood when first active.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class ObjectShake : public Component {
  public:
    float shake_speed = 1;         // world units per second
    Vec3 originPosition{0, 0, 0};  // the rest position
    bool isShaking = true;

    static void Fields(FieldList<ObjectShake>& f) {
        f.add("shake_speed", &ObjectShake::shake_speed)
            .add("originPosition", &ObjectShake::originPosition)
            .add("isShaking", &ObjectShake::isShaking);
    }

    void Start() override;
    void Update() override;
};

}  // namespace cc
