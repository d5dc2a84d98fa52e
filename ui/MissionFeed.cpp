/*
 * Keeps one mission source per world, filed in the singleton table under the MissionFeed type
 * itself; the first manager registered stays, and readers get null until then.
 */
#include "ui/MissionFeed.h"

#include <typeindex>

#include "platform/Component.h"
#include "platform/World.h"

namespace cc {

MissionFeed* MissionFeed::InstanceIn(const World& world) {
    Component* c = world.singleton(typeIdOf<MissionFeed>());
    return c ? c->as<MissionFeed>() : nullptr;
}

void MissionFeed::Register(Component& manager) {
    if (!dynamic_cast<MissionFeed*>(&manager)) return;
    World& w = manager.world();
    if (!w.singleton(typeid(MissionFeed))) w.setSingleton(typeid(MissionFeed), &manager);
}

}  // namespace cc
