// One engine frame with a busy scene: 2,000 active objects, each with a small component that
// does a little work every Update, 200 of them balls piled in a box of static walls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/Collider2D.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"

using namespace cc;

namespace {

constexpr int kObjects = 2000;
constexpr int kBalls = 200;

class Worker : public Component {
  public:
    bool stir = false;  // shakes its ball sideways so the pile never falls asleep
    void Update() override {
        phase_ += world().time().deltaTime * 3.0f;
        value_ = std::sin(phase_) * 0.5f + value_ * 0.5f;
        if (stir) {
            if (!body_) body_ = gameObject().GetComponent<Rigidbody2D>();
            float side = (world().time().frameCount & 1) ? 1.0f : -1.0f;
            body_->AddForce({side, 0});
        }
    }
    void HashState(StateHasher& h) const override { h.value(value_); }

  private:
    float phase_ = 0, value_ = 0;
    Rigidbody2D* body_ = nullptr;
};

std::unique_ptr<World> buildScene(bool stir, int warmupFrames) {
    auto w = std::make_unique<World>(42);
    int made = 0;
    auto wall = [&](const char* name, Vec2 at, Vec2 size) {
        GameObject& o = w->CreateObject(name);
        o.setPosition(at);
        o.AddComponent<BoxCollider2D>().size = size;
        o.AddComponent<Worker>();
        ++made;
    };
    wall("Floor", {0, -0.5f}, {7, 1});
    wall("Left", {-3.5f, 6}, {1, 14});
    wall("Right", {3.5f, 6}, {1, 14});
    for (int i = 0; i < kBalls; ++i) {
        GameObject& ball = w->CreateObject("Ball " + std::to_string(i));
        ball.setPosition(
            {-2.5f + 0.5f * static_cast<float>(i % 11) + 0.05f * static_cast<float>(i % 3),
             0.3f + 0.52f * static_cast<float>(i / 11)});
        ball.AddComponent<Rigidbody2D>();
        ball.AddComponent<CircleCollider2D>().radius = 0.25f;
        ball.AddComponent<Worker>().stir = stir;
        ++made;
    }
    // The rest: scenery in small trees, as chunks are.
    GameObject* parent = nullptr;
    for (int i = 0; made < kObjects; ++i, ++made) {
        GameObject& o = w->CreateObject("Prop " + std::to_string(i), i % 20 ? parent : nullptr);
        if (i % 20 == 0) parent = &o;
        o.setPosition({static_cast<float>(i % 7), static_cast<float>(i % 13)});
        o.AddComponent<Worker>();
    }
    for (int i = 0; i < warmupFrames; ++i) w->Step();  // let the pile form (and settle)
    return w;
}

void runFrames(benchmark::State& state, bool stir, int warmupFrames) {
    std::unique_ptr<World> w = buildScene(stir, warmupFrames);
    for (auto _ : state) w->Step();
    int awake = 0;
    for (GameObject* o : w->FindWithTag("Untagged"))
        if (auto* rb = o->GetComponent<Rigidbody2D>(); rb && rb->velocity.sqrLength() > 0) ++awake;
    state.counters["objects"] = static_cast<double>(w->objectCount());
    state.counters["moving_bodies"] = awake;
    state.counters["contacts"] = w->physics().touchingContactCount();
}

// Every ball awake and touching its neighbours: the worst case.
void BM_EngineFrame(benchmark::State& state) {
    runFrames(state, true, 240);
}
// The same pile left alone until it has fallen asleep (about 33 s of game time).
void BM_EngineFrameSettled(benchmark::State& state) {
    runFrames(state, false, 2400);
}

}  // namespace

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrameSettled)->Unit(benchmark::kMicrosecond);
