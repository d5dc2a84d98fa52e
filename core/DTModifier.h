#pragma once
// Sets the rate factor of every time-scaled component on its object and on the
// active objects below it, at creation and again when first active.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class GameObject;

class DTModifier : public Component {
  public:
    float DtModifier = 1;  // the factor pushed down

    void Awake() override { PushDown(); }
    void Start() override { PushDown(); }
    void PushDown() const;

    // Writes `dtModifier` into every IDtModifiable component on `root` and below it
    // (active objects only, unless includeInactive).
    static void PushDtModifier(const GameObject& root, float dtModifier,
                               bool includeInactive = false);

    static void Fields(FieldList<DTModifier>& f) { f.add("DtModifier", &DTModifier::DtModifier); }
};

}  // namespace cc
