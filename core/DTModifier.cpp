/*
 * Finds every IDtModifiable under a root and hands it one rate factor; the member form starts at
 * its own object and skips inactive ones.
 */
#include "core/DTModifier.h"

#include "core/ScaledTime.h"
#include "platform/GameObject.h"

namespace cc {

void DTModifier::PushDown() const {
    PushDtModifier(gameObject(), DtModifier);
}

void DTModifier::PushDtModifier(const GameObject& root, float dtModifier, bool includeInactive) {
    for (IDtModifiable* m : root.GetComponentsInChildren<IDtModifiable>(includeInactive))
        m->SetDtModifier(dtModifier);
}

CC_COMPONENT(DTModifier)

}  // namespace cc
