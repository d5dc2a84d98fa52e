#include "run/AlwaysScaledCorrectly.h"

#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"

namespace cc {

CC_COMPONENT(AlwaysScaledCorrectly)

void AlwaysScaledCorrectly::Unmirror() {
    // Tests the shown scale, so running again (enable, then first frame) changes nothing.
    GameObject& o = gameObject();
    if (o.lossyScale().x >= 0) return;
    Vec3 s = o.localScale();
    s.x = -s.x;
    o.setLocalScale(s);
}

}  // namespace cc
