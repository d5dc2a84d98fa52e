#pragma once
// Draws a sprite of the art folder, by name, with the object's world pose
// (position, rotation, scale and mirror).
#include <string>

#include "platform/render/Renderer.h"

namespace cc {

class SpriteRenderer : public Renderer {
  public:
    std::string sprite;
    Color color{};
    bool flipX = false;
    bool flipY = false;
    Vec2 size{0, 0};  // world units; (0, 0) uses the art's size

    static void Fields(FieldList<SpriteRenderer>& f) {
        f.add("sprite", &SpriteRenderer::sprite)
            .add("color", &SpriteRenderer::color)
            .add("flipX", &SpriteRenderer::flipX)
            .add("flipY", &SpriteRenderer::flipY)
            .add("size", &SpriteRenderer::size);
        addRendererFields(f);
    }

    void draw(DrawContext& ctx) const override;
};

}  // namespace cc
