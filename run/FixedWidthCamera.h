#pragma once
// Keeps the visible width of the camera on this object at screenWidth / 100 world units on
// every screen shape. Before the run's first fire it holds a close view (m_zoomedValue);
// once the run has started it zooms out, closing m_zoomoutSpeed of the gap each frame and
// snapping the last tenth of a unit at once.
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
    float m_zoomedValue = 2;      // orthographic size before the run starts
    float m_zoomoutSpeed = 0.1f;  // fraction of the size gap closed per frame

    static void Fields(FieldList<FixedWidthCamera>& f);

    // Recomputes size (and ratio, screenHeight) from the camera's screen; returns size.
    float TargetSize();

    void Awake() override;
    void Update() override;
};

}  // namespace cc
