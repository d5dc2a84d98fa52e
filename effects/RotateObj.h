#pragma once
// A spinner for decoration: turns the object's local angles by RotateSpeed (degrees per second
// about each axis) on real frame time, so it keeps turning while the game is paused.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class RotateObj : public Component {
  public:
    Vec3 RotateSpeed{0, 0, 0};
    Vec3 m_rotation{0, 0, 0};  // accumulated angles

    static void Fields(FieldList<RotateObj>& f) {
        f.add("RotateSpeed", &RotateObj::RotateSpeed).add("m_rotation", &RotateObj::m_rotation);
    }

    void Update() override;
};

}  // namespace cc
