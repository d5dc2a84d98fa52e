#pragma once
// Text in an element's rectangle, through SDL2_ttf in the display font.
//
// What it shows: the translation of `term` when a term is set (see
// Localization; `{0}`, `{1}`... in the translation take `args`), else `text`.
// Lines break at '\n' and, with `wrap`, between words so that no line is
// wider than the rectangle (a word longer than the line is broken). Lines are
// placed by `alignment` inside the rectangle; with `bestFit` the font shrinks
// (down to `minFontSize`) until the text fits the rectangle.
//
// An outline (`outlineWidth` canvas units, `outlineColor`) and a drop shadow
// (`shadowOffset`, `shadowColor`, drawn when its alpha is above 0) sit under
// the glyphs. Every line is a rendered run kept in the text cache, keyed by
// font, pixel size, outline and string; colours are tints, so changing a
// colour renders nothing.
#include <string>
#include <vector>

#include "platform/ui/UiGraphic.h"

namespace cc {

class TextCache;

enum class UiTextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class UiLabel : public UiGraphic {
  public:
    std::string text;
    std::string term;  // a localisation term: shown translated instead of `text`
    float fontSize = 36;
    UiTextAlign alignment = UiTextAlign::MiddleCenter;
    bool wrap = false;
    bool bestFit = false;
    float minFontSize = 12;
    float lineSpacing = 1;  // times the font's line height
    float outlineWidth = 0;
    Color outlineColor{0, 0, 0, 1};
    Vec2 shadowOffset{2, -2};
    Color shadowColor{0, 0, 0, 0};

    // Values for {0}, {1}... in the term's translation (not data).
    std::vector<std::string> args;

    UiLabel() { raycastTarget = false; }

    static void Fields(FieldList<UiLabel>& f) {
        f.add("text", &UiLabel::text)
            .add("term", &UiLabel::term)
            .add("fontSize", &UiLabel::fontSize)
            .add("alignment", &UiLabel::alignment)
            .add("wrap", &UiLabel::wrap)
            .add("bestFit", &UiLabel::bestFit)
            .add("minFontSize", &UiLabel::minFontSize)
            .add("lineSpacing", &UiLabel::lineSpacing)
            .add("outlineWidth", &UiLabel::outlineWidth)
            .add("outlineColor", &UiLabel::outlineColor)
            .add("shadowOffset", &UiLabel::shadowOffset)
            .add("shadowColor", &UiLabel::shadowColor);
        addGraphicFields(f);
    }

    // Shows a plain text (clears the term).
    void setText(std::string s) {
        text = std::move(s);
        term.clear();
    }
    // Shows a term's translation, with values for its placeholders.
    void setTerm(std::string t, std::vector<std::string> values = {}) {
        term = std::move(t);
        args = std::move(values);
    }
    // The text as shown (the translated term, placeholders filled).
    std::string shownText() const;

    void drawUi(DrawContext& ctx, const UiNode& node) const override;

  private:
    // The last layout, reused while text, size and width stay the same.
    struct Layout {
        std::string text;
        int requestedPx = 0;
        int widthPx = -1, heightPx = -1;
        int px = 0;  // after best fit
        std::vector<std::string> lines;
    };
    mutable Layout layout_;
};

// The lines `text` takes at `pixelSize` when no line may be wider than
// `maxWidth` pixels (0: no limit; only '\n' breaks).
std::vector<std::string> wrapLines(TextCache& fonts, const std::string& text, int pixelSize,
                                   float maxWidth);

}  // namespace cc

CC_ENUM_NAMES(cc::UiTextAlign, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
              "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
