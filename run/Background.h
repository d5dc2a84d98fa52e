#pragma once
// One backdrop strip of a BackgroundSystem's stack. It switches itself off (back to the
// cache depot) once the camera can no longer sink low enough to see it.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class Background : public Component {
  public:
    float m_height = 0;  // the next strip is stacked this far above this one

    static void Fields(FieldList<Background>& f) { f.add("m_height", &Background::m_height); }

    void Update() override;
};

}  // namespace cc
