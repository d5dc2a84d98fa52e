/*
 * Converts a screen point to a world position at start and again in every late update, so the
 * object follows the camera.
 */
#include "run/LockToScreenPoint.h"

#include "platform/GameObject.h"
#include "platform/render/Camera.h"

namespace cc {

CC_COMPONENT(LockToScreenPoint)

void LockToScreenPoint::Fields(FieldList<LockToScreenPoint>& f) {
    f.add("ScreenPosition", &LockToScreenPoint::ScreenPosition)
        .add("ZPosition", &LockToScreenPoint::ZPosition);
}

void LockToScreenPoint::Lock() {
    const Camera* cam = Camera::main(world());
    if (!cam) return;
    Vec3 p = cam->ScreenToWorldPoint({ScreenPosition.x, ScreenPosition.y, 0});
    // Replaces the depth that came out of the conversion.
    p.z = ZPosition;
    gameObject().setPosition(p);
}

}  // namespace cc
