#pragma once
// Parallax by motion: each frame the object moves by ScrollFactor times the camera rig's
// motion in level coordinates, so a snap-back (which does not move the rig in level
// coordinates) leaves it alone.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class BackgroundScroll : public Component {
  public:
    Vec3 m_lastPosition{0, 0, 0};  // the rig in level coordinates at the previous frame
    float ScrollFactor = 0.1f;

    static void Fields(FieldList<BackgroundScroll>& f);

    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;

  private:
    void Remember();
};

}  // namespace cc
