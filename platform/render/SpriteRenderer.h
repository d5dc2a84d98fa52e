#pragma once
// Draws a sprite of the art folder, by name, with the object's world pose
// (position, rotation, scale and mirror).
//
// A negative x scale on the object or a parent (a mirrored chunk) mirrors the
// art with everything else. Art drawn with a light (the game's comes from the
// upper left) and an outline that is the same either way round sets
// mirrorArt false: the mirror then moves and turns the sprite like its
// collider but leaves the art itself as drawn, so its light stays on its side
// and it meets unmirrored neighbours pixel for pixel. flipX still mirrors it.
#include <string>

#include "platform/render/Renderer.h"

namespace cc {

class SpriteRenderer : public Renderer {
  public:
    std::string sprite;
    Color color{};
    bool flipX = false;
    bool flipY = false;
    Vec2 size{0, 0};        // world units; (0, 0) uses the art's size
    bool mirrorArt = true;  // false: mirrors in the transforms leave the art unmirrored

    static void Fields(FieldList<SpriteRenderer>& f) {
        f.add("sprite", &SpriteRenderer::sprite)
            .add("color", &SpriteRenderer::color)
            .add("flipX", &SpriteRenderer::flipX)
            .add("flipY", &SpriteRenderer::flipY)
            .add("size", &SpriteRenderer::size)
            .add("mirrorArt", &SpriteRenderer::mirrorArt);
        addRendererFields(f);
    }

    void draw(DrawContext& ctx) const override;
};

}  // namespace cc
