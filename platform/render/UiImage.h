#pragma once
// A screen-space image: a sprite or a solid colour in an anchored rectangle of
// screen pixels (origin bottom-left), partly filled for bars and timer rings.
//
// The rectangle follows the usual anchor rules: the anchors are fractions of the
// screen; with equal anchors the rectangle is `sizeDelta` big and its `pivot`
// sits at the anchor plus `anchoredPosition`; stretched anchors add sizeDelta
// to the anchored span.
#include <string>

#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"

namespace cc {

// Horizontal: fillOrigin 0 fills from the left, 1 from the right.
// Vertical:   fillOrigin 0 fills from the bottom, 1 from the top.
// Radial360:  starts at the top (fillOrigin = quarter turns clockwise from the top)
//             and sweeps clockwise unless fillClockwise is false.
enum class FillMethod { Horizontal, Vertical, Radial360 };

class UiImage : public Renderer {
  public:
    std::string sprite;  // empty: a solid rectangle of `color`
    Color color{};
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;

    UiImage() { sortingLayerName = "UI"; }

    static void Fields(FieldList<UiImage>& f) {
        f.add("sprite", &UiImage::sprite)
            .add("color", &UiImage::color)
            .add("anchorMin", &UiImage::anchorMin)
            .add("anchorMax", &UiImage::anchorMax)
            .add("anchoredPosition", &UiImage::anchoredPosition)
            .add("sizeDelta", &UiImage::sizeDelta)
            .add("pivot", &UiImage::pivot)
            .add("fillMethod", &UiImage::fillMethod)
            .add("fillAmount", &UiImage::fillAmount)
            .add("fillOrigin", &UiImage::fillOrigin)
            .add("fillClockwise", &UiImage::fillClockwise);
        addRendererFields(f);
    }

    // The rectangle in screen pixels (origin bottom-left, y up; y0 < y1).
    PixelRect screenRect(int screenWidth, int screenHeight) const;
    bool containsScreenPoint(Vec2 p, int screenWidth, int screenHeight) const;

    bool isScreenSpace() const override { return true; }
    void draw(DrawContext& ctx) const override;
};

}  // namespace cc

CC_ENUM_NAMES(cc::FillMethod, "Horizontal", "Vertical", "Radial360")
