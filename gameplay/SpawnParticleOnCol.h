#pragma once
// Shows an effect at this object's position and rotation when the ball ("Player") begins or ends
// a contact with it, or enters or leaves its zone. Each event has its own effect; unset ones and a
// missing particle manager show nothing.
#include "platform/Component.h"
#include "platform/Prefab.h"
#include "platform/TypeRegistry.h"

namespace cc {

class SpawnParticleOnCol : public Component {
  public:
    TemplateRef ParticleOnCollisionEnter;
    TemplateRef ParticleOnCollisionExit;
    TemplateRef ParticleOnTriggerEnter;
    TemplateRef ParticleOnTriggerExit;

    static void Fields(FieldList<SpawnParticleOnCol>& f) {
        f.add("ParticleOnCollisionEnter", &SpawnParticleOnCol::ParticleOnCollisionEnter)
            .add("ParticleOnCollisionExit", &SpawnParticleOnCol::ParticleOnCollisionExit)
            .add("ParticleOnTriggerEnter", &SpawnParticleOnCol::ParticleOnTriggerEnter)
            .add("ParticleOnTriggerExit", &SpawnParticleOnCol::ParticleOnTriggerExit);
    }

    void OnCollisionEnter2D(const Collision2D& c) override;
    void OnCollisionExit2D(const Collision2D& c) override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

  private:
    // Shows `effect` here when `other` is the ball.
    void Spawn(const TemplateRef& effect, const GameObject* other) const;
};

}  // namespace cc
