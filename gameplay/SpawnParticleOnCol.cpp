/*
 * The four contact callbacks differ only in the effect they hand to Spawn, which checks the other
 * object and passes this object's position and rotation to the particle manager.
 */
#include "gameplay/SpawnParticleOnCol.h"

#include "gameplay/CharacterBall.h"
#include "platform/Collider2D.h"
#include "platform/Collision2D.h"
#include "platform/GameObject.h"
#include "run/ParticleManager.h"

namespace cc {

void SpawnParticleOnCol::Spawn(const TemplateRef& effect, const GameObject* other) const {
    // The null test serves the collision callbacks, which pass a pointer taken from a reference
    // that may be empty; the trigger callbacks pass an object's address.
    if (!effect || !other || !other->compareTag(CharacterBall::kTagPlayer)) return;
    if (auto* pm = ParticleManager::Instance())
        pm->SpawnParticle(effect, gameObject().position(), gameObject().rotation());
}

void SpawnParticleOnCol::OnCollisionEnter2D(const Collision2D& c) {
    Spawn(ParticleOnCollisionEnter, c.gameObject.get());
}

void SpawnParticleOnCol::OnCollisionExit2D(const Collision2D& c) {
    Spawn(ParticleOnCollisionExit, c.gameObject.get());
}

void SpawnParticleOnCol::OnTriggerEnter2D(Collider2D& other) {
    Spawn(ParticleOnTriggerEnter, &other.gameObject());
}

void SpawnParticleOnCol::OnTriggerExit2D(Collider2D& other) {
    Spawn(ParticleOnTriggerExit, &other.gameObject());
}

CC_COMPONENT(SpawnParticleOnCol)

}  // namespace cc
