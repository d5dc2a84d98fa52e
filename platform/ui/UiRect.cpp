/*
 * Answers layout queries by walking up the object's parents on each call, so results follow the
 * current fields.
 */
#include "platform/ui/UiRect.h"

#include "platform/GameObject.h"
#include "platform/ui/UiLayout.h"

namespace cc {

UiBox UiRect::rect() const {
    return uilayout::resolve(gameObject()).rect;
}

Affine2 UiRect::toScreen() const {
    return uilayout::resolve(gameObject()).toScreen;
}

Vec2 UiRect::screenPosition() const {
    return toScreen().point({0, 0});
}

UiBox UiRect::screenBounds() const {
    UiNode n = uilayout::resolve(gameObject());
    return uilayout::screenBounds(n.toScreen, n.rect);
}

bool UiRect::containsScreenPoint(Vec2 p) const {
    UiNode n = uilayout::resolve(gameObject());
    // Tested in the element's own space, so a turned rectangle is matched itself, not its wider
    // screen bounds.
    return n.rect.contains(n.toScreen.inverse().point(p));
}

UiCanvas* UiRect::canvas() const {
    return uilayout::canvasOf(gameObject());
}

CC_COMPONENT(UiRect)

}  // namespace cc
