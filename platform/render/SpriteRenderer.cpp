#include "platform/render/SpriteRenderer.h"

#include "platform/GameObject.h"
#include "platform/render/ArtManifest.h"
#include "platform/render/DrawContext.h"

namespace cc {

void SpriteRenderer::draw(DrawContext& ctx) const {
    Vec2 sz{1, 1}, pivot{0.5f, 0.5f};
    if (const ArtSprite* art = ctx.art->find(sprite)) {
        sz = art->size;
        pivot = art->pivot;
    }
    if (size.x > 0 && size.y > 0) sz = size;
    LocalRect r{-pivot.x * sz.x, -pivot.y * sz.y, (1 - pivot.x) * sz.x, (1 - pivot.y) * sz.y};
    Affine2 m = ctx.worldToPixel * gameObject().worldMatrix();
    ctx.drawSprite(sprite, m, r, flipX, flipY, multiply(color, material().tint()));
}

CC_COMPONENT(SpriteRenderer)

}  // namespace cc
