// One frame of endless play: the game scene with the whole chunk cache loaded (every catalogue
// entry's instance made into the depot up front, as after a long session), the built-in player
// taking the ball up through the generated chunks. The player is given a head start (the
// argument, in seconds: 30 s early in a run, 540 s for the tenth minute) so that chunks, pads and
// balloons are in the world; then the World::Step of each of the next 1,800 frames (30 s of
// play) is timed, whatever the ball is doing (flying, held, between runs). BM_EndlessFrame leaves
// the player's look at the world out; BM_EndlessFrameWithPlayer times it too.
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

constexpr int kTimedFrames = 1800;  // 30 s of play timed after the head start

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

void EndlessFrame(benchmark::State& state, bool timePlayer) {
    World w(3);
    Resources::shared().LoadScene(w, "Game");
    LoadWholeChunkCache(w);
    AutoPlayer player(w);
    auto feed = [&] {
        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
    };
    const auto headStart = static_cast<int>(state.range(0) * 60);
    for (int i = 0; i < headStart; ++i) {
        feed();
        w.Step();
    }
    for (auto _ : state) {
        if (!timePlayer) state.PauseTiming();
        feed();
        if (!timePlayer) state.ResumeTiming();
        w.Step();
    }
    state.counters["objects"] = static_cast<double>(w.objectCount());
    state.counters["bodies"] = w.physics().bodyCount();
    state.counters["created_in_run"] = static_cast<double>(w.objectsCreatedInRun());
}

void BM_EndlessFrame(benchmark::State& state) {
    EndlessFrame(state, false);
}
void BM_EndlessFrameWithPlayer(benchmark::State& state) {
    EndlessFrame(state, true);
}

}  // namespace

BENCHMARK(BM_EndlessFrame)
    ->ArgName("after_s")
    ->Arg(30)
    ->Arg(540)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EndlessFrameWithPlayer)
    ->ArgName("after_s")
    ->Arg(30)
    ->Arg(540)
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMicrosecond);
