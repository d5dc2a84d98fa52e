// Loading authored data: reading and checking the game scene and every endless chunk from disk
// (a fresh cache each time), and making the game scene in a fresh world from the cache.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Resources.h"
#include "platform/World.h"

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

}  // namespace

BENCHMARK(BM_LoadGameData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeGameScene)->Unit(benchmark::kMillisecond);
