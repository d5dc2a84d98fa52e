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
    Affine2 pose = gameObject().worldMatrix();
    // Mirrored, but not the art: mirror it back in its own x, about the pivot. The place and
    // the turn stay mirrored; for art with a centred pivot the footprint is the same.
    if (!mirrorArt && pose.det() < 0) pose = pose * Affine2{-1, 0, 0, 1, 0, 0};
    Affine2 m = ctx.worldToPixel * pose;
    ctx.drawSprite(sprite, m, r, flipX, flipY, multiply(color, material().tint()));
}

CC_COMPONENT(SpriteRenderer)

}  // namespace cc
