#pragma once
// A line of text in the display font, in the world (at the object, sized in
// world units, turning and scaling with it) or on the screen (anchored in
// pixels, over everything). Text sorts in the "UI" layer unless told otherwise.
#include <string>

#include "platform/render/Renderer.h"

namespace cc {

class TextRenderer : public Renderer {
  public:
    std::string text;
    Color color{};
    bool screenSpace = false;
    // World space: font size in world units (scaled by the object).
    float characterSize = 0.5f;
    // Screen space: font size in pixels, placed at anchor (0..1 of the screen)
    // plus anchoredPosition (pixels, origin bottom-left).
    int fontSize = 36;
    Vec2 anchor{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    // Point of the text box placed at the position: (0, 0) bottom-left, (0.5, 0.5) centre.
    Vec2 pivot{0.5f, 0.5f};

    TextRenderer() { sortingLayerName = "UI"; }

    static void Fields(FieldList<TextRenderer>& f) {
        f.add("text", &TextRenderer::text)
            .add("color", &TextRenderer::color)
            .add("screenSpace", &TextRenderer::screenSpace)
            .add("characterSize", &TextRenderer::characterSize)
            .add("fontSize", &TextRenderer::fontSize)
            .add("anchor", &TextRenderer::anchor)
            .add("anchoredPosition", &TextRenderer::anchoredPosition)
            .add("pivot", &TextRenderer::pivot);
        addRendererFields(f);
    }

    bool isScreenSpace() const override { return screenSpace; }
    void draw(DrawContext& ctx) const override;
};

}  // namespace cc
