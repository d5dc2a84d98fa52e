#include "run/EqualizerRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/DrawContext.h"
#include "run/Equalizer.h"
#include "run/EqualizerCell.h"

CC_ENUM_NAMES(cc::EqualizerRenderer::Mode, "Glow", "Solid")

namespace cc {

CC_COMPONENT(EqualizerRenderer)

void EqualizerRenderer::Fields(FieldList<EqualizerRenderer>& f) {
    f.add("m_mode", &EqualizerRenderer::m_mode)
        .add("m_opacity", &EqualizerRenderer::m_opacity)
        .add("m_unlitShare", &EqualizerRenderer::m_unlitShare);
    addRendererFields(f);
}

namespace {
// Colours are gathered at 8 bits a channel and opacity in steps of 8, so a fading column shares
// runs with its neighbours.
std::uint32_t Key(Color c) {
    auto ch = [](float v) { return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255)); };
    const std::uint32_t a = std::min<std::uint32_t>(255, (ch(c.a) + 4) & ~7u);
    return (ch(c.r) << 24) | (ch(c.g) << 16) | (ch(c.b) << 8) | a;
}
}  // namespace

void EqualizerRenderer::draw(DrawContext& ctx) const {
    const Equalizer* section = gameObject().GetComponent<Equalizer>();
    if (!section || section->Cells().empty()) return;
    for (Run& r : runs_) r.rects.clear();
    const Affine2& m = ctx.worldToPixel;
    const PixelRect& view = ctx.viewport;
    const Color tint = multiply(Color{1, 1, 1, m_opacity}, material().tint());
    for (const Ref<EqualizerCell>& ref : section->Cells()) {
        const EqualizerCell* cell = ref.get();
        if (!cell || !cell->gameObject().activeInHierarchy()) continue;
        Color c = m_mode == Mode::Glow ? cell->BaseColor() : cell->ShownColor();
        c = multiply(c, tint);
        if (m_mode == Mode::Glow)
            c.a *= m_unlitShare + (1 - m_unlitShare) * clamp01(cell->m_lastIllum);
        if (c.a < 1.f / 64) continue;
        const Vec2 p = cell->gameObject().position().xy();
        const Vec2 h = cell->m_size * 0.5f;
        const Vec2 a = m.point(p - h), b = m.point(p + h);
        const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
        const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        if (x1 <= view.x0 || x0 >= view.x1 || y1 <= view.y0 || y0 >= view.y1) continue;
        const SDL_Rect rect{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                            static_cast<int>(std::lround(x1) - std::lround(x0)),
                            static_cast<int>(std::lround(y1) - std::lround(y0))};
        if (rect.w <= 0 || rect.h <= 0) continue;
        const std::uint32_t key = Key(c);
        auto run = std::find_if(runs_.begin(), runs_.end(),
                                [&](const Run& r) { return r.rgba == key || r.rects.empty(); });
        if (run == runs_.end()) run = runs_.insert(runs_.end(), Run{});
        run->rgba = key;
        run->rects.push_back(rect);
    }
    bool any = false;
    for (const Run& r : runs_) {
        if (r.rects.empty()) continue;
        const auto a = static_cast<Uint8>(r.rgba & 0xFF);
        SDL_SetRenderDrawBlendMode(ctx.sdl, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(ctx.sdl, static_cast<Uint8>(r.rgba >> 24),
                               static_cast<Uint8>(r.rgba >> 16), static_cast<Uint8>(r.rgba >> 8),
                               a);
        SDL_RenderFillRects(ctx.sdl, r.rects.data(), static_cast<int>(r.rects.size()));
        any = true;
    }
    if (ctx.stats) {
        if (any)
            ++ctx.stats->drawn;
        else
            ++ctx.stats->culled;
    }
}

}  // namespace cc
