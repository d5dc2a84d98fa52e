#include "run/SkyboxCamera.h"

namespace cc {

CC_COMPONENT(SkyboxCamera)

void SkyboxCamera::Fields(FieldList<SkyboxCamera>& f) {
    f.add("playerCamera", &SkyboxCamera::playerCamera)
        .add("skyboxScale", &SkyboxCamera::skyboxScale);
}

void SkyboxCamera::LateUpdate() {
    const GameObject* player = playerCamera.get();
    if (!player) return;
    GameObject& self = gameObject();
    // The tilt angles ride along for 3D-looking content; the screen angle is the world one.
    const Vec3 tilt = player->localEulerAngles();
    self.setLocalEulerAngles({tilt.x, tilt.y, self.localEulerAngles().z});
    self.setRotation(player->rotation());
    if (skyboxScale != 0) self.setLocalPosition(player->position() / skyboxScale);
}

}  // namespace cc
