#pragma once
// Keeps its object where an interface element sits on screen, in the coordinates of the
// objects that fly by transform position under the same parent (the flying coins of the HUD:
// their position is their offset from the parent's lower-left corner, in canvas units). The
// HUD's coin destination is one, pinned to the coin counter's icon.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class UiRect;

class ScreenPointMarker : public Component {
  public:
    Ref<UiRect> Target;  // the element to follow (its pivot)

    static void Fields(FieldList<ScreenPointMarker>& f);  // in the .cpp

    // The world position, for an object laid out from the lower-left corner of `parent`'s
    // rectangle, that puts it at `screenPoint` (screen points, origin bottom-left).
    static Vec3 FlightPosition(const GameObject& parent, Vec2 screenPoint);

    void Start() override { Follow(); }
    void LateUpdate() override { Follow(); }

  private:
    void Follow();
};

}  // namespace cc
