#include "platform/render/TextRenderer.h"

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
        Texture t = ctx.text->get(text, fontSize);
        if (!t.tex) return;
        Vec2 at{anchor.x * ctx.screenWidth + anchoredPosition.x,
                anchor.y * ctx.screenHeight + anchoredPosition.y};
        float w = static_cast<float>(t.w), h = static_cast<float>(t.h);
        // Whole pixels keep glyphs crisp.
        float x0 = std::round(at.x - pivot.x * w), y0 = std::round(at.y - pivot.y * h);
        Affine2 toPixels{1, 0, 0, -1, 0, static_cast<float>(ctx.screenHeight)};
        ctx.drawTexture(t, toPixels, {x0, y0, x0 + w, y0 + h}, uv, tint);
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
