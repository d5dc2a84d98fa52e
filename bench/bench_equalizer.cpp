// The backdrop equalizer's cost in one software-rendered frame: the game's wall (three sections
// of 8 x 32 lights, every light on screen drawn) over an empty frame, on the two screen shapes,
// and the frame step of its cells. The wall's own cost is the difference to BM_EmptyFrame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "run/Equalizer.h"
#include "run/EqualizerCell.h"
#include "run/GameManager.h"

using namespace cc;

namespace {

struct WallScene {
    World world{5};
    explicit WallScene(bool wall) {
        world.makeCurrent();
        GameObject& cam = world.CreateObject("Main Camera");
        cam.setTag(Camera::kMainCameraTag);
        cam.setPosition({0, 8, -10});
        cam.AddComponent<Camera>().orthographicSize = 8.888889f;
        world.CreateObject("Managers").AddComponent<GameManager>().AutoRestart = false;
        if (wall) {
            Instantiate(world, *Resources::shared().LoadPrefab("Templates/Dressing/EqualizerWall"));
            world.Step();
            world.Step();
            // A busy wall: every column lit at a different height, some fading, the rest glowing.
            for (const Ref<GameObject>& s : GameManager::InstanceIn(world)->m_equalizers)
                if (auto* eq = s->GetComponent<Equalizer>())
                    for (int c = 0; c < eq->Columns(); ++c)
                        eq->HighlightCell({c, 10 + 5 * c}, 0.05f * static_cast<float>(c), 1, true);
            for (int i = 0; i < 20; ++i) world.Step();
        }
    }
};

void Frame(benchmark::State& state, bool wall) {
    WallScene scene(wall);
    RenderSystem rs;
    HeadlessCanvas canvas(540, static_cast<int>(state.range(0)));
    if (!canvas.ok()) {
        state.SkipWithError(canvas.error().c_str());
        return;
    }
    rs.Render(scene.world, canvas.renderer());
    SDL_RenderFlush(canvas.renderer());
    for (auto _ : state) {
        rs.Render(scene.world, canvas.renderer());
        SDL_RenderFlush(canvas.renderer());
    }
    state.counters["drawn"] = rs.lastFrame().drawn;
}

void BM_EmptyFrame(benchmark::State& state) {
    Frame(state, false);
}
void BM_EqualizerWallFrame(benchmark::State& state) {
    Frame(state, true);
}
BENCHMARK(BM_EmptyFrame)->Arg(960)->Arg(1170)->ArgName("height")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EqualizerWallFrame)
    ->Arg(960)
    ->Arg(1170)
    ->ArgName("height")
    ->Unit(benchmark::kMicrosecond);

// One world step of the wall alone: 768 cells fading, three sections tracking.
void BM_EqualizerStep(benchmark::State& state) {
    WallScene scene(true);
    for (auto _ : state) scene.world.Step();
}
BENCHMARK(BM_EqualizerStep)->Unit(benchmark::kMicrosecond);

}  // namespace
