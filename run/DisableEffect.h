#pragma once
// Ends a pooled effect: `time` seconds of game time after it is switched on it goes back
// under the particle manager's object (when it belongs to it) and switches itself off, which
// makes the copy free again. It stands still while the game is paused.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class DisableEffect : public Component {
  public:
    float time = 1;                        // seconds the effect stays on
    float m_timer = 0;                     // seconds left
    bool BelongsToParticleManager = true;  // return under the particle manager when it ends

    static void Fields(FieldList<DisableEffect>& f) {
        f.add("time", &DisableEffect::time)
            .add("m_timer", &DisableEffect::m_timer)
            .add("BelongsToParticleManager", &DisableEffect::BelongsToParticleManager);
    }

    void OnEnable() override;
    void Start() override;
    void Update() override;
};

}  // namespace cc
