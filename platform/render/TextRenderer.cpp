#include "platform/render/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/DrawContext.h"
#include "platform/render/TextCache.h"

namespace cc {

namespace {

// The runs a line is drawn from, left to right: the whole line, or a counter's glyphs (a value
// that changes every frame then costs no new run). Sizes in pixels.
struct Pieces {
    Texture run[TextCache::kCounterLength];
    int n = 0, w = 0, h = 0;
};

Pieces piecesOf(TextCache& cache, const std::string& text, int px) {
    Pieces p;
    auto add = [&](const Texture& t) {
        p.run[p.n++] = t;
        p.w += t.w;
        p.h = std::max(p.h, t.h);
    };
    if (TextCache::isCounter(text))
        for (char c : text) add(cache.get(std::string(1, c), px));
    else
        add(cache.get(text, px));
    return p;
}

// A font size in pixels in steps of 1/24 octave: a text whose size is animated is rendered at a
// few dozen sizes, each once, and drawn pixel for pixel.
int steppedPixels(float em) {
    return std::max(1, static_cast<int>(std::lround(SteppedSize(em))));
}

}  // namespace

void TextRenderer::draw(DrawContext& ctx) const {
    if (text.empty()) return;
    Color tint = multiply(color, material().tint());
    if (tint.a <= 0) return;
    const LocalRect uv{0, 1, 1, 0};
    if (screenSpace) {
        // Rendered for the pixels it covers, laid out in screen points.
        const float k = ctx.pixelScale;
        const Pieces p =
            piecesOf(*ctx.text, text, std::max(1, static_cast<int>(std::lround(fontSize * k))));
        if (p.w <= 0) return;
        Vec2 at{anchor.x * ctx.screenWidth + anchoredPosition.x,
                anchor.y * ctx.screenHeight + anchoredPosition.y};
        float w = p.w / k, h = p.h / k;
        // Whole pixels keep glyphs crisp: the corner goes where the screen
        // mapping lands on a pixel boundary.
        const Affine2& m = ctx.screenMatrix;
        float fx = m.tx - std::floor(m.tx), fy = m.ty - std::floor(m.ty);
        float x0 = (std::round((at.x - pivot.x * w) * k + fx) - fx) / k;
        float y0 = (std::round((at.y - pivot.y * h) * k - fy) + fy) / k;
        for (int i = 0; i < p.n; ++i) {
            const Texture& t = p.run[i];
            if (t.tex) ctx.drawTexture(t, m, {x0, y0, x0 + t.w / k, y0 + t.h / k}, uv, tint);
            x0 += t.w / k;
        }
        return;
    }
    Affine2 m = ctx.worldToPixel * gameObject().worldMatrix();
    float em = characterSize * m.vector({0, 1}).length();  // font size in pixels
    if (em < 1) return;
    // Into a software frame an upright text is rendered near its size and blended pixel for
    // pixel; otherwise it is rendered at a size bucket and drawn at the exact size.
    const bool upright = ctx.target && std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f &&
                         m.a > 0 && m.d < 0 && std::fabs(m.a + m.d) <= 1e-3f * m.a;
    if (upright) {
        const Pieces p = piecesOf(*ctx.text, text, steppedPixels(em));
        if (p.w <= 0) return;
        const Vec2 at = m.point({0, 0});
        float x = std::round(at.x - pivot.x * p.w);
        const float y = std::round(at.y - (1 - pivot.y) * p.h);
        for (int i = 0; i < p.n; ++i) {
            const Texture& t = p.run[i];
            if (!t.empty()) ctx.blitCentred(t, {x + t.w * 0.5f, y + t.h * 0.5f}, tint);
            x += static_cast<float>(t.w);
        }
        return;
    }
    const int px = TextureCache::bucketFor(em);
    const Pieces p = piecesOf(*ctx.text, text, px);
    if (p.w <= 0) return;
    // w, h in world units.
    const float k = characterSize / px;
    float x0 = -pivot.x * p.w * k;
    const float y0 = -pivot.y * p.h * k, y1 = (1 - pivot.y) * p.h * k;
    for (int i = 0; i < p.n; ++i) {
        const Texture& t = p.run[i];
        const float x1 = x0 + t.w * k;
        if (t.tex) ctx.drawTexture(t, m, {x0, y0, x1, y0 + (y1 - y0) * t.h / p.h}, uv, tint);
        x0 = x1;
    }
}

CC_COMPONENT(TextRenderer)

}  // namespace cc
