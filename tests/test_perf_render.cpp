// Drawing a real run on the software renderer: animated art is rasterised at a few sizes, not
// at every size it passes through; and the radial fill,
// which re-decides only the pixels its moving end passed, draws exactly what a fresh fill draws.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"

using namespace cc;

namespace {

// The frame's pixels, row by row.
std::vector<std::uint32_t> pixelsOf(HeadlessCanvas& canvas) {
    SDL_Renderer* r = canvas.renderer();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    std::vector<std::uint32_t> px(static_cast<size_t>(w) * h);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
    return px;
}

}  // namespace

// Animated parts (the pulsing multiplier ring, flying coins, pulsing labels, effects that grow)
// reuse what they made: each sprite is rasterised once per size bucket, never once per size it
// passes through. What play still rasterises (each thing's first appearance) is reported.
TEST(PerfRender, AnimatedArtIsRasterisedAtAFewSizesOnly) {
    World w(3);
    w.makeCurrent();
    Resources::shared().LoadScene(w, "Game");
    AutoPlayer player(w);
    HeadlessCanvas canvas(540, 960);
    ASSERT_TRUE(canvas.ok()) << canvas.error();
    RenderSystem rs;
    int atRunStart = -1;
    for (int i = 0; i < 3000; ++i) {
        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
        w.Step();
        rs.Render(w, canvas.renderer());
        if (atRunStart < 0 && w.runActive()) atRunStart = rs.textures().rasterisations();
    }
    ASSERT_GE(atRunStart, 0) << "no run started";
    const int total = rs.textures().rasterisations();
    std::printf("SVG rasterisations: %d before the run, %d in play\n", atRunStart,
                total - atRunStart);
    RecordProperty("svg_rasterised_in_play", total - atRunStart);
    EXPECT_EQ(total, atRunStart) << "SVGs rasterised in play";
    // Sizes are made in size buckets (quarter octaves, so a part that grows from a dot to a
    // burst costs a handful), never at each exact size drawn. The ring pulses at every catch
    // and its fill moves every frame: a few buckets at most.
    EXPECT_LE(rs.textures().rastersOf("ui_multiplier_ring"), 3);
}

TEST(PerfRender, ARadialFillMovedStepByStepDrawsWhatAFreshOneDraws) {
    auto build = [](World& w) -> UiSprite& {
        GameObject& canvas = w.CreateObject("Canvas");
        canvas.AddComponent<UiCanvas>();
        GameObject& ring = w.CreateObject("Ring", &canvas);
        UiRect& rect = ring.AddComponent<UiRect>();
        rect.sizeDelta = {160, 160};
        UiSprite& s = ring.AddComponent<UiSprite>();
        s.sprite = "ui_coin";
        s.imageType = UiImageType::Filled;
        s.fillMethod = FillMethod::Radial360;
        return s;
    };
    struct Case {
        int origin;
        bool clockwise;
    };
    for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}}) {
        World moved(1), fresh(1);
        UiSprite& a = build(moved);
        UiSprite& b = build(fresh);
        a.fillOrigin = b.fillOrigin = c.origin;
        a.fillClockwise = b.fillClockwise = c.clockwise;
        HeadlessCanvas ca(240, 240), cb(240, 240);
        RenderSystem ra, rb;
        // Up, down, past the start and back, in uneven steps.
        for (float f : {0.05f, 0.3f, 0.31f, 0.9f, 0.999f, 0.4f, 0.01f, 0.75f, 0.5f, 0.62f}) {
            a.fillAmount = f;
            ra.Render(moved, ca.renderer());
            RenderSystem once;
            b.fillAmount = f;
            once.Render(fresh, cb.renderer());
            ASSERT_TRUE(pixelsOf(ca) == pixelsOf(cb))
                << "origin " << c.origin << (c.clockwise ? " clockwise" : " anticlockwise")
                << " at fill " << f;
            once.ReleaseTextures();
        }
    }
}
