/*
 * Answers a component's queries from its object and passes enable switches and routine calls on to
 * the world, which carries them out.
 */
#include "platform/Component.h"

#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"

namespace cc {

World& Component::world() const {
    return gameObject_->world();
}
const std::string& Component::tag() const {
    return gameObject_->tag();
}
bool Component::compareTag(const std::string& t) const {
    return gameObject_->compareTag(t);
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Under an inactive object, before Awake or during destruction only the flag changes, and the
    // world is not told.
    if (!gameObject_->activeInHierarchy() || !awoken_ || destroying_) return;
    if (on)
        world().enableComponent(*this);
    else
        world().disableComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    // The flag alone is not enough: OnEnable must also have been delivered.
    return enabled_ && enableCalled_ && gameObject_->activeInHierarchy();
}

std::string Component::typeName() const {
    // Looks up the most derived class, not Component.
    const TypeInfo* t = TypeRegistry::instance().find(typeid(*this));
    return t ? t->name : std::string();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    return world().startRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    world().stopRoutine(handle);
}

void Component::StopAllCoroutines() {
    world().stopRoutinesOf(*this);
}

}  // namespace cc
