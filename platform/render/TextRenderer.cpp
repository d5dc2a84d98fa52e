#include "platform/render/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/DrawContext.h"
#include "platform/render/TextCache.h"

namespace cc {

void TextRenderer::draw(DrawContext& ctx) const {
    if (text.empty()) return;
    Color tint = multiply(color, material().tint());
    if (tint.a <= 0) return;
    const LocalRect uv{0, 1, 1, 0};
    if (screenSpace) {
        // Rendered for the pixels it covers, laid out in screen points.
        const float k = ctx.pixelScale;
        Texture t = ctx.text->get(text, std::max(1, static_cast<int>(std::lround(fontSize * k))));
        if (!t.tex) return;
        Vec2 at{anchor.x * ctx.screenWidth + anchoredPosition.x,
                anchor.y * ctx.screenHeight + anchoredPosition.y};
        float w = t.w / k, h = t.h / k;
        // Whole pixels keep glyphs crisp: the corner goes where the screen
        // mapping lands on a pixel boundary.
        const Affine2& m = ctx.screenMatrix;
        float fx = m.tx - std::floor(m.tx), fy = m.ty - std::floor(m.ty);
        float x0 = (std::round((at.x - pivot.x * w) * k + fx) - fx) / k;
        float y0 = (std::round((at.y - pivot.y * h) * k - fy) + fy) / k;
        ctx.drawTexture(t, m, {x0, y0, x0 + w, y0 + h}, uv, tint);
        return;
    }
    Affine2 m = ctx.worldToPixel * gameObject().worldMatrix();
    float em = characterSize * m.vector({0, 1}).length();  // font size in pixels
    if (em < 1) return;
    int px = TextureCache::bucketFor(em);
    Texture t = ctx.text->get(text, px);
    if (!t.tex) return;
    // Rendered at a size bucket, drawn at the exact size: w, h in world units.
    float k = characterSize / px;
    float w = t.w * k, h = t.h * k;
    ctx.drawTexture(t, m, {-pivot.x * w, -pivot.y * h, (1 - pivot.x) * w, (1 - pivot.y) * h}, uv,
                    tint);
}

CC_COMPONENT(TextRenderer)

}  // namespace cc
