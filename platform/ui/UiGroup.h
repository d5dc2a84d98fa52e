#pragma once
// A group setting over an element and everything below it: `alpha`
// multiplies into every graphic's colour, `interactable` false makes every
// widget below unresponsive (shown disabled), `blocksRaycasts` false lets
// presses pass through the whole subtree to whatever lies under it (or to the
// game). `ignoreParentGroups` starts afresh from this group.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class UiGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Fields(FieldList<UiGroup>& f) {
        f.add("alpha", &UiGroup::alpha)
            .add("interactable", &UiGroup::interactable)
            .add("blocksRaycasts", &UiGroup::blocksRaycasts)
            .add("ignoreParentGroups", &UiGroup::ignoreParentGroups);
    }
};

}  // namespace cc
