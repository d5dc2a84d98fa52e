#pragma once
// The rectangle of an interface element, laid out against its parent's.
//
// The anchors are fractions of the parent's rectangle (0,0 bottom-left, 1,1
// top-right). With equal anchors the element is `sizeDelta` big and its pivot
// sits at the anchor point plus `anchoredPosition`; with stretched anchors
// `sizeDelta` is added to the anchored span (negative: smaller than the span).
// `pivot` is the point of the element (0..1 of its size) that is placed, and
// about which the object's local rotation and scale turn and scale it. The
// object's local position adds to `anchoredPosition`, so code that moves the
// transform moves the element too.
//
// Units are canvas units: the canvas (UiCanvas) maps them to screen points.
// Layout is computed when the canvas is drawn or hit-tested, or on demand by
// the queries below; it never writes fields, so drawing never changes the
// world's state.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "platform/render/RenderTypes.h"

namespace cc {

class UiCanvas;

// A rectangle in an element's own space (x right, y up; the pivot at 0,0).
struct UiBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    Vec2 size() const { return {x1 - x0, y1 - y0}; }
    Vec2 centre() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
    bool contains(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
};

class UiRect : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    static void Fields(FieldList<UiRect>& f) {
        f.add("anchorMin", &UiRect::anchorMin)
            .add("anchorMax", &UiRect::anchorMax)
            .add("anchoredPosition", &UiRect::anchoredPosition)
            .add("sizeDelta", &UiRect::sizeDelta)
            .add("pivot", &UiRect::pivot);
    }

    // Helpers for code.
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Anchors at one point (both equal) with the given size.
    void setFixed(Vec2 anchor, Vec2 size, Vec2 position = {}) {
        anchorMin = anchorMax = anchor;
        sizeDelta = size;
        anchoredPosition = position;
    }
    // Stretched over the whole parent, inset by `inset` canvas units on every side.
    void setStretch(float inset = 0) {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {-2 * inset, -2 * inset};
        anchoredPosition = {};
    }

    // --- Layout, resolved now through the parents (cheap: a walk up the tree).
    // The element's rectangle in its own space.
    UiBox rect() const;
    // Its size in canvas units (rect().size()).
    Vec2 size() const { return rect().size(); }
    // Own space -> screen points (origin bottom-left).
    Affine2 toScreen() const;
    // The pivot in screen points.
    Vec2 screenPosition() const;
    // The axis-aligned bounds of the element on screen, in screen points (y up).
    UiBox screenBounds() const;
    // True when the screen point falls inside the (possibly turned) rectangle.
    bool containsScreenPoint(Vec2 screenPoint) const;
    // The canvas this element is laid out by (none when it is not under one).
    UiCanvas* canvas() const;

    // --- Set by the canvas's layout pass (and by layout groups); not data.
    // A layout group (UiGrid) may drive the rectangle: then these replace the fields.
    struct Driven {
        bool on = false;
        Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta;
    };
    Driven driven;
    // Multiplies the object's local scale (a button's press look; not data).
    Vec2 extraScale{1, 1};
};

}  // namespace cc
