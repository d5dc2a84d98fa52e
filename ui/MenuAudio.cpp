/*
 * Finds the sound side of a world through its singleton table and through the components on an
 * object, so the menus need no concrete audio class.
 */
#include "ui/MenuAudio.h"

#include <typeindex>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

MenuAudio* MenuAudio::InstanceIn(const World& world) {
    Component* c = world.singleton(typeIdOf<MenuAudio>());
    return c ? c->as<MenuAudio>() : nullptr;
}

void MenuAudio::Register(Component& manager) {
    // A component that does not implement MenuAudio is ignored.
    if (!dynamic_cast<MenuAudio*>(&manager)) return;
    World& w = manager.world();
    // The first manager registered keeps the place.
    if (!w.singleton(typeid(MenuAudio))) w.setSingleton(typeid(MenuAudio), &manager);
}

MenuSoundPlayer* MenuSoundPlayer::On(GameObject* obj) {
    if (!obj) return nullptr;
    for (Component* c : obj->GetComponents<Component>())
        if (auto* p = dynamic_cast<MenuSoundPlayer*>(c)) return p;
    return nullptr;
}

}  // namespace cc
