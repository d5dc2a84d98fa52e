/*
 * Draws a section's cells as batches of equal colour. It turns each visible cell into a pixel
 * rectangle, collects the rectangles in runs keyed by quantised colour, and then paints run after
 * run. An accelerated renderer fills the rectangles directly; otherwise they are copied from a
 * cached texture of plain colour. The runs and textures are kept between frames for reuse.
 */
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
    // Opacity goes to the nearest multiple of 8, so 130 becomes 128, while 252 and up reach 256
    // and are capped at 255, which draw treats as opaque.
    const std::uint32_t a = std::min<std::uint32_t>(255, (ch(c.a) + 4) & ~7u);
    return (ch(c.r) << 24) | (ch(c.g) << 16) | (ch(c.b) << 8) | a;
}
}  // namespace

const EqualizerRenderer::Strip* EqualizerRenderer::StripFor(SDL_Renderer* r, std::uint32_t rgb,
                                                            int w, int h) const {
    if (stripOwner_ != r) {
        strips_.clear();  // the old renderer's textures went with it
        stripOwner_ = r;
    }
    // A strip serves any request of its colour that fits inside it. Opacity is not part of the
    // match, because draw sets it before copying.
    for (Strip& st : strips_)
        if (st.rgb == rgb && st.w >= w && st.h >= h) return &st;
    Strip* slot = nullptr;
    for (Strip& st : strips_)
        if (st.rgb == rgb) slot = &st;
    if (slot) {
        // There is one strip per colour, so one that is too small is replaced by a larger one.
        SDL_DestroyTexture(slot->tex);
        *slot = {};
    } else {
        slot = &strips_.emplace_back();
    }
    // The minimum size spares a rebuild when cells of a colour grow by a few pixels.
    w = std::max(w, 64);
    h = std::max(h, 32);
    // No alpha channel: SDL blends such a texture with its constant alpha alone.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (!surf) return nullptr;
    // The value is already laid out as this pixel format expects, red in the high byte, so it
    // needs no mapping.
    SDL_FillRect(surf, nullptr, rgb & 0xFFFFFFu);
    slot->tex = SDL_CreateTextureFromSurface(r, surf);
    SDL_FreeSurface(surf);
    if (!slot->tex) return nullptr;
    SDL_SetTextureBlendMode(slot->tex, SDL_BLENDMODE_BLEND);
    slot->rgb = rgb;
    slot->w = w;
    slot->h = h;
    return slot;
}

void EqualizerRenderer::draw(DrawContext& ctx) const {
    const Equalizer* section = gameObject().GetComponent<Equalizer>();
    if (!section || section->Cells().empty()) return;
    // Only the rectangles are cleared; the runs stay for reuse.
    for (Run& r : runs_) r.rects.clear();
    const Affine2& m = ctx.worldToPixel;
    const PixelRect& view = ctx.viewport;
    const Color tint = multiply(Color{1, 1, 1, m_opacity}, material().tint());
    for (const Ref<EqualizerCell>& ref : section->Cells()) {
        const EqualizerCell* cell = ref.get();
        if (!cell || !cell->gameObject().activeInHierarchy()) continue;
        Color c = m_mode == Mode::Glow ? cell->BaseColor() : cell->ShownColor();
        c = multiply(c, tint);
        // Brightness acts on opacity here: with an unlit share of 0.2, a half-lit cell gets 0.2 +
        // 0.8 * 0.5 = 0.6.
        if (m_mode == Mode::Glow)
            c.a *= m_unlitShare + (1 - m_unlitShare) * clamp01(cell->m_lastIllum);
        // Anything that passes this cutoff still has an opacity of at least 8 in its key, so no
        // run is invisible.
        if (c.a < 1.f / 64) continue;
        const Vec2 p = cell->gameObject().position().xy();
        const Vec2 h = cell->m_size * 0.5f;
        const Vec2 a = m.point(p - h), b = m.point(p + h);
        // The transform may flip an axis, so the corners are sorted before they are used as edges.
        const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
        const float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        if (x1 <= view.x0 || x0 >= view.x1 || y1 <= view.y0 || y0 >= view.y1) continue;
        // Both edges are rounded and the size taken from them, so cells sharing an edge meet
        // without a gap: 10.4 to 17.6 gives x 10 and width 8.
        const SDL_Rect rect{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                            static_cast<int>(std::lround(x1) - std::lround(x0)),
                            static_cast<int>(std::lround(y1) - std::lround(y0))};
        if (rect.w <= 0 || rect.h <= 0) continue;
        const std::uint32_t key = Key(c);
        // Runs fill from the front, so the used ones come before the first empty one, and a
        // matching run is found before an empty one is taken.
        auto run = std::find_if(runs_.begin(), runs_.end(),
                                [&](const Run& r) { return r.rgba == key || r.rects.empty(); });
        if (run == runs_.end()) run = runs_.insert(runs_.end(), Run{});
        run->rgba = key;
        run->rects.push_back(rect);
    }
    bool any = false;
    ctx.flushSoft();  // the cells go through the SDL renderer, over what was drawn before
    for (const Run& r : runs_) {
        if (r.rects.empty()) continue;
        any = true;
        const auto a = static_cast<Uint8>(r.rgba & 0xFF);
        const std::uint32_t rgb = r.rgba >> 8;
        if (!ctx.accelerated) {
            int w = 0, h = 0;
            // The strip must cover the largest rectangle of the run, as each copy reads from its
            // top left corner.
            for (const SDL_Rect& q : r.rects) w = std::max(w, q.w), h = std::max(h, q.h);
            if (const Strip* st = StripFor(ctx.sdl, rgb, w, h)) {
                // Runs of the same colour but different opacity share a strip, so its alpha is set
                // for each run.
                SDL_SetTextureAlphaMod(st->tex, a);
                for (const SDL_Rect& q : r.rects) {
                    const SDL_Rect src{0, 0, q.w, q.h};
                    SDL_RenderCopy(ctx.sdl, st->tex, &src, &q);
                }
                // If no strip could be made, control falls through to the plain fill below.
                continue;
            }
        }
        SDL_SetRenderDrawBlendMode(ctx.sdl, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(ctx.sdl, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                               static_cast<Uint8>(rgb), a);
        SDL_RenderFillRects(ctx.sdl, r.rects.data(), static_cast<int>(r.rects.size()));
    }
    // The whole section counts as one item, drawn or culled.
    if (ctx.stats) {
        if (any)
            ++ctx.stats->drawn;
        else
            ++ctx.stats->culled;
    }
}

}  // namespace cc
