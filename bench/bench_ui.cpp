// Laying out and drawing a HUD-sized interface tree in the software renderer at
// 540 x 960: about 40 rectangles (the top row, the mission notice, the level
// progress bar with its ticks, icons, lives), 10 texts (the score changes every
// frame), a radial ring and a few buttons. The interface's cost is the HUD frame less the empty
// frame (the clear); the target is under 0.3 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiGrid.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSprite.h"

using namespace cc;

namespace {

struct Hud {
    World world{3};
    GameObject& canvas = world.CreateObject("Canvas");
    UiLabel* score = nullptr;
    UiSprite* ring = nullptr;
    int rects = 0, texts = 0;

    GameObject& el(const char* name, GameObject& parent, Vec2 anchor, Vec2 size, Vec2 at,
                   Vec2 pivot = {0.5f, 0.5f}) {
        GameObject& o = world.CreateObject(name, &parent);
        UiRect& r = o.AddComponent<UiRect>();
        r.setFixed(anchor, size, at);
        r.pivot = pivot;
        ++rects;
        return o;
    }
    UiSprite& img(GameObject& o, const std::string& sprite, Color c = {}) {
        UiSprite& s = o.AddComponent<UiSprite>();
        s.sprite = sprite;
        s.color = c;
        return s;
    }
    UiLabel& text(GameObject& o, const std::string& t, float size) {
        UiLabel& l = o.AddComponent<UiLabel>();
        l.text = t;
        l.fontSize = size;
        ++texts;
        return l;
    }

    explicit Hud(bool withTree) {
        world.makeCurrent();
        if (!withTree) return;
        canvas.AddComponent<UiCanvas>();
        // The top of the screen: layout only, the game shows through.
        GameObject& bar = el("Bar", canvas, {0.5f, 1}, {540, 120}, {0, 0}, {0.5f, 1});
        img(el("Plate", bar, {0.5f, 1}, {220, 100}, {50, -4}, {0.5f, 1}), "",
            {0.1f, 0.16f, 0.29f, 0.5f});
        GameObject& scoreObj = el("Score", bar, {0.5f, 1}, {210, 64}, {50, -8}, {0.5f, 1});
        score = &text(scoreObj, "0", 54);
        score->outlineWidth = 3;
        text(el("Best", bar, {0.5f, 1}, {210, 36}, {50, -70}, {0.5f, 1}), "BEST 48,210", 26);
        GameObject& ringObj = el("Ring", bar, {0, 0.5f}, {92, 92}, {64, 0});
        ring = &img(ringObj, "ui_multiplier_ring");
        ring->imageType = UiImageType::Filled;
        ring->fillMethod = FillMethod::Radial360;
        ring->fillAmount = 0.65f;
        text(el("Multiplier", ringObj, {0.5f, 0.5f}, {80, 50}, {}), "x3", 34).shadowColor = {
            0, 0, 0, 0.6f};
        GameObject& coins = el("Coins", bar, {0, 0.5f}, {110, 44}, {120, 20}, {0, 0.5f});
        img(el("Icon", coins, {0, 0.5f}, {40, 40}, {}, {0, 0.5f}), "ui_coin");
        text(el("Count", coins, {1, 0.5f}, {66, 44}, {}, {1, 0.5f}), "1,250", 30);
        GameObject& lives = el("Lives", bar, {0, 0.5f}, {116, 36}, {120, -24}, {0, 0.5f});
        UiGrid& grid = lives.AddComponent<UiGrid>();
        grid.cellSize = {36, 36};
        grid.spacing = {4, 0};
        for (int i = 0; i < 3; ++i) img(el("Life", lives, {0, 1}, {36, 36}, {}), "ui_life");
        text(el("Extra", lives, {1, 0.5f}, {40, 36}, {}, {1, 0.5f}), "+2", 24);
        GameObject& pause = el("Pause", bar, {1, 0.5f}, {84, 84}, {-14, 0}, {1, 0.5f});
        img(pause, "ui_pause");
        pause.AddComponent<UiButton>();
        // The mission notice: a panel with an icon, two texts and a reward chip.
        GameObject& mission = el("Mission", canvas, {0.5f, 1}, {500, 90}, {0, -130}, {0.5f, 1});
        img(mission, "", {1, 1, 1, 0.85f});
        img(el("Icon", mission, {0, 0.5f}, {64, 64}, {16, 0}, {0, 0.5f}), "ui_coin");
        text(el("Title", mission, {0.5f, 0.5f}, {300, 40}, {0, 14}), "Collect 50 coins", 26)
            .color = {0.2f, 0.2f, 0.3f, 1};
        text(el("Progress", mission, {0.5f, 0.5f}, {300, 30}, {0, -20}), "12 / 50", 22).color = {
            0.4f, 0.4f, 0.5f, 1};
        GameObject& chip = el("Reward", mission, {1, 0.5f}, {90, 44}, {-14, 0}, {1, 0.5f});
        img(chip, "", {0.95f, 0.75f, 0.2f, 1});
        text(el("Amount", chip, {0.5f, 0.5f}, {80, 40}, {}), "250", 26);
        // A level progress bar with ticks.
        GameObject& progress = el("Progress", canvas, {0.5f, 1}, {440, 18}, {0, -236}, {0.5f, 1});
        img(progress, "", {0, 0, 0, 0.35f});
        UiSprite& fill =
            img(el("Fill", progress, {0.5f, 0.5f}, {440, 18}, {}), "", {0.37f, 0.75f, 0.37f, 1});
        fill.imageType = UiImageType::Filled;
        fill.fillAmount = 0.4f;
        for (int i = 1; i < 8; ++i)
            img(el("Tick", progress, {i / 8.f, 0.5f}, {2, 18}, {}), "", {1, 1, 1, 0.5f});
        // The tap hint, the head-start button and its label, the bottom strip of buttons.
        img(el("Hint", canvas, {0.5f, 0}, {120, 120}, {0, 240}, {0.5f, 0}), "ui_tap_hand");
        img(el("Ripple", canvas, {0.5f, 0}, {140, 70}, {0, 210}, {0.5f, 0}), "ui_tap_ripple");
        GameObject& head = el("HeadStart", canvas, {1, 1}, {150, 60}, {-10, -260}, {1, 1});
        img(head, "", {0.2f, 0.55f, 0.9f, 1});
        head.AddComponent<UiButton>();
        text(el("Label", head, {0.5f, 0.5f}, {140, 50}, {}), "BOOST x2", 26);
        text(el("Level", canvas, {0.5f, 1}, {200, 30}, {0, -262}, {0.5f, 1}), "LEVEL 12", 22);
        world.Step();
    }
};

void frames(benchmark::State& state, bool withTree) {
    Hud hud(withTree);
    RenderSystem render;
    HeadlessCanvas canvas(540, 960);
    render.Render(hud.world, canvas.renderer());  // warm the caches
    int n = 0;
    for (auto _ : state) {
        if (hud.score) hud.score->text = formatGrouped(1000 + 7 * (n % 400));
        if (hud.ring) hud.ring->fillAmount = 0.3f + 0.001f * static_cast<float>(n % 500);
        ++n;
        render.Render(hud.world, canvas.renderer());
        (void)canvas.pixel(0, 0);  // waits for the drawing to finish
    }
    state.counters["rects"] = hud.rects;
    state.counters["texts"] = hud.texts;
}

void BM_UiHudFrame(benchmark::State& state) {
    frames(state, true);
}
BENCHMARK(BM_UiHudFrame)->Unit(benchmark::kMicrosecond);

void BM_UiEmptyFrame(benchmark::State& state) {
    frames(state, false);
}
BENCHMARK(BM_UiEmptyFrame)->Unit(benchmark::kMicrosecond);

// Layout alone: every pointer press hit-tests the whole tree.
void BM_UiHitTest(benchmark::State& state) {
    Hud hud(true);
    UiContext& ui = UiContext::of(hud.world);
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(ui.hitTest({static_cast<float>(n++ % 540), 500}));
}
BENCHMARK(BM_UiHitTest)->Unit(benchmark::kMicrosecond);

}  // namespace
