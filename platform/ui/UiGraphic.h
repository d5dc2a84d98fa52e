#pragma once
// Base of what a canvas draws in an element's rectangle (UiSprite, UiLabel).
// `raycastTarget`: a press on it belongs to the interface (it never reaches
// the game) even when no widget handles it.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiCanvas.h"

namespace cc {

struct DrawContext;

class UiGraphic : public Component {
  public:
    Color color{};
    bool raycastTarget = true;
    // Multiplied into `color` when drawn: set by widgets for their pressed and
    // disabled looks (not data).
    Color stateTint{};

    Color drawColor(const UiNode& node) const {
        Color c{color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b,
                color.a * stateTint.a * node.alpha};
        return c;
    }

    // Drawn by the canvas: `node` is the element's laid-out state.
    virtual void drawUi(DrawContext& ctx, const UiNode& node) const = 0;

  protected:
    template <class T>
    static void addGraphicFields(FieldList<T>& f) {
        f.add("color", static_cast<Color T::*>(&UiGraphic::color));
        f.add("raycastTarget", static_cast<bool T::*>(&UiGraphic::raycastTarget));
    }
};

}  // namespace cc
