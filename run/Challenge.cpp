#include "run/Challenge.h"

#include "platform/GameObject.h"

namespace cc {

Challenge* Challenge::GetChallengeParent(const GameObject& child) {
    for (const GameObject* o = child.parent(); o; o = o->parent())
        if (auto* c = o->GetComponent<Challenge>()) return c;
    return nullptr;
}

CC_COMPONENT(Challenge)

}  // namespace cc
