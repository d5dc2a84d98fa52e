/*
 * Draws an interface image in one of three ways: whole, nine-sliced or partly filled. drawUi works
 * out the tint, the matrix to pixels and the rectangle, then draws the whole image itself or hands
 * the same matrix and rectangle to drawSliced or drawFilled. Each path takes its name from
 * shownSprite(), and an empty name means a solid shape in the tint. Textures are asked for by the
 * pixel length of their long side, so that size is computed before each fetch.
 */
#include "platform/ui/UiSprite.h"

#include <algorithm>
#include <cmath>

#include "platform/render/ArtManifest.h"
#include "platform/render/DrawContext.h"

namespace cc {

namespace {

// Width over height of the sprite's art (1 when unknown).
float artAspect(const DrawContext& ctx, const std::string& name) {
    const ArtSprite* s = ctx.art ? ctx.art->find(name) : nullptr;
    return s && s->size.y > 0 ? s->size.x / s->size.y : 1.f;
}

// The long side, in pixels, of the sprite's texture when the rectangle `r`
// (placed by `m`) shows all of it.
float longSidePx(const Affine2& m, const UiBox& r) {
    // Maps the two edges separately and takes the longer: a 100 by 50 rectangle under a uniform
    // scale of 2 gives 200.
    return std::max(m.vector({r.width(), 0}).length(), m.vector({0, r.height()}).length());
}

}  // namespace

void UiSprite::drawUi(DrawContext& ctx, const UiNode& node) const {
    const Color tint = drawColor(node);
    if (tint.a <= 0) return;
    UiBox r = node.rect;
    if (r.width() <= 0 || r.height() <= 0) return;
    Affine2 m = ctx.screenMatrix * node.toScreen;  // own space -> pixels
    // The pivot is the centre of the untrimmed rectangle; the aspect fit below trims both sides
    // equally, so the centre stays the same point.
    if (!ctx.accelerated) m = SteppedScale(m, r.centre(), gameObject().lossyScale());
    const std::string& name = shownSprite();

    // Done before the type is looked at, so sliced and filled images are fitted too.
    if (preserveAspect && !name.empty()) {
        const float a = artAspect(ctx, name);
        const float w = r.width(), h = r.height();
        if (w / h > a) {
            // Too wide: a 200 by 100 rectangle with square art becomes 100 wide, with x0 moved in
            // by 50.
            const float nw = h * a;
            r.x0 += (w - nw) * 0.5f;
            r.x1 = r.x0 + nw;
        } else {
            // Here a is at least w / h, which is above zero, so the division is defined.
            const float nh = w / a;
            r.y0 += (h - nh) * 0.5f;
            r.y1 = r.y0 + nh;
        }
    }
    const LocalRect area{r.x0, r.y0, r.x1, r.y1};

    // A full Filled image is the same picture as a Simple one and skips the fill geometry.
    if (imageType == UiImageType::Simple || (imageType == UiImageType::Filled && fillAmount >= 1)) {
        if (name.empty())
            ctx.fillRect(m, area, tint);
        else
            ctx.drawSprite(name, m, area, false, false, tint);
        return;
    }
    if (imageType == UiImageType::Sliced) {
        drawSliced(ctx, m, r, tint);
        return;
    }
    drawFilled(ctx, m, r, tint);
}

void UiSprite::drawSliced(DrawContext& ctx, const Affine2& m, const UiBox& r, Color tint) const {
    const std::string& name = shownSprite();
    // Corners never grow past half the rectangle.
    const float w = r.width(), h = r.height();
    float bl = std::max(0.f, border.left), br = std::max(0.f, border.right);
    float bb = std::max(0.f, border.bottom), bt = std::max(0.f, border.top);
    if (bl + br > w) {
        // One factor for both borders keeps their ratio: 30 and 50 in a width of 40 give k = 0.5,
        // so 15 and 25, and the middle column has no width left. The sum exceeds a positive width
        // here, so it is never zero.
        const float k = w / (bl + br);
        bl *= k;
        br *= k;
    }
    if (bb + bt > h) {
        const float k = h / (bb + bt);
        bb *= k;
        bt *= k;
    }
    const float xs[4] = {r.x0, r.x0 + bl, r.x1 - br, r.x1};
    const float ys[4] = {r.y0, r.y0 + bb, r.y1 - bt, r.y1};
    if (name.empty()) {
        ctx.fillRect(m, {r.x0, r.y0, r.x1, r.y1}, tint);
        return;
    }
    // Rasterised so that the corners land at their drawn size: crisp, not scaled.
    const float pxPerUnit = m.vector({1, 0}).length();
    const float aspect = artAspect(ctx, name);
    // Starts from the size the whole rectangle needs; each border below can only raise it.
    float need = longSidePx(m, r);
    // Finds the long side at which a border's slice of the texture has as many pixels as it covers
    // on screen. A border of 20 units at 2 pixels per unit is 40 pixels; if it is 0.25 of the
    // sprite's width, the width must be 160, and with a sideShare of 0.5 the long side must be
    // 320.
    auto fit = [&](float drawn, float fraction, float sideShare) {
        if (fraction > 0 && drawn > 0)
            need = std::max(need, drawn * pxPerUnit / fraction / sideShare);
    };
    // Each side as a share of the long one: an aspect of 2 gives 1 across and 0.5 up.
    const float shareX = aspect >= 1 ? 1.f : aspect, shareY = aspect >= 1 ? 1.f / aspect : 1.f;
    fit(bl, sliceBorder.left, shareX);
    fit(br, sliceBorder.right, shareX);
    fit(bb, sliceBorder.bottom, shareY);
    fit(bt, sliceBorder.top, shareY);
    // A thin cut drawn large divides by a small fraction, so the request is capped.
    const Texture t = ctx.textures->sprite(name, std::min(need, 2048.f));
    if (!t.tex) return;
    const float us[4] = {0, sliceBorder.left, 1 - sliceBorder.right, 1};
    // ys climbs from the bottom edge, so v starts at 1 and row 0 takes the sprite's bottom strip.
    const float vs[4] = {1, 1 - sliceBorder.bottom, sliceBorder.top, 0};  // v runs down
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // A zero border, or a middle used up by the borders, leaves an empty cell.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            ctx.drawTexture(t, m, {xs[i], ys[j], xs[i + 1], ys[j + 1]},
                            {us[i], vs[j], us[i + 1], vs[j + 1]}, tint);
        }
}

void UiSprite::drawFilled(DrawContext& ctx, const Affine2& m, const UiBox& r, Color tint) const {
    const float fill = clamp01(fillAmount);
    if (fill <= 0) return;
    const std::string& name = shownSprite();
    Texture t;
    // Sized by the whole rectangle, not the filled part, so the requested size does not change
    // with the fill.
    if (!name.empty()) t = ctx.textures->sprite(name, longSidePx(m, r));

    if (fillMethod != FillMethod::Radial360) {
        LocalRect area, uv;
        LinearFill({r.x0, r.y0, r.x1, r.y1}, fillMethod == FillMethod::Horizontal, fillOrigin == 1,
                   fill, area, uv);
        if (name.empty())
            ctx.fillRect(m, area, tint);
        else
            ctx.drawTexture(t, m, area, uv, tint);
        return;
    }

    // The remainder of a negative number is negative in C++, so 4 is added before the second one:
    // an origin of -1 becomes 3, or 270 degrees.
    const float start = 90.f * static_cast<float>(((fillOrigin % 4) + 4) % 4);
    const float sweep = 360.f * fill;
    // A software renderer masks the sprite on the CPU: far cheaper than triangles.
    if (!name.empty() &&
        ctx.drawRadialSprite(name, m, {r.x0, r.y0, r.x1, r.y1}, start, sweep, fillClockwise, tint))
        return;
    // Radial: a fan from the centre over the swept part of the rectangle's outline.
    Vec2 corners[4];
    mapCorners(m, {r.x0, r.y0, r.x1, r.y1}, corners);
    // Tested before the fan is added, so a culled image leaves no geometry behind.
    if (ctx.cull(boundsOf(corners, 4))) return;
    ctx.addRadialFan(m, {r.x0, r.y0, r.x1, r.y1}, start, sweep, fillClockwise, tint);
    if (t.tex) {
        // SDL keeps modulation and blend mode on the texture between draws, so they are set to
        // neutral here; the tint goes in with the fan.
        SDL_SetTextureColorMod(t.tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(t.tex, 255);
        SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    }
    if (ctx.stats) ++ctx.stats->drawn;
    ctx.flush(name.empty() ? nullptr : t.tex);
}

CC_COMPONENT(UiSprite)

}  // namespace cc
