#pragma once
// Flips an object on and off when a control calls Toggle().
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class ToggleActive : public Component {
  public:
    Ref<GameObject> m_object;

    static void Fields(FieldList<ToggleActive>& f) { f.add("m_object", &ToggleActive::m_object); }

    void Toggle();
};

}  // namespace cc
