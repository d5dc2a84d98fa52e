#include "run/StageBuilder.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/Challenge.h"
#include "run/DisableEffect.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"

namespace cc {

CC_COMPONENT(StageBuilder)

void StageBuilder::SetStage(TemplateRef stage) {
    Stage = std::move(stage);
    if (gameObject().activeInHierarchy() && enabled()) Rebuild();
}

void StageBuilder::Rebuild() {
    if (GameObject* old = built_.get()) {
        // Effect copies riding on the old stage (a catch flash on a barrel) belong to the
        // particle manager: they go back to it rather than down with the stage.
        if (ParticleManager* pm = ParticleManager::InstanceIn(world()))
            for (DisableEffect* fx : old->GetComponentsInChildren<DisableEffect>(true))
                if (fx->BelongsToParticleManager) {
                    fx->gameObject().SetParent(&pm->gameObject());
                    fx->gameObject().SetActive(false);
                }
        world().DestroyImmediate(*old);
    }
    built_.reset();
    if (!Stage || !gameObject().activeInHierarchy()) return;
    built_ = &Instantiate(world(), *Stage, &gameObject());
}

Challenge* StageBuilder::BuiltChallenge() const {
    GameObject* root = built_.get();
    return root ? root->GetComponent<Challenge>() : nullptr;
}

StageBuilder* StageBuilder::OnStartChunk(const World& world) {
    const GameManager* gm = GameManager::InstanceIn(world);
    const Challenge* start = gm ? gm->m_startChallenge.get() : nullptr;
    return start ? start->gameObject().GetComponentInChildren<StageBuilder>(true) : nullptr;
}

}  // namespace cc
