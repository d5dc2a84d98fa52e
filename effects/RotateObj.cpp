#include "effects/RotateObj.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

CC_COMPONENT(RotateObj)

void RotateObj::Update() {
    m_rotation += RotateSpeed * world().time().unscaledDeltaTime;
    // Kept within a turn so that a spinner running for hours keeps its precision.
    m_rotation = {std::fmod(m_rotation.x, 360.f), std::fmod(m_rotation.y, 360.f),
                  std::fmod(m_rotation.z, 360.f)};
    gameObject().setLocalEulerAngles(m_rotation);
}

}  // namespace cc
