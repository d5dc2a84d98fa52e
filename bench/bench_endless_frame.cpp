// One frame of endless play: the game scene with the whole chunk cache loaded (every catalogue
// entry's instance made into the depot up front, as after a long session), the built-in player
// taking the ball up through the generated chunks. The player is given a head start of some
// seconds so that chunks, pads and balloons are in the world; then every World::Step is timed,
// whatever the ball is doing (flying, held, between runs). The player's look at the world is not
// timed.
#include <benchmark/benchmark.h>

#include <string>

#include "autoplay/AutoPlayer.h"
#include "platform/PhysicsWorld.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "run/CacheDepot.h"
#include "run/ChallengeSystem.h"

using namespace cc;

namespace {

constexpr int kHeadStartFrames = 1800;  // 30 s of play before timing starts

// Makes every catalogue entry's instance now, into its slot of the depot's chunk list.
void LoadWholeChunkCache(World& w) {
    ChallengeSystem* spawner = ChallengeSystem::InstanceIn(w);
    CacheDepot* depot = CacheDepot::InstanceIn(w);
    if (!spawner || !depot) return;
    for (int i = 0; i < 120 && !spawner->m_cachedAllChallenges; ++i) w.Step();
    const auto& catalogue = spawner->ChallengePrefabNames;
    for (size_t i = 0; i < catalogue.size(); ++i) {
        const CacheDepot::CachedItems* list =
            depot->GetCachedItemList(ChallengeSystem::kChallengeCacheKey);
        if (list && i < list->m_items.size() && list->m_items[i]) continue;
        depot->CacheInstance(
            ChallengeSystem::kChallengeCacheKey,
            std::string(ChallengeSystem::kChallengeFolder) + catalogue[i].m_filename, true,
            static_cast<int>(i));
    }
}

void BM_EndlessFrame(benchmark::State& state) {
    World w(3);
    Resources::shared().LoadScene(w, "Game");
    LoadWholeChunkCache(w);
    AutoPlayer player(w);
    auto feed = [&] {
        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
    };
    for (int i = 0; i < kHeadStartFrames; ++i) {
        feed();
        w.Step();
    }
    for (auto _ : state) {
        state.PauseTiming();
        feed();
        state.ResumeTiming();
        w.Step();
    }
    state.counters["objects"] = static_cast<double>(w.objectCount());
    state.counters["bodies"] = w.physics().bodyCount();
    state.counters["created_in_run"] = static_cast<double>(w.objectsCreatedInRun());
}

}  // namespace

BENCHMARK(BM_EndlessFrame)->Unit(benchmark::kMicrosecond);
