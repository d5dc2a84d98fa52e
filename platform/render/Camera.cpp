/*
 * Finds a world's main camera and maps between world units and screen pixels. worldToScreenMatrix
 * is the one source of the mapping: WorldToScreenPoint applies it, and the way back and the view
 * bounds use its inverse, so they agree. It is built anew at each call from the transform,
 * orthographicSize and screen size, so no cached matrix can go stale.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <typeindex>

#include "platform/World.h"

namespace cc {

namespace {
// Key of the main camera look-up cache in the world's singleton table.
struct MainCameraSlot {};
}  // namespace

Camera* Camera::main(World& world) {
    const TypeId slot = typeIdOf<MainCameraSlot>();
    static const std::string tag = kMainCameraTag;
    // The remembered camera is tested again because it may have been disabled or retagged since;
    // if it fails, the search below replaces it.
    if (Component* s = world.singleton(slot))
        if (auto* c = s->as<Camera>(); c && c->isActiveAndEnabled() && c->compareTag(tag)) return c;
    for (GameObject* o : world.FindWithTag(kMainCameraTag))
        for (Camera* c : o->GetComponents<Camera>())
            if (c->enabled()) {
                world.setSingleton(slot, c);
                return c;
            }
    return nullptr;
}

Camera* Camera::main() {
    World* w = World::current();
    return w ? main(*w) : nullptr;
}

int Camera::pixelWidth() const {
    return world().screenWidth;
}
int Camera::pixelHeight() const {
    return world().screenHeight;
}

float Camera::aspect() const {
    return pixelHeight() > 0 ? static_cast<float>(pixelWidth()) / pixelHeight() : 1.f;
}

float Camera::pixelsPerUnit() const {
    // With the default size and a screen 1280 pixels high this is 1280 / 17.78 = 72. A size near
    // zero gives 1 instead of a division by zero.
    return orthographicSize > 1e-6f ? pixelHeight() / (2 * orthographicSize) : 1.f;
}

bool Camera::drawsLayer(const std::string& layer) const {
    // Exclusion is tested first, so a layer named in both lists is not drawn.
    if (std::find(excludedLayers.begin(), excludedLayers.end(), layer) != excludedLayers.end())
        return false;
    return cullingLayers.empty() ||
           std::find(cullingLayers.begin(), cullingLayers.end(), layer) != cullingLayers.end();
}

Affine2 Camera::worldToScreenMatrix() const {
    const GameObject& o = gameObject();
    Affine2 view = Affine2::trs(o.position().xy(), o.rotation(), {1, 1}).inverse();
    float k = pixelsPerUnit();
    // The translation puts the camera's own position at the centre of the screen.
    Affine2 toPixels{k, 0, 0, k, pixelWidth() * 0.5f, pixelHeight() * 0.5f};
    return toPixels * view;
}

Vec2 Camera::WorldToScreenPoint(Vec3 p) const {
    return worldToScreenMatrix().point(p.xy());
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    Vec2 w = worldToScreenMatrix().inverse().point({s.x, s.y});
    return {w.x, w.y, gameObject().position().z + s.z};
}

Ray Camera::ScreenPointToRay(Vec2 s) const {
    return {ScreenToWorldPoint(Vec3{s.x, s.y, 0}), Vec3{0, 0, 1}};
}

void Camera::viewBounds(Vec2& lo, Vec2& hi) const {
    Affine2 inv = worldToScreenMatrix().inverse();
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    // All four corners are needed: a rotated camera sees a tilted rectangle, and two opposite
    // corners would not give its bounds.
    Vec2 c[4] = {inv.point({0, 0}), inv.point({w, 0}), inv.point({w, h}), inv.point({0, h})};
    lo = hi = c[0];
    for (auto& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
}

CC_COMPONENT(Camera)

}  // namespace cc
