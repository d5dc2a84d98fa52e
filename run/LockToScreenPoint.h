#pragma once
// Pins the object to a screen point (pixels, origin bottom-left) of the main camera, at a
// fixed depth.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class LockToScreenPoint : public Component {
  public:
    Vec3 ScreenPosition{0, 0, 0};  // screen pixels
    float ZPosition = 0;           // the depth to keep

    static void Fields(FieldList<LockToScreenPoint>& f);

    void Start() override { Lock(); }
    void LateUpdate() override { Lock(); }

  private:
    void Lock();
};

}  // namespace cc
