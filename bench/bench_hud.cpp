// Laying out and drawing the HUD: one software-rendered 540 x 960 frame of the in-run display
// alone (score changing every frame, the multiplier ring, lives, the open coin panel, the tap
// hint and three coins in flight), with the frame's widget updates.
#include <benchmark/benchmark.h>

#include "bench/ProfileWindow.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TextCache.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/UiCanvas.h"
#include "run/CacheDepot.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"
#include "ui/HUD.h"
#include "ui/MenuManager.h"

using namespace cc;

namespace {

struct HudScene {
    World world{5};
    GameManager* gm = nullptr;
    HUD* hud = nullptr;

    HudScene() {
        world.makeCurrent();
        Resources& res = Resources::shared();
        GameObject& managers = world.CreateObject("Managers");
        managers.AddComponent<CacheDepot>();
        auto& pm = managers.AddComponent<ParticleManager>();
        pm.Particles.push_back({TemplateRef(res.LoadPrefab("Menus/FlyingCoin")), 4});
        gm = &managers.AddComponent<GameManager>();
        gm->AutoRestart = false;
        gm->CoinCollectPrefab = TemplateRef(res.LoadPrefab("Menus/FlyingCoin"));
        GameObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<UiCanvas>();
        auto& mm = world.CreateObject("Menu Manager").AddComponent<MenuManager>();
        mm.m_canvas = &canvas;
        mm.Hud = TemplateRef(res.LoadPrefab("Menus/HUD"));
        for (int i = 0; i < 10; ++i) world.Step();  // the coin copies are made
        mm.ShowHud(false);
        hud = mm.GetHud();
        world.Step();
        hud->m_tapObject->SetActive(true);
        for (int i = 0; i < 4; ++i) gm->BarrelCaught(true);
        gm->Coins = 1234;
    }
    int variant = 7;  // what changes each frame: 1 flying coins, 2 the score, 4 the ring
    void frame(int i) {
        if (variant & 2) gm->m_score += 37.5f;
        if (i % 20 == 0 && (variant & 1))  // keeps coins in the air and the panel open
            gm->SpawnCoinFX({static_cast<float>(i % 7) - 3, 2, 0}, 1);
        if (variant & 4) gm->m_timeRemainingForMultiplier = 1 + static_cast<float>(i % 60) / 60;
        world.Step();
    }
};

void BM_HudFrame(benchmark::State& state) {
    HudScene scene;
    HeadlessCanvas canvas(540, 960);  // outlives the render system's textures
    RenderSystem rs;
    for (int i = 0; i < 120; ++i) {  // rasterise the art, fill the text cache
        scene.frame(i);
        rs.Render(scene.world, canvas.renderer());
    }
    scene.variant = static_cast<int>(state.range(0));
    const int svg0 = rs.textures().rasterisations(), poses0 = rs.textures().poseMisses();
    const int runs0 = rs.text().renders();
    int i = 0;
    CC_PROFILE_BEGIN();
    for (auto _ : state) {
        scene.frame(++i);
        rs.Render(scene.world, canvas.renderer());
    }
    CC_PROFILE_END("BM_HudFrame");
    // What was made while drawing (0 once warm: every frame draws from the caches).
    const double frames = static_cast<double>(state.iterations());
    state.counters["svgPerFrame"] = (rs.textures().rasterisations() - svg0) / frames;
    state.counters["posesPerFrame"] = (rs.textures().poseMisses() - poses0) / frames;
    state.counters["textRunsPerFrame"] = (rs.text().renders() - runs0) / frames;
    state.SetLabel(scene.variant ? "score, ring and flying coins changing" : "nothing changing");
}
BENCHMARK(BM_HudFrame)->Arg(7)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
