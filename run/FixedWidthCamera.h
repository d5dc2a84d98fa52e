#pragma once
// Keeps the visible width of the camera on this object at screenWidth / 100 world units on
// every screen shape (the game area runs from 3:4 to 9:21; beyond that the window
// letterboxes). Before the run's first fire it holds the start view, m_zoomedValue, but never
// a closer one than the playing view: a fixed size would show less than the width on a tall
// screen and lose the walls. Once the run has started it moves to the playing size, closing
// m_zoomoutSpeed of the gap each frame and snapping the last tenth of a unit at once.
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Camera.h"

namespace cc {

class FixedWidthCamera : public Component {
  public:
    float screenWidth = 600;      // visible width in hundredths of a world unit
    Ref<Camera> m_camera;         // the camera on this object when not set
    float size = 0;               // orthographic size that shows screenWidth across
    float ratio = 0;              // screen height / screen width
    float screenHeight = 0;       // visible height in hundredths of a world unit
    float m_zoomedValue = 2;      // orthographic size before the run starts (at least `size`)
    float m_zoomoutSpeed = 0.1f;  // fraction of the size gap closed per frame

    static void Fields(FieldList<FixedWidthCamera>& f);

    // Recomputes size (and ratio, screenHeight) from the camera's screen; returns size.
    float TargetSize();
    // The size held before the run starts: m_zoomedValue, or the playing size when larger.
    float StartSize();

    void Awake() override;
    void Update() override;
};

}  // namespace cc
