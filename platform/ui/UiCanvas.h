#pragma once
// The root of an interface tree. The canvas scales a reference resolution
// (540 x 960 by default) to the screen: with `matchWidthOrHeight` 0 the
// reference width fills the screen's width (the game screen is always 540
// points across, so one canvas unit is one point and the canvas is as tall as
// the screen's shape makes it); with 1 the reference height fills the
// screen's height; in between the scale is blended logarithmically.
//
// The canvas draws its whole tree in the screen-space pass of the render
// system (after every camera, sorted with the other screen renderers by
// sorting layer and order): each active object below it in tree order, each
// object's graphics (UiSprite, UiLabel) in component order, then its children.
// An object below it that carries its own UiCanvas is a separate root.
//
// The canvas's own object needs no UiRect: the canvas's rectangle is the
// screen in canvas units, origin bottom-left.
#include <functional>

#include "platform/render/Renderer.h"
#include "platform/ui/UiRect.h"

namespace cc {

class UiGraphic;

// The state of one element during a layout walk.
struct UiNode {
    Affine2 toScreen;  // own space -> screen points
    UiBox rect;        // own rectangle in own space
    float alpha = 1;   // product of the groups above
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;  // a mask above: `clip` holds (screen points, y up)
    UiBox clip;
    float canvasScale = 1;  // screen points per canvas unit
};

class UiCanvas : public Renderer {
  public:
    Vec2 referenceResolution{540, 960};
    float matchWidthOrHeight = 0;  // 0: match width, 1: match height

    UiCanvas() { sortingLayerName = "UI"; }

    static void Fields(FieldList<UiCanvas>& f) {
        f.add("referenceResolution", &UiCanvas::referenceResolution)
            .add("matchWidthOrHeight", &UiCanvas::matchWidthOrHeight);
        addRendererFields(f);
    }

    // Screen points per canvas unit for a screen of w x h points.
    float scaleFor(int screenWidth, int screenHeight) const;
    float scaleFactor() const;  // for the world's current screen
    // The canvas's size in canvas units for the world's current screen.
    Vec2 size() const;
    // The canvas's root state (its rectangle: the screen in canvas units).
    UiNode rootNode() const;
    UiNode rootNode(int screenWidth, int screenHeight) const;

    // Walks the tree in drawing order, calling `visit` for every active object
    // below the canvas (not the canvas's own object) with its laid-out state.
    // `visit` returns false to skip the object's children.
    void walk(const std::function<bool(GameObject&, const UiNode&)>& visit) const;

    // The topmost element under a screen point that takes the pointer (a
    // graphic marked as a raycast target, or a widget), or none.
    GameObject* hitTest(Vec2 screenPoint) const;

    bool isScreenSpace() const override { return true; }
    void draw(DrawContext& ctx) const override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace cc
