#pragma once
// An orthographic camera looking along +z at the play field. Screen points are
// pixels with the origin at the bottom-left, like the input.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

namespace cc {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    float orthographicSize = 8.888889f;  // half the visible height, world units
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    float depth = 0;  // cameras draw in increasing depth
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    // Sorting layers this camera draws (empty: every layer) and those it skips.
    std::vector<std::string> cullingLayers;
    std::vector<std::string> excludedLayers;

    static void Fields(FieldList<Camera>& f) {
        f.add("orthographicSize", &Camera::orthographicSize)
            .add("backgroundColor", &Camera::backgroundColor)
            .add("depth", &Camera::depth)
            .add("clearFlags", &Camera::clearFlags)
            .add("cullingLayers", &Camera::cullingLayers)
            .add("excludedLayers", &Camera::excludedLayers);
    }

    // The first active, enabled camera tagged "MainCamera"; none when there is none.
    static Camera* main(World& world);
    static Camera* main();  // in World::current()

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    float pixelsPerUnit() const;
    bool drawsLayer(const std::string& layer) const;

    Vec2 WorldToScreenPoint(Vec3 world) const;
    // screen.z is the distance in front of the camera of the returned point.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Ray ScreenPointToRay(Vec2 screen) const;

    // World units -> screen pixels (origin bottom-left, y up).
    Affine2 worldToScreenMatrix() const;
    // World-space corners of what the camera sees: (min x, min y) and (max x, max y).
    void viewBounds(Vec2& lo, Vec2& hi) const;
};

}  // namespace cc

CC_ENUM_NAMES(cc::CameraClearFlags, "SolidColor", "Depth", "Nothing")
