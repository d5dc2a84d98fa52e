/*
 * Refills m_timer on enable and again in Start, then drains it by game delta each Update;
 * reparenting comes before the object switches off, because SetActive(false) is the last step.
 */
#include "run/DisableEffect.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/ParticleManager.h"

namespace cc {

CC_COMPONENT(DisableEffect)

void DisableEffect::OnEnable() {
    m_timer = time;
}

void DisableEffect::Start() {
    m_timer = time;
}

void DisableEffect::Update() {
    m_timer -= world().time().deltaTime;
    if (m_timer > 0) return;
    if (BelongsToParticleManager)
        if (ParticleManager* pm = ParticleManager::InstanceIn(world()))
            gameObject().SetParent(&pm->gameObject());
    gameObject().SetActive(false);
}

}  // namespace cc
