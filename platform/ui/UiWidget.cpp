/*
 * A widget accepts input if its own flag and the enabled groups from its object upwards allow it,
 * up to the first that ignores its parents.
 */
#include "platform/ui/UiWidget.h"

#include "platform/GameObject.h"
#include "platform/ui/UiGroup.h"

namespace cc {

bool UiWidget::isInteractable() const {
    if (!interactable) return false;
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        const UiGroup* g = o->GetComponent<UiGroup>();
        if (!g || !g->enabled()) continue;
        // Checked before ignoreParentGroups, so a group that ignores its parents can still block
        // its own widgets.
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

}  // namespace cc
