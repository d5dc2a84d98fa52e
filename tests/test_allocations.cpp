// What the world step allocates once play is steady. A counting hook replaces the global
// allocation functions of this test binary (it only counts while a test asks it to, on the
// asking thread). The engine's own frame work (hooks, look-ups, singletons, animation tracks and
// events, switching objects on and off, moving colliders, contact delivery) allocates nothing,
// and neither does endless play on the real game scene (the whole chunk cache made up front, so
// that no chunk's first instance is built while counting), chunk placements included.
#include <gtest/gtest.h>

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "autoplay/AutoPlayer.h"
#include "core/MonoSingleton.h"
#include "platform/Collider2D.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "platform/anim/AnimationEvent.h"
#include "platform/anim/Animator.h"
#include "run/CacheDepot.h"
#include "run/ChallengeSystem.h"
#include "run/RunStats.h"

namespace {
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
// CC_ALLOC_BACKTRACE=N prints the call stacks of the first N counted allocations to stderr
// (addresses: `addr2line -f -C -e build/cc_tests` turns them into places).
thread_local long t_backtracesLeft = -1;

void printBacktrace(std::size_t n) {
    t_counting = false;
    void* frames[32];
    const int depth = backtrace(frames, 32);
    char line[64];
    const int len = std::snprintf(line, sizeof line, "-- allocation of %zu bytes\n", n);
    if (len > 0) (void)!write(2, line, static_cast<size_t>(len));
    backtrace_symbols_fd(frames, depth, 2);
    t_counting = true;
}

void* allocate(std::size_t n) {
    if (t_counting) {
        ++t_allocations;
        if (t_backtracesLeft > 0) {
            --t_backtracesLeft;
            printBacktrace(n);
        }
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace cc;

namespace {

// Counts the allocations made by `f` on this thread.
template <class F>
long allocationsOf(F&& f) {
    if (t_backtracesLeft < 0) {
        const char* env = std::getenv("CC_ALLOC_BACKTRACE");
        t_backtracesLeft = env ? (*env ? std::atol(env) : 1) : 0;
        if (t_backtracesLeft > 0) {
            void* warm[1];
            backtrace(warm, 1);  // loads the unwinder before anything is counted
        }
    }
    t_allocations = 0;
    t_counting = true;
    f();
    t_counting = false;
    return t_allocations;
}

// Makes every catalogue entry's instance now (as after a long session).
void LoadWholeChunkCache(World& w) {
    ChallengeSystem* spawner = ChallengeSystem::InstanceIn(w);
    CacheDepot* depot = CacheDepot::InstanceIn(w);
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(depot, nullptr);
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

}  // namespace

TEST(Allocations, TheHookCountsWhatItIsAskedTo) {
    EXPECT_EQ(allocationsOf([] { delete new int(3); }), 1);
    EXPECT_EQ(allocationsOf([] { std::string s(100, 'x'); }), 1);
    EXPECT_EQ(allocationsOf([] {}), 0);
}

namespace {

// Busy every frame: all three hooks, look-ups and a singleton.
class AllocBusy : public MonoSingleton<AllocBusy> {
  public:
    float level = 0;
    Color tint{};
    int events = 0, stays = 0, updates = 0;
    static void Fields(FieldList<AllocBusy>& f) {
        f.add("level", &AllocBusy::level).add("tint", &AllocBusy::tint);
    }
    void FixedUpdate() override { ++updates; }
    void Update() override {
        if (Instance() == this && gameObject().GetComponent<Animator>()) ++updates;
    }
    void LateUpdate() override { gameObject().translate({0, 0.001f, 0}); }
};
CC_COMPONENT(AllocBusy)

class AllocListener : public Component, public AnimationEventReceiver {
  public:
    int events = 0, stays = 0;
    void OnAnimationEvent(const AnimationEvent&) override { ++events; }
    void OnTriggerStay2D(Collider2D&) override { ++stays; }
};

}  // namespace

TEST(Allocations, TheEnginesFrameWorkAllocatesNothingOnceWarm) {
    World w;
    GameObject& actor = w.CreateObject("Actor");
    AllocBusy& busy = actor.AddComponent<AllocBusy>();
    AllocListener& listener = actor.AddComponent<AllocListener>();
    GameObject& blink = w.CreateObject("Blink", &actor);
    blink.AddComponent<AllocBusy>();
    PlainLoadContext ctx;
    auto controller = AnimatorController::parse(nlohmann::json::parse(R"({"states": [
        {"name": "Loop", "clip": {"length": 0.5, "wrap": "Loop",
            "channels": [
                {"path": "", "component": "AllocBusy", "field": "level", "curve": [[0, 0], [0.5, 1]]},
                {"path": "", "component": "AllocBusy", "field": "tint.g", "curve": [[0, 0], [0.5, 1]]},
                {"path": "Blink", "property": "position.x", "curve": [[0, 0], [0.5, 2]]},
                {"path": "Blink", "property": "active", "curve": [[0, 1], [0.25, 0]]}],
            "events": [{"time": 0.1, "function": "Tick"}]}}]})"),
                                                ctx);
    actor.AddComponent<Animator>().setController(controller);
    // A ball held inside a trigger zone that moves every frame: stays, and a moving static body.
    GameObject& zone = w.CreateObject("Zone");
    zone.AddComponent<BoxCollider2D>().isTrigger = true;
    zone.GetComponent<BoxCollider2D>()->size = {4, 4};
    zone.AddComponent<AllocBusy>();
    GameObject& ball = w.CreateObject("Ball", &actor);
    auto& rb = ball.AddComponent<Rigidbody2D>();
    rb.gravityScale = 0;
    ball.AddComponent<CircleCollider2D>().radius = 0.25f;
    zone.AddComponent<AllocListener>();
    for (int i = 0; i < 120; ++i) w.Step();

    const int eventsBefore = listener.events;
    const int staysBefore = zone.GetComponent<AllocListener>()->stays;
    EXPECT_EQ(allocationsOf([&] {
                  for (int i = 0; i < 600; ++i) w.Step();
              }),
              0);
    EXPECT_EQ(listener.events - eventsBefore, 600 / 30);
    EXPECT_EQ(zone.GetComponent<AllocListener>()->stays - staysBefore, 600);
    EXPECT_GT(busy.updates, 1000);
    EXPECT_NEAR(zone.position().y, 0.001f * 720, 1e-3f);
}

TEST(Allocations, SteadyEndlessPlayInTheWorldStep) {
    World w(3);
    w.makeCurrent();
    Resources::shared().LoadScene(w, "Game");
    LoadWholeChunkCache(w);
    AutoPlayer player(w);
    auto feed = [&] {
        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
    };
    for (int i = 0; i < 1800; ++i) {
        feed();
        w.Step();
    }
    long total = 0, placements = 0;
    std::string allocatingFrames;  // "frame: count" of each frame that allocated
    const auto placed = [&] {
        return w.counters().get(RunStats::kChunksPlaced) +
               w.counters().get(RunStats::kBalloonsPlaced);
    };
    for (int i = 0; i < 600; ++i) {
        feed();
        const auto placedBefore = placed();
        const long n = allocationsOf([&] { w.Step(); });
        placements += placed() - placedBefore;
        total += n;
        if (n)
            allocatingFrames += " " + std::to_string(i) + (placed() != placedBefore ? "*" : "") +
                                ": " + std::to_string(n);
    }
    // Chunk and balloon placements, catches, particle bursts, animator state entries, routines
    // and contacts all run on storage made when the objects were made.
    RecordProperty("allocations", static_cast<int>(total));
    EXPECT_GT(placements, 2) << "the measured frames should place chunks";
#ifdef CC_SANITIZE_BUILD
    // Sanitizer builds give every routine frame to the heap (to see each use after free).
    if (total > 0) GTEST_SKIP() << "routine frames are not pooled here:" << allocatingFrames;
#endif
    EXPECT_EQ(total, 0) << "frames that allocated (* placed a chunk or balloon):"
                        << allocatingFrames
                        << "\n(CC_ALLOC_BACKTRACE=N prints the call stacks of the first N)";
}
