#pragma once
// A scaled-down second camera: each frame it takes the player camera's rotation and its
// position divided by skyboxScale, so distant scenery drifts slowly.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class SkyboxCamera : public Component {
  public:
    Ref<GameObject> playerCamera;  // the main camera's object
    float skyboxScale = 1;         // > 0; 0 leaves the position alone

    static void Fields(FieldList<SkyboxCamera>& f);

    void LateUpdate() override;
};

}  // namespace cc
