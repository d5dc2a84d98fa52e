/*
 * Tests an object's components in their stored order and returns the first sound player.
 */
#include "effects/SoundPlayable.h"

#include "platform/GameObject.h"

namespace cc {

SoundPlayable* SoundPlayable::On(const GameObject* o) {
    if (!o) return nullptr;
    for (const auto& c : o->components())
        if (auto* s = dynamic_cast<SoundPlayable*>(c.get())) return s;
    return nullptr;
}

}  // namespace cc
