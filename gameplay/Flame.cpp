#include "gameplay/Flame.h"

#include <vector>

#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

void Flame::TurnOn() {
    SetState(true);
}

void Flame::TurnOff() {
    SetState(false);
}

void Flame::SetState(bool on) {
    m_on = on;
    m_timer = on ? m_onDuration : m_offDuration;
    // A copy: switching a child on may run code that changes the hierarchy.
    const std::vector<GameObject*> children = gameObject().children();
    for (GameObject* child : children) child->SetActive(on);
}

void Flame::Update() {
    // The world rate only: flames ignore per-object factors and chunk offsets.
    m_timer -= world().time().deltaTime * world().deltaScale;
    if (m_timer <= 0) SetState(!m_on);
}

CC_COMPONENT(Flame)

}  // namespace cc
