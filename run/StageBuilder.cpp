#include "run/StageBuilder.h"

#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

CC_COMPONENT(StageBuilder)

void StageBuilder::SetStage(TemplateRef stage) {
    Stage = std::move(stage);
    if (gameObject().activeInHierarchy() && enabled()) Rebuild();
}

void StageBuilder::Rebuild() {
    if (GameObject* old = built_.get()) world().DestroyImmediate(*old);
    built_.reset();
    if (!Stage || !gameObject().activeInHierarchy()) return;
    built_ = &Instantiate(world(), *Stage, &gameObject());
}

}  // namespace cc
