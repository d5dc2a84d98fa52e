#pragma once
// An image in an element's rectangle: a sprite of the art list, or with no
// sprite a solid rectangle of its colour. Tinted by `color`.
//
//   Simple: the sprite stretched over the rectangle (`preserveAspect` fits it).
//   Sliced: nine-slice. `sliceBorder` (left, bottom, right, top) are the cuts
//           as fractions of the sprite's width / height; `border` (the same
//           order) is how big the corners are drawn, in canvas units. Corners
//           keep their size, edges stretch one way, the centre both.
//   Filled: part of the sprite, `fillAmount` 0..1:
//           Horizontal (fillOrigin 0 from the left, 1 from the right),
//           Vertical (0 from the bottom, 1 from the top),
//           Radial360 (starts at the top, or fillOrigin quarter turns clockwise
//           from it; clockwise unless fillClockwise is false).
#include <string>

#include "platform/render/UiImage.h"  // FillMethod
#include "platform/ui/UiGraphic.h"

namespace cc {

enum class UiImageType { Simple, Sliced, Filled };

// Four edge values: left, bottom, right, top.
struct UiEdges {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const UiEdges&) const = default;
    static void Fields(StructFieldList<UiEdges>& f) {
        f.add("left", &UiEdges::left)
            .add("bottom", &UiEdges::bottom)
            .add("right", &UiEdges::right)
            .add("top", &UiEdges::top);
    }
};

class UiSprite : public UiGraphic {
  public:
    std::string sprite;  // empty: a solid rectangle
    UiImageType imageType = UiImageType::Simple;
    bool preserveAspect = false;
    UiEdges sliceBorder;  // fractions of the sprite
    UiEdges border;       // canvas units
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;

    // Replaces `sprite` while set (a widget's pressed or disabled look; not data).
    std::string spriteOverride;

    static void Fields(FieldList<UiSprite>& f) {
        f.add("sprite", &UiSprite::sprite)
            .add("imageType", &UiSprite::imageType)
            .add("preserveAspect", &UiSprite::preserveAspect)
            .add("sliceBorder", &UiSprite::sliceBorder)
            .add("border", &UiSprite::border)
            .add("fillMethod", &UiSprite::fillMethod)
            .add("fillAmount", &UiSprite::fillAmount)
            .add("fillOrigin", &UiSprite::fillOrigin)
            .add("fillClockwise", &UiSprite::fillClockwise);
        addGraphicFields(f);
    }

    const std::string& shownSprite() const {
        return spriteOverride.empty() ? sprite : spriteOverride;
    }
    void drawUi(DrawContext& ctx, const UiNode& node) const override;

  private:
    void drawSliced(DrawContext& ctx, const Affine2& m, const UiBox& r, Color tint) const;
    void drawFilled(DrawContext& ctx, const Affine2& m, const UiBox& r, Color tint) const;
};

}  // namespace cc

CC_ENUM_NAMES(cc::UiImageType, "Simple", "Sliced", "Filled")
