/*
 * Pairs each key with its object on every frame and flips that object's own active flag when the
 * key goes down; empty slots are skipped.
 */
#include "effects/GroupOnOff.h"

#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

CC_COMPONENT(GroupOnOff)

void GroupOnOff::Update() {
    const Input& in = world().input();
    const std::pair<Key, GameObject*> keys[] = {
        {Key::Alpha5, object1.get()}, {Key::Alpha6, object2.get()}, {Key::Alpha7, object3.get()}};
    for (const auto& [key, o] : keys)
        if (o && in.GetKeyDown(key)) o->SetActive(!o->activeSelf());
}

}  // namespace cc
