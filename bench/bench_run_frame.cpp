// One frame of a run over the test stage with the ball in flight: the game scene, the stage
// built on the start chunk, the built-in player taking the ball from barrel to barrel. Only the
// World::Step of frames that start and end with the ball flying are timed; the player's look at
// the world and the frames in a barrel or between runs are not.
#include <benchmark/benchmark.h>

#include "autoplay/AutoPlayer.h"
#include "gameplay/CharacterBall.h"
#include "platform/PhysicsWorld.h"
#include "platform/Resources.h"
#include "platform/World.h"

using namespace cc;

namespace {

bool inFlight(const World& w) {
    const CharacterBall* ball = CharacterBall::InstanceIn(w);
    return ball && !ball->IntroSequenceActive() && !ball->CaughtBarrel() && !ball->IsDead() &&
           !ball->IsFinished();
}

void BM_RunFrameInFlight(benchmark::State& state) {
    World w(1);
    Resources::shared().LoadScene(w, "Game");
    AutoPlayer player(w);
    auto step = [&] {
        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
        w.Step();
    };
    std::int64_t flying = 0;
    for (auto _ : state) {
        state.PauseTiming();
        while (!inFlight(w)) step();
        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
        state.ResumeTiming();
        w.Step();
        ++flying;
    }
    state.counters["objects"] = static_cast<double>(w.objectCount());
    state.counters["bodies"] = w.physics().bodyCount();
    state.counters["flying_frames"] = static_cast<double>(flying);
}

}  // namespace

BENCHMARK(BM_RunFrameInFlight)->Unit(benchmark::kMicrosecond);
