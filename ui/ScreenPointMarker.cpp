/*
 * Turns a UI element's screen position into a transform position under the marker's parent, on
 * Start and again in each LateUpdate, so the object keeps up when the element moves.
 */
#include "ui/ScreenPointMarker.h"

#include "platform/GameObject.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"

namespace cc {

void ScreenPointMarker::Fields(FieldList<ScreenPointMarker>& f) {
    f.add("Target", &ScreenPointMarker::Target);
}

CC_COMPONENT(ScreenPointMarker)

Vec3 ScreenPointMarker::FlightPosition(const GameObject& parent, Vec2 screenPoint) {
    Vec2 corner{0, 0};
    float scale = 1;
    if (const UiRect* rect = parent.GetComponent<UiRect>()) {
        const UiBox box = rect->screenBounds();
        corner = {box.x0, box.y0};
        if (const UiCanvas* canvas = rect->canvas()) scale = canvas->scaleFactor();
    }
    // Dividing by the canvas scale gives canvas units: at scale 2, a point 100 right of the corner
    // becomes 50.
    const Vec2 local = (screenPoint - corner) * (scale > 0 ? 1 / scale : 1.f);
    const Vec3 origin = parent.position();
    return {origin.x + local.x, origin.y + local.y, origin.z};
}

void ScreenPointMarker::Follow() {
    const UiRect* target = Target.get();
    const GameObject* parent = gameObject().parent();
    if (!target || !parent) return;
    gameObject().setPosition(FlightPosition(*parent, target->screenPosition()));
}

}  // namespace cc
