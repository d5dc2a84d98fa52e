/*
 * Inverts the target's own active flag, ignoring its parents' state.
 */
#include "effects/ToggleActive.h"

#include "platform/GameObject.h"

namespace cc {

CC_COMPONENT(ToggleActive)

void ToggleActive::Toggle() {
    if (GameObject* o = m_object.get()) o->SetActive(!o->activeSelf());
}

}  // namespace cc
