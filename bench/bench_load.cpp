// Loading authored data: reading and checking the game scene and every endless chunk from disk
// (a fresh cache each time), making the game scene in a fresh world from the cache, and
// rasterising the whole art list once, as the first frame drawn does (at 540 x 960 and at twice
// that density).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/ArtManifest.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextureCache.h"

using namespace cc;

namespace {

void BM_LoadGameData(benchmark::State& state) {
    const std::filesystem::path root = Resources::shared().root();
    size_t objects = 0;
    for (auto _ : state) {
        Resources res(root);
        objects = res.LoadSceneData("Game")->objectCount();
        for (const auto& e : std::filesystem::directory_iterator(root / "LevelChallenges"))
            if (e.path().extension() == ".json")
                objects +=
                    res.LoadPrefab("LevelChallenges/" + e.path().stem().string())->objectCount();
    }
    state.counters["objects"] = static_cast<double>(objects);
}

void BM_MakeGameScene(benchmark::State& state) {
    Resources::shared().LoadSceneData("Game");
    for (auto _ : state) {
        auto w = std::make_unique<World>(3);
        Resources::shared().LoadScene(*w, "Game");
        benchmark::DoNotOptimize(w->objectCount());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

void BM_PrepareArt(benchmark::State& state) {
    const ArtManifest art = ArtManifest::load(RenderSystem::defaultArtDir());
    const float scale = static_cast<float>(state.range(0));
    int made = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        TextureCache cache(art);
        made = cache.prepare(54 * scale, scale);  // 10 units across 540 points
        bytes = cache.rasterBytes();
    }
    state.counters["svgs"] = made;
    state.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
}

}  // namespace

BENCHMARK(BM_PrepareArt)->Arg(1)->Arg(2)->ArgName("density")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGameData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeGameScene)->Unit(benchmark::kMillisecond);
