#include "run/DestroyEffect.h"

#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

CC_COMPONENT(DestroyEffect)

// The countdown is a deadline on the world's game clock, so it keeps running while the object
// is switched off (a routine would stop with the object): a copy switched off before its time
// goes as soon as it is switched on again.
void DestroyEffect::Start() {
    started_ = true;
    deadline_ = world().time().time + static_cast<double>(time);
    DestroyWhenDue();
}

void DestroyEffect::OnEnable() {
    if (started_) DestroyWhenDue();
}

void DestroyEffect::Update() {
    DestroyWhenDue();
}

void DestroyEffect::DestroyWhenDue() {
    if (world().time().time + 1e-9 >= deadline_) world().Destroy(gameObject());
}

void DestroyEffect::HashState(StateHasher& h) const {
    h.value(started_);
    h.value(deadline_);
}

}  // namespace cc
