/*
 * Sizes an orthographic camera so that a fixed width stays visible whatever the screen's shape.
 * Awake finds the camera and sets the playing size; Update measures the screen again each frame,
 * so a resize is picked up. It holds the start view until GameManager reports the game started,
 * then eases to the playing size.
 */
#include "run/FixedWidthCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(FixedWidthCamera)

void FixedWidthCamera::Fields(FieldList<FixedWidthCamera>& f) {
    using F = FixedWidthCamera;
    f.add("screenWidth", &F::screenWidth)
        .add("m_camera", &F::m_camera)
        .add("size", &F::size)
        .add("ratio", &F::ratio)
        .add("screenHeight", &F::screenHeight)
        .add("m_zoomedValue", &F::m_zoomedValue)
        .add("m_zoomoutSpeed", &F::m_zoomoutSpeed);
}

float FixedWidthCamera::TargetSize() {
    const Camera* cam = m_camera.get();
    const float w = cam ? static_cast<float>(cam->pixelWidth()) : 0.f;
    const float h = cam ? static_cast<float>(cam->pixelHeight()) : 0.f;
    // A missing camera or zero width counts as a square screen, which avoids dividing by zero.
    ratio = w > 0 ? h / w : 1.f;
    screenHeight = screenWidth * ratio;
    // Dividing by 100 gives world units and by 2 the half height: 600 wide at ratio 1.5 is 900
    // high, so size 4.5.
    size = screenHeight / 200;  // half the visible height, in world units
    return size;
}

float FixedWidthCamera::StartSize() {
    // A closer view than the playing one would cut the walls off the sides.
    return std::max(m_zoomedValue, TargetSize());
}

void FixedWidthCamera::Awake() {
    if (!m_camera) m_camera = gameObject().GetComponent<Camera>();
    if (Camera* cam = m_camera.get()) cam->orthographicSize = TargetSize();
}

void FixedWidthCamera::Update() {
    Camera* cam = m_camera.get();
    if (!cam) return;
    const float target = TargetSize();
    const GameManager* gm = GameManager::InstanceIn(world());
    if (!gm || !gm->m_startedGame) {
        cam->orthographicSize = StartSize();  // the view of the start
        return;
    }
    if (cam->orthographicSize == target) return;
    const float g = target - cam->orthographicSize;
    if (std::fabs(g) >= 0.1f)
        cam->orthographicSize += g * m_zoomoutSpeed;
    else
        cam->orthographicSize = target;  // the last tenth at once
}

}  // namespace cc
