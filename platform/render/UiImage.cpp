/*
 * Places a rectangle on the screen from anchors, pivot and size, then draws it wholly or partly
 * filled. Hit tests and drawing both go through screenRect, so they agree on the bounds for the
 * same screen size. Linear fills finish early; the radial fill builds a fan and flushes it itself.
 */
#include "platform/render/UiImage.h"

#include <algorithm>
#include <cmath>

#include "platform/render/DrawContext.h"

namespace cc {

PixelRect UiImage::screenRect(int sw, int sh) const {
    Vec2 screen{static_cast<float>(sw), static_cast<float>(sh)};
    Vec2 a0{anchorMin.x * screen.x, anchorMin.y * screen.y};
    Vec2 a1{anchorMax.x * screen.x, anchorMax.y * screen.y};
    Vec2 size = a1 - a0 + sizeDelta;
    // On a 540x960 screen the default fields give (270, 480), so x runs from 220 to 320.
    Vec2 at = a0 + Vec2{(a1.x - a0.x) * pivot.x, (a1.y - a0.y) * pivot.y} + anchoredPosition;
    float x0 = at.x - size.x * pivot.x, y0 = at.y - size.y * pivot.y;
    return {x0, y0, x0 + size.x, y0 + size.y};
}

bool UiImage::containsScreenPoint(Vec2 p, int sw, int sh) const {
    PixelRect r = screenRect(sw, sh);
    // Lower edges count and upper ones do not, so adjoining rectangles never both claim their
    // shared border.
    return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
}

void UiImage::draw(DrawContext& ctx) const {
    float fill = clamp01(fillAmount);
    Color tint = multiply(color, material().tint());
    if (fill <= 0 || tint.a <= 0) return;
    PixelRect r = screenRect(ctx.screenWidth, ctx.screenHeight);
    float w = r.x1 - r.x0, h = r.y1 - r.y0;
    if (w <= 0 || h <= 0) return;
    const Affine2& toPixels = ctx.screenMatrix;
    Texture t;
    if (!sprite.empty()) t = ctx.textures->sprite(sprite, std::max(w, h) * ctx.pixelScale);

    if (fillMethod != FillMethod::Radial360) {
        LocalRect area, uv;
        LinearFill({r.x0, r.y0, r.x1, r.y1}, fillMethod == FillMethod::Horizontal, fillOrigin == 1,
                   fill, area, uv);
        if (sprite.empty())
            ctx.fillRect(toPixels, area, tint);
        else
            ctx.drawTexture(t, toPixels, area, uv, tint);
        return;
    }

    // Radial: a fan from the centre over the swept part of the rectangle's outline.
    Vec2 c0 = toPixels.point({r.x0, r.y0}), c1 = toPixels.point({r.x1, r.y1});
    Vec2 corners[2] = {c0, c1};
    if (ctx.cull(boundsOf(corners, 2))) return;
    // The double modulo keeps negative origins in range: -1 becomes 3, a start of 270 degrees.
    float start = 90.f * (((fillOrigin % 4) + 4) % 4);
    float sweep = 360.f * fill;
    ctx.addRadialFan(toPixels, {r.x0, r.y0, r.x1, r.y1}, start, sweep, fillClockwise, tint);
    if (t.tex) {
        // The fan was given the tint, so modulation left on the texture by earlier drawing must
        // not apply as well.
        SDL_SetTextureColorMod(t.tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(t.tex, 255);
    }
    if (ctx.stats) ++ctx.stats->drawn;
    ctx.flush(sprite.empty() ? nullptr : t.tex);
}

CC_COMPONENT(UiImage)

}  // namespace cc
