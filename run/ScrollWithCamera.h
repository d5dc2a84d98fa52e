#pragma once
// Parallax by position: the object sits between its start position and the camera rig,
// ScrollFactor of the way towards the rig in x and y. The start is kept in level coordinates
// so that a snap-back carries the object along with the world.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

class ScrollWithCamera : public Component {
  public:
    Vec3 m_startPosition{0, 0, 0};  // level coordinates
    float ScrollFactor = 0.1f;
    bool ResetsWhenEnabled = false;  // enabling puts the object back at its start
    bool m_savedPos = false;         // m_startPosition has been recorded

    static void Fields(FieldList<ScrollWithCamera>& f);

    void OnEnable() override;
    void Start() override;
    void LateUpdate() override;

  private:
    void Record();
};

}  // namespace cc
