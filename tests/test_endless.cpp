// Endless generation: the chunk component (respawn, parent look-up, recycling) and the chunk
// spawner (caching, the weighted draw with groups and unlock scores, the fallback to entry 0,
// mirroring, rate offsets, pads, spawn heights, the run restart and the world's snap-back).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/Collectible.h"
#include "gameplay/MovementModifier.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/Prefab.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "run/BackgroundSystem.h"
#include "run/CacheDepot.h"
#include "run/Challenge.h"
#include "run/ChallengeSystem.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"

using namespace cc;

namespace {

constexpr float kHalfView = 8.888889f;  // half the main camera's default view height
using Info = ChallengeSystem::ChallengeInfo;

void expectVec(Vec3 got, Vec3 want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

// Points the shared resources (where the spawner loads "LevelChallenges/...") at the endless
// test data for one test.
struct SharedRootGuard {
    std::filesystem::path old = Resources::shared().root();
    SharedRootGuard() { Resources::shared().setRoot(std::string(CC_TEST_DATA_DIR) + "/endless"); }
    ~SharedRootGuard() { Resources::shared().setRoot(old); }
};

std::shared_ptr<const Prefab> load(const std::string& path) {
    return Resources::shared().LoadPrefab(path);
}

// An endless scene built piece by piece: the run manager with its 10-high start chunk, the
// depot, the spawner with a catalogue, and on demand a ball, a camera and a camera follower.
struct Endless {
    SharedRootGuard root;
    std::unique_ptr<World> world;
    World& w;
    GameManager* gm = nullptr;
    CacheDepot* depot = nullptr;
    ChallengeSystem* spawner = nullptr;

    explicit Endless(std::uint64_t seed = 1) : world(std::make_unique<World>(seed)), w(*world) {
        w.makeCurrent();
    }

    GameManager& addGameManager() {
        gm = Instantiate(w, *load("Managers")).GetComponent<GameManager>();
        return *gm;
    }
    CacheDepot& addDepot() {
        depot = &w.CreateObject("CacheDepot").AddComponent<CacheDepot>();
        return *depot;
    }
    ChallengeSystem& addSpawner(std::vector<Info> catalogue, bool withPad = true) {
        spawner = &w.CreateObject("ChallengeSystem").AddComponent<ChallengeSystem>();
        spawner->ChallengePrefabNames = std::move(catalogue);
        if (withPad) spawner->PadBetweenChallengesObj = load("Pad");
        return *spawner;
    }
    // Run manager, depot and spawner, stepped once so that the caches are ready.
    ChallengeSystem& ready(std::vector<Info> catalogue, bool withPad = true) {
        addGameManager();
        addDepot();
        addSpawner(std::move(catalogue), withPad);
        w.Step();
        EXPECT_TRUE(spawner->m_cachedAllChallenges);
        return *spawner;
    }
    CharacterBall& addBall(Vec3 at = {0, 1, 1}) {
        GameObject& o = Instantiate(w, *load("Ball"), at, 0.f);
        return *o.GetComponent<CharacterBall>();
    }
    GameObject& addCamera(float y) {
        GameObject& cam = w.CreateObject("Main Camera");
        cam.setTag(Camera::kMainCameraTag);
        cam.setPosition({0, y, -10});
        cam.AddComponent<Camera>();
        return cam;
    }
    FollowBall& addFollower() { return w.CreateObject("Rig").AddComponent<FollowBall>(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) w.Step();
    }

    CacheDepot::CachedItems& chunks() { return *depot->GetCachedItemList("Challenge"); }
    CacheDepot::CachedItems& pads() { return *depot->GetCachedItemList("ChallengePad"); }
    GameObject* slot(int i) { return chunks().m_items.at(static_cast<size_t>(i)).get(); }
    int activePads() {
        int n = 0;
        for (GameObject* p : pads().Instances()) n += p->activeSelf() ? 1 : 0;
        return n;
    }
    std::vector<int> weights() const {
        std::vector<int> out;
        for (const auto& p : spawner->m_challengeChances) out.push_back(p.GetChance());
        return out;
    }
};

Info entry(const std::string& file, int group = -1, int unlock = 0) {
    Info i;
    i.m_filename = file;
    i.m_challengeID = group;
    i.m_unlockHeight = unlock;
    return i;
}

// A seed whose first draw value in 0..sum-1 satisfies `want`.
std::uint64_t seedWhere(int sum, bool (*want)(int)) {
    for (std::uint64_t seed = 1;; ++seed)
        if (Random probe(seed); want(probe.range(0, sum))) return seed;
}

}  // namespace

// ------------------------------------------------------------------------------ Challenge

TEST(Challenge, FieldsInDeclarationOrderWithTheirDefaults) {
    const TypeInfo* type = TypeRegistry::instance().find("Challenge");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo& f : type->fields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"m_height", "m_spawnHeightOffset", "m_crowd",
                                               "m_dtAdjust"}));
    Challenge c;
    EXPECT_EQ(c.m_height, 0.f);
    EXPECT_EQ(c.m_spawnHeightOffset, 0.f);
    EXPECT_TRUE(c.m_crowd.empty());
    EXPECT_EQ(c.m_dtAdjust, 0.f);
}

TEST(Challenge, OnSpawnSwitchesOnAndRespawnsEveryBarrelMoverPickupAndNestedChunk) {
    Endless s;
    GameObject& chunk = Instantiate(s.w, *load("LevelChallenges/A"), {0, 20, 0}, 0.f);
    s.steps(2);
    Challenge& c = *chunk.GetComponent<Challenge>();
    ASSERT_EQ(c.m_crowd.size(), 1u);  // the authored figure
    EXPECT_EQ(c.m_crowd[0].get(), chunk.find("Fan"));

    GameObject& barrelObj = *chunk.find("Barrel");
    GameObject& moverObj = *chunk.find("Mover");
    GameObject& nested = *chunk.find("Nested");
    GameObject& deep = *chunk.find("Nested/Deep");
    GameObject& deepBarrel = *chunk.find("Nested/Deep/Deep barrel");
    Barrel& barrel = *barrelObj.GetComponent<Barrel>();
    MovementModifier& mover = *moverObj.GetComponent<MovementModifier>();
    ASSERT_FALSE(barrelObj.activeSelf());  // authored switched off
    ASSERT_FALSE(deep.activeSelf());
    ASSERT_FALSE(deepBarrel.activeSelf());

    // Used content: the mover half-way along, the nested chunk switched off.
    mover.m_timer = 0.5f;
    moverObj.setLocalPosition({2, 6, 0});
    GameObject& coinObj = *chunk.find("Coin");
    Collectible& coin = *coinObj.GetComponent<Collectible>();
    coin.Collect();  // still switched on: only the respawn makes it collectable again
    ASSERT_TRUE(coin.IsCollected());
    nested.SetActive(false);
    // The spawner's rate offset for this use.
    c.m_dtAdjust = -0.25f;
    c.OnSpawn();

    for (GameObject* o : {&barrelObj, &moverObj, &coinObj, &nested, &deep, &deepBarrel})
        EXPECT_TRUE(o->activeSelf()) << o->path();
    EXPECT_FLOAT_EQ(barrel.m_dtAdjust, -0.25f);  // taken from the chunk on respawn
    EXPECT_FALSE(coin.IsCollected());
    expectVec(moverObj.localPosition(), {1, 6, 0});
    EXPECT_EQ(mover.m_timer, mover.StartTime);
    EXPECT_FLOAT_EQ(mover.m_dtAdjust, -0.25f);
    expectVec(mover.m_startPosition, {1, 26, 0});

    // The nearest chunk above an object, the object itself excluded.
    EXPECT_EQ(Challenge::GetChallengeParent(deepBarrel), deep.GetComponent<Challenge>());
    EXPECT_EQ(Challenge::GetChallengeParent(deep), nested.GetComponent<Challenge>());
    EXPECT_EQ(Challenge::GetChallengeParent(nested), &c);
    EXPECT_EQ(Challenge::GetChallengeParent(chunk), nullptr);
}

TEST(Challenge, SwitchesItselfOffOnceTheCameraCannotSinkToItsTop) {
    // Root at 12, 10 high: top at 22. Lowest possible view = highest point - 10 (fall
    // distance) - half the view height.
    struct Case {
        float highest;
        float depotY;  // the chunk's parent height (a snap-back lowers it)
        bool off;
    };
    const Case cases[] = {
        {40.8f, 0, false},                // lowest 21.91: the top can still be seen
        {40.9f, 0, true},                 // lowest 22.01
        {22 + 10 + kHalfView, 0, false},  // exactly at the top: kept
        {-59.2f, -100, false},            // the same chunk 100 lower, camera 100 lower
        {-59.0f, -100, true},
    };
    for (const Case& c : cases) {
        Endless s;
        FollowBall& follow = s.addFollower();
        s.steps(1);  // the follower's reset
        follow.m_highestPoint = c.highest;
        GameObject& parent = s.w.CreateObject("Depot");
        parent.setPosition({0, c.depotY, 0});
        GameObject& chunk = s.w.CreateObject("Chunk", &parent);
        chunk.setLocalPosition({0, 12, 0});
        chunk.AddComponent<Challenge>().m_height = 10;
        s.steps(1);
        EXPECT_EQ(!chunk.activeSelf(), c.off) << c.highest << " depot " << c.depotY;
    }
}

TEST(Challenge, ANestedChunkReachingHigherKeepsItsParentOn) {
    // A start chunk 8 high with a 64-high stage built on top of it, inside it.
    Endless s;
    FollowBall& follow = s.addFollower();
    s.steps(1);
    GameObject& start = s.w.CreateObject("Start");
    start.AddComponent<Challenge>().m_height = 8;
    GameObject& stage = s.w.CreateObject("Stage", &start);
    stage.setLocalPosition({0, 8, 0});
    stage.AddComponent<Challenge>().m_height = 64;
    const float margin = 10 + kHalfView;  // highest point - lowest possible view
    follow.m_highestPoint = 30 + margin;  // the start chunk's own top is out of reach
    s.steps(1);
    EXPECT_TRUE(start.activeSelf());
    EXPECT_TRUE(stage.activeSelf());
    follow.m_highestPoint = 72.5f + margin;  // the stage's top too
    s.steps(1);
    EXPECT_FALSE(start.activeSelf());
    EXPECT_FALSE(stage.activeInHierarchy());
}

TEST(Challenge, StaysOnWithoutACameraFollower) {
    Endless s;
    GameObject& chunk = s.w.CreateObject("Chunk");
    chunk.setPosition({0, -500, 0});
    chunk.AddComponent<Challenge>().m_height = 1;
    s.steps(3);
    EXPECT_TRUE(chunk.activeSelf());
}

// ------------------------------------------------------------------------------ caching

TEST(ChallengeSystem, FieldsInDeclarationOrderWithTheirDefaults) {
    const TypeInfo* type = TypeRegistry::instance().find("ChallengeSystem");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo& f : type->fields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ChallengeCacheDistance", "PadBetweenChallengesObj",
                                               "ChallengePrefabNames", "m_challengeChances",
                                               "cachedPos", "m_lastChallengeID", "m_dtRange",
                                               "m_dtIncrement", "m_dtBase", "m_dtAdjust",
                                               "m_cachedAllChallenges", "loadingPercentage"}));
    ChallengeSystem c;
    EXPECT_EQ(c.ChallengeCacheDistance, -20.f);
    EXPECT_FALSE(c.PadBetweenChallengesObj);
    EXPECT_EQ(c.m_lastChallengeID, -1);
    EXPECT_FLOAT_EQ(c.m_dtRange.x, -0.3f);
    EXPECT_FLOAT_EQ(c.m_dtRange.y, 0.3f);
    EXPECT_FLOAT_EQ(c.m_dtIncrement, 0.01f);
    EXPECT_FALSE(c.m_cachedAllChallenges);
    EXPECT_EQ(c.loadingPercentage, 0.f);
    const Info i;
    EXPECT_EQ(i.m_unlockHeight, 0);
    EXPECT_EQ(i.m_challengeID, -1);
    EXPECT_EQ(i.m_filename, "");
}

TEST(ChallengeSystem, CachingWaitsForTheDepotThenMakesTenPadsAndOneEmptySlotPerEntry) {
    Endless s;
    ChallengeSystem& sys = s.addSpawner({entry("A"), entry("B"), entry("Short")});
    s.steps(3);
    EXPECT_FALSE(sys.m_cachedAllChallenges);
    EXPECT_EQ(sys.loadingPercentage, 0.f);
    // One default weight record per entry, made when first active.
    ASSERT_EQ(sys.m_challengeChances.size(), 3u);
    for (const auto& p : sys.m_challengeChances) EXPECT_EQ(p, Utils::ProbabilityRegrowth{});
    EXPECT_TRUE(sys.gameObject().root().keepAlive());

    // The run reset switches the spawner off and on while it waits: it keeps waiting.
    sys.gameObject().SetActive(false);
    sys.gameObject().SetActive(true);
    s.addDepot();
    s.steps(1);
    EXPECT_TRUE(sys.m_cachedAllChallenges);
    EXPECT_EQ(sys.loadingPercentage, 1.f);
    ASSERT_NE(s.depot->GetCachedItemList("Challenge"), nullptr);
    EXPECT_EQ(s.chunks().m_items.size(), 3u);
    EXPECT_TRUE(s.chunks().Instances().empty());  // chunks are loaded when first drawn
    ASSERT_EQ(s.pads().Instances().size(), 10u);
    EXPECT_EQ(s.activePads(), 0);
    EXPECT_EQ(s.pads().m_items[0]->name(), "Pad");

    // Later enables only switch the instances off; nothing is made again.
    sys.AddPad({0, 0, 0});
    sys.gameObject().SetActive(false);
    sys.gameObject().SetActive(true);
    s.steps(1);
    EXPECT_EQ(s.pads().Instances().size(), 10u);
    EXPECT_EQ(s.activePads(), 0);
    EXPECT_EQ(s.chunks().m_items.size(), 3u);
}

TEST(ChallengeSystem, WithoutAPadTemplateNoPadListIsMade) {
    Endless s;
    s.addDepot();
    ChallengeSystem& sys = s.addSpawner({entry("A")}, false);
    s.steps(1);
    EXPECT_TRUE(sys.m_cachedAllChallenges);
    EXPECT_EQ(s.depot->GetCachedItemList("ChallengePad"), nullptr);
    expectVec(sys.AddPad({0, 3, 0}), {0, 3, 0});
}

TEST(ChallengeSystem, ALaterDuplicateDestroysItself) {
    Endless s;
    s.addDepot();
    ChallengeSystem& first = s.addSpawner({entry("A")});
    s.steps(1);
    GameObject& dup = s.w.CreateObject("Second spawner");
    Ref<ChallengeSystem> second = &dup.AddComponent<ChallengeSystem>();
    s.steps(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(ChallengeSystem::Instance(), &first);
}

TEST(ChallengeSystem, AuthoredSpawnerAndTheRunRestart) {
    Endless s;
    GameManager& gm = s.addGameManager();
    s.addDepot();
    GameObject& obj = Instantiate(s.w, *load("Spawner"));
    ChallengeSystem& sys = *obj.GetComponent<ChallengeSystem>();
    s.spawner = &sys;
    EXPECT_EQ(sys.ChallengeCacheDistance, -15.f);
    ASSERT_EQ(sys.ChallengePrefabNames.size(), 3u);
    EXPECT_EQ(sys.ChallengePrefabNames[1].m_filename, "B");
    EXPECT_EQ(sys.ChallengePrefabNames[1].m_challengeID, 3);
    EXPECT_EQ(sys.ChallengePrefabNames[2].m_unlockHeight, 500);
    // The enable step: the spawn point on top of the start chunk, the rate offsets restarted.
    expectVec(sys.cachedPos, {0, 10, 0});
    EXPECT_FLOAT_EQ(sys.m_dtBase, -0.1f);
    EXPECT_FLOAT_EQ(sys.m_dtAdjust, 0.05f);
    s.steps(1);
    ASSERT_TRUE(sys.m_cachedAllChallenges);
    EXPECT_EQ(s.pads().Instances().size(), 10u);

    // A has no weight left and Short is locked: B (group 3) is drawn.
    sys.m_challengeChances[0].Use();
    sys.AddBackground();  // pad at 10, B at 12
    EXPECT_EQ(sys.m_lastChallengeID, 3);
    ASSERT_NE(s.slot(1), nullptr);
    expectVec(s.slot(1)->localPosition(), {0, 12, 0});
    EXPECT_NEAR(s.slot(1)->GetComponent<Challenge>()->m_dtAdjust, -0.05f, 1e-6f);
    const std::vector<int> weightsBefore = s.weights();
    EXPECT_EQ(s.activePads(), 1);

    // The run reset: the start chunk off, the spawner's object off and on, enabled.
    gm.m_startChallenge->gameObject().SetActive(false);
    obj.SetActive(false);
    obj.SetActive(true);
    sys.setEnabled(true);
    expectVec(sys.cachedPos, {0, 10, 0});
    EXPECT_EQ(sys.m_lastChallengeID, -1);
    EXPECT_FLOAT_EQ(sys.m_dtBase, -0.1f);
    EXPECT_FLOAT_EQ(sys.m_dtAdjust, 0.05f);
    EXPECT_TRUE(gm.m_startChallenge->gameObject().activeSelf());
    EXPECT_EQ(s.activePads(), 0);
    EXPECT_TRUE(s.chunks().FreeInstances().size() == s.chunks().Instances().size());
    EXPECT_EQ(s.weights(), weightsBefore);  // weights live for the program
}

// ------------------------------------------------------------------------------ the draw

TEST(ChallengeDraw, TwoNeutralChunksSplitTheDrawValueAtTheirWeights) {
    // Weights 100 and 100: r in 0..100 picks A (the boundary goes to the earlier entry),
    // 101..199 picks B.
    int seenA = 0, seenB = 0;
    for (std::uint64_t seed = 1; seed <= 30; ++seed) {
        Endless s(seed);
        ChallengeSystem& sys = s.ready({entry("A"), entry("B")});
        Random copy = s.w.random();
        const int r = copy.range(0, 200);
        const int want = r <= 100 ? 0 : 1;
        EXPECT_EQ(sys.NextChallengeIndex(), want) << "r " << r;
        (want == 0 ? seenA : seenB)++;
    }
    EXPECT_GT(seenA, 0);
    EXPECT_GT(seenB, 0);
}

TEST(ChallengeDraw, AThenBThenTheWeightsRegrowBy10) {
    Endless s;
    ChallengeSystem& sys = s.ready({entry("A"), entry("B")});
    s.w.random().reseed(seedWhere(200, [](int r) { return r <= 100; }));
    EXPECT_EQ(sys.NextChallengeIndex(), 0);
    EXPECT_EQ(s.weights(), (std::vector<int>{0, 100}));
    EXPECT_EQ(sys.NextChallengeIndex(), 1);  // A has no weight left
    EXPECT_EQ(s.weights(), (std::vector<int>{10, 0}));
    EXPECT_EQ(sys.NextChallengeIndex(), 0);
    EXPECT_EQ(s.weights(), (std::vector<int>{0, 10}));
}

TEST(ChallengeDraw, GroupsChainIntoThemes) {
    struct Case {
        int last, group;
        bool eligible;
    };
    const Case cases[] = {
        {-1, -1, true}, {-1, 3, true}, {-1, 5, true},  // no constraint after a neutral one
        {3, 3, true},   {3, -1, true}, {3, 5, false},  // after group 3: group 3 or neutral
        {5, 3, false},
    };
    for (const Case& c : cases) {
        Endless s;
        ChallengeSystem& sys = s.ready({entry("A", c.group)});
        sys.m_lastChallengeID = c.last;
        EXPECT_EQ(sys.IsEligible(0), c.eligible) << "after " << c.last << ", group " << c.group;
    }

    // After a chunk of group 3, the group-5 chunk at full weight is never drawn; the drawn
    // entry's group becomes the constraint.
    Endless s;
    ChallengeSystem& sys = s.ready({entry("A"), entry("B", 3), entry("Short", 5)});
    for (int i = 0; i < 20; ++i) {
        sys.m_lastChallengeID = 3;
        const int picked = sys.NextChallengeIndex();
        EXPECT_NE(picked, 2);
        EXPECT_EQ(sys.m_lastChallengeID, sys.ChallengePrefabNames[picked].m_challengeID);
        sys.m_challengeChances[2].Load();
    }
    // A neutral chunk lifts the constraint.
    sys.m_challengeChances[0].Use();
    sys.m_challengeChances[1].Use();
    sys.m_lastChallengeID = -1;
    EXPECT_EQ(sys.NextChallengeIndex(), 2);
    EXPECT_EQ(sys.m_lastChallengeID, 5);
}

TEST(ChallengeDraw, UnlockScoreIsTheBetterOfTheRunScoreAndTheBestScore) {
    struct Case {
        float score, best;
        int unlock;
        bool eligible;
    };
    const Case cases[] = {
        {0, 0, 0, true},       {499.9f, 0, 500, false}, {500, 0, 500, true},
        {0, 500, 500, true},   {0, 499.9f, 500, false}, {120, 700, 500, true},
        {700, 120, 500, true},
    };
    for (const Case& c : cases) {
        Endless s;
        ChallengeSystem& sys = s.ready({entry("Short", -1, c.unlock)});
        s.w.prefs().SetFloat("BEST_DISTANCE", c.best);
        s.gm->SetCurrentScore(c.score);
        EXPECT_EQ(sys.IsEligible(0), c.eligible)
            << "score " << c.score << " best " << c.best << " unlock " << c.unlock;
    }

    // In the middle of a run: locked at 499, drawn as soon as the score reaches 500.
    Endless s;
    ChallengeSystem& sys = s.ready({entry("A"), entry("Short", -1, 500)});
    s.gm->SetCurrentScore(499);
    for (int i = 0; i < 5; ++i) {
        sys.m_challengeChances[0].Load();
        EXPECT_EQ(sys.NextChallengeIndex(), 0);
    }
    s.gm->SetCurrentScore(500);
    sys.m_challengeChances[0].Use();
    EXPECT_EQ(sys.NextChallengeIndex(), 1);
}

TEST(ChallengeDraw, NoWeightLeftTakesEntryZeroEvenFromTheWorld) {
    // Nothing unlocked: entry 0 is placed all the same.
    {
        Endless s;
        ChallengeSystem& sys = s.ready({entry("Short", -1, 500), entry("B", -1, 500)});
        EXPECT_EQ(sys.NextChallengeIndex(), 0);
        EXPECT_EQ(s.weights(), (std::vector<int>{0, 100}));
    }
    // A one-entry catalogue: the chunk still in the world is taken and moved up.
    Endless s;
    ChallengeSystem& sys = s.ready({entry("B")});
    sys.AddBackground();  // pad at 10, B at 12
    GameObject* b = s.slot(0);
    ASSERT_NE(b, nullptr);
    expectVec(b->localPosition(), {0, 12, 0});
    EXPECT_FALSE(sys.IsEligible(0));
    sys.AddBackground();  // pad at 22, B again at 24
    EXPECT_EQ(s.slot(0), b);
    EXPECT_TRUE(b->activeSelf());
    expectVec(b->localPosition(), {0, 24, 0});
    expectVec(sys.cachedPos, {0, 34, 0});
    EXPECT_EQ(s.chunks().Instances().size(), 1u);
}

TEST(ChallengeDraw, WithoutAChunkListTheAnswerIsZeroWithoutBookkeeping) {
    Endless s;
    ChallengeSystem& sys = s.addSpawner({entry("A"), entry("B")});
    s.steps(1);  // no depot: the caches wait
    sys.m_lastChallengeID = 3;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sys.NextChallengeIndex(), 0);
    EXPECT_EQ(s.weights(), (std::vector<int>{100, 100}));
    EXPECT_EQ(sys.m_lastChallengeID, 3);
    sys.AddBackground();  // nothing to place: no pads, no chunks
    expectVec(sys.cachedPos, {0, 0, 0});
}

// ------------------------------------------------------------------------------ placing

TEST(ChallengePlacement, TheMirrorImageTogglesAndPersistsBetweenUses) {
    Endless s(7);
    ChallengeSystem& sys = s.ready({entry("A")});
    float expectedScale = 1;
    int flipThenKeep = 0;
    bool lastFlipped = false;
    for (int use = 0; use < 30; ++use) {
        // The draw takes a value only while A has weight and is free (its first use); the
        // mirror value follows: 0..50 flips, 51..99 keeps the last image.
        Random copy = s.w.random();
        if (sys.IsEligible(0) && sys.m_challengeChances[0].GetChance() > 0) copy.range(0, 100);
        const bool flip = copy.range(0, 100) <= 50;
        if (flip) expectedScale = -expectedScale;
        if (lastFlipped && !flip) ++flipThenKeep;
        lastFlipped = flip;

        sys.AddBackground();
        GameObject* a = s.slot(0);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->localScale().x, expectedScale) << "use " << use;
        EXPECT_EQ(a->localScale().y, 1.f);
        // Content placed after the mirror sees it.
        const auto* mover = a->find("Mover")->GetComponent<MovementModifier>();
        EXPECT_EQ(mover->m_currentOffset.x, 2 * expectedScale);
    }
    EXPECT_GT(flipThenKeep, 0);  // a flipped chunk shown again without a flip stays flipped
}

TEST(ChallengePlacement, RateOffsetsRiseAndAlternatePerChunk) {
    Endless s;
    ChallengeSystem& sys = s.ready({entry("A")});
    const float first[] = {-0.29f, -0.30f, -0.27f, -0.28f, -0.25f, -0.26f};
    for (int k = 0; k < 70; ++k) {
        sys.AddBackground();
        GameObject* a = s.slot(0);
        ASSERT_NE(a, nullptr);
        const float offset = a->GetComponent<Challenge>()->m_dtAdjust;
        const float base = std::min(-0.3f + 0.01f * static_cast<float>(k), 0.3f);
        const float want = k < 6 ? first[k] : base + (k % 2 == 0 ? 0.01f : -0.01f);
        EXPECT_NEAR(offset, want, 1e-4f) << "chunk " << k;
        // The barrel inside takes its chunk's offset; pads keep theirs.
        EXPECT_NEAR(a->find("Barrel")->GetComponent<Barrel>()->m_dtAdjust, offset, 1e-6f);
        if (k == 59) {
            EXPECT_NEAR(sys.m_dtBase, 0.3f, 1e-6f);
        }
    }
    EXPECT_NEAR(sys.m_dtBase, 0.3f, 1e-6f);  // kept after the sixtieth chunk
    for (GameObject* pad : s.pads().Instances())
        EXPECT_EQ(pad->GetComponent<Challenge>()->m_dtAdjust, 0.f);

    // A new run starts the sequence again.
    sys.gameObject().SetActive(false);
    sys.gameObject().SetActive(true);
    sys.AddBackground();
    EXPECT_NEAR(s.slot(0)->GetComponent<Challenge>()->m_dtAdjust, -0.29f, 1e-6f);
}

TEST(ChallengePlacement, ARaisedChunkSitsAboveItsSpawnPointWithoutMovingTheNext) {
    Endless s;
    ChallengeSystem& sys = s.ready({entry("Raised")});
    sys.cachedPos = {0, 28, 0};  // the pad (2 high) goes here: the chunk's spawn point is 30
    sys.AddBackground();
    GameObject* raised = s.slot(0);
    ASSERT_NE(raised, nullptr);
    expectVec(raised->localPosition(), {0, 32, 0});
    expectVec(sys.cachedPos, {0, 40, 0});

    // The next pad goes to 40.
    GameObject* freePad = s.pads().FreeInstances().front();
    sys.AddBackground();
    expectVec(freePad->localPosition(), {0, 40, 0});
}

TEST(ChallengePlacement, PadsAreTakenFreeFirstThenTheFirstOneMoves) {
    Endless s;
    ChallengeSystem& sys = s.ready({});
    std::vector<GameObject*> pads = s.pads().Instances();
    Vec3 p{0, 5, 0};
    for (int i = 0; i < 10; ++i) {
        p = sys.AddPad(p);
        EXPECT_TRUE(pads[i]->activeSelf());
        expectVec(pads[i]->localPosition(), {0, 5 + 2.f * i, 0});
    }
    expectVec(p, {0, 25, 0});
    // All ten in use: the first is moved to the new point.
    p = sys.AddPad(p);
    expectVec(pads[0]->localPosition(), {0, 25, 0});
    expectVec(p, {0, 27, 0});
    // An empty catalogue: only pads are placed.
    sys.cachedPos = {0, 40, 0};
    sys.AddBackground();
    expectVec(sys.cachedPos, {0, 42, 0});
}

TEST(ChallengePlacement, AChunkThatCannotBeLoadedPlacesOnlyItsPad) {
    Endless s;
    ChallengeSystem& sys = s.ready({entry("Missing", 4)});
    testing::internal::CaptureStderr();
    sys.AddBackground();
    sys.AddBackground();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("LevelChallenges/Missing"), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot be loaded"), log.rfind("cannot be loaded")) << log;  // once
    EXPECT_EQ(s.slot(0), nullptr);
    expectVec(sys.cachedPos, {0, 14, 0});  // two pads on the start chunk
    EXPECT_EQ(s.activePads(), 2);
    EXPECT_EQ(sys.m_lastChallengeID, 4);  // the draw counted it all the same
    EXPECT_EQ(s.weights(), (std::vector<int>{0}));
}

TEST(ChallengePlacement, WithoutAPadTemplateChunksFollowOneAnother) {
    Endless s;
    ChallengeSystem& sys = s.ready({entry("A"), entry("B")}, false);
    sys.AddBackground();
    sys.AddBackground();
    ASSERT_NE(s.slot(0), nullptr);
    ASSERT_NE(s.slot(1), nullptr);
    const float a = s.slot(0)->localPosition().y, b = s.slot(1)->localPosition().y;
    EXPECT_EQ(std::min(a, b), 10.f);
    EXPECT_EQ(std::max(a, b), 20.f);
    expectVec(sys.cachedPos, {0, 30, 0});
}

// ------------------------------------------------------------------------------ the frame

TEST(ChallengeSpawning, BuildsOnTheStartChunkOnePadAndChunkPerFrameUpToTheMargin) {
    Endless s;
    s.addGameManager();
    s.addDepot();
    GameObject& cam = s.addCamera(0);
    ChallengeSystem& sys = s.addSpawner({entry("A"), entry("B")});
    s.steps(3);
    EXPECT_TRUE(sys.m_cachedAllChallenges);
    EXPECT_EQ(s.activePads(), 0);  // no ball: nothing is built
    expectVec(sys.cachedPos, {0, 10, 0});

    s.addBall();
    s.steps(1);
    // Top of the screen 8.89 >= 10 - 20: the first pad on the start chunk, a chunk on it.
    ASSERT_EQ(s.activePads(), 1);
    EXPECT_EQ(s.pads().Instances()[0]->position().y, 10.f);
    int first = s.slot(0) && s.slot(0)->activeSelf() ? 0 : 1;
    ASSERT_NE(s.slot(first), nullptr);
    EXPECT_EQ(s.slot(first)->position().y, 12.f);
    expectVec(sys.cachedPos, {0, 22, 0});

    s.steps(1);  // 8.89 >= 22 - 20: one more pad and chunk
    EXPECT_EQ(s.activePads(), 2);
    ASSERT_NE(s.slot(1 - first), nullptr);
    EXPECT_EQ(s.slot(1 - first)->position().y, 24.f);
    expectVec(sys.cachedPos, {0, 34, 0});
    s.steps(5);  // 8.89 < 34 - 20: the built world reaches 20 above the screen
    EXPECT_EQ(s.activePads(), 2);
    expectVec(sys.cachedPos, {0, 34, 0});

    // The camera climbs 6: top 14.89 >= 14 adds a piece.
    cam.setPosition({0, 6, -10});
    s.steps(1);
    EXPECT_EQ(s.activePads(), 3);
    EXPECT_GT(sys.cachedPos.y, 34.f);
}

TEST(ChallengeSpawning, ChunksBelowTheCameraAreRecycledAndDrawnAgain) {
    Endless s;
    s.addGameManager();
    s.addDepot();
    s.addCamera(0);
    FollowBall& follow = s.addFollower();
    ChallengeSystem& sys = s.addSpawner({entry("A"), entry("B")});
    s.addBall();
    s.steps(2);  // pad 10, chunk 12..22, pad 22, chunk 24..34
    ASSERT_EQ(s.activePads(), 2);
    ASSERT_FALSE(sys.IsEligible(0));
    ASSERT_FALSE(sys.IsEligible(1));

    // The camera may no longer sink below 22.5: the first pad, the first chunk and the start
    // chunk (top 10) switch off; the second pad (top 24) stays.
    follow.m_highestPoint = 22.5f + 10 + kHalfView;
    s.steps(1);
    EXPECT_FALSE(s.gm->m_startChallenge->gameObject().activeSelf());
    EXPECT_EQ(s.activePads(), 1);
    const int low = s.slot(0)->position().y < s.slot(1)->position().y ? 0 : 1;
    EXPECT_FALSE(s.slot(low)->activeSelf());
    EXPECT_TRUE(s.slot(1 - low)->activeSelf());
    EXPECT_EQ(s.chunks().Instances().size(), 2u);  // one instance per entry, reused
    sys.m_challengeChances[static_cast<size_t>(low)].Load();
    EXPECT_TRUE(sys.IsEligible(low));
}

TEST(ChallengeSpawning, AfterTheWorldMovesDownTheNextPieceFollowsInLevelCoordinates) {
    Endless s;
    GameManager& gm = s.addGameManager();
    s.addDepot();
    GameObject& cam = s.addCamera(0);
    ChallengeSystem& sys = s.addSpawner({entry("A"), entry("B")});
    CharacterBall& ball = s.addBall({0, 100, 1});
    s.steps(3);
    ASSERT_NEAR(sys.cachedPos.y, 34, 1e-4f);

    ball.SnapBackWorld(100);
    cam.translate({0, -100, 0});
    EXPECT_EQ(gm.m_levelOffset.y, -100.f);
    EXPECT_EQ(s.depot->gameObject().position().y, -100.f);
    // The spawn point is in the depot's coordinates: unchanged, and its chunks 100 lower.
    expectVec(sys.cachedPos, {0, 34, 0});
    const float pad0 = s.pads().Instances()[0]->position().y;
    EXPECT_EQ(pad0, -90.f);

    // Top of the screen -91.11: the next spawn point (world -66) is still more than 20 above.
    s.steps(2);
    EXPECT_EQ(s.activePads(), 2);
    cam.setPosition({0, -80, -10});  // top -71.11 >= -66 - 20
    s.steps(1);
    EXPECT_EQ(s.activePads(), 3);
    GameObject* newest = nullptr;
    for (GameObject* p : s.pads().Instances())
        if (p->activeSelf() && (!newest || p->position().y > newest->position().y)) newest = p;
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->position().y, -66.f);
    expectVec(newest->localPosition(), {0, 34, 0});
}

// A catch by a player barrel at height 100 or more moves the whole world down by 100 in the
// same frame. Enabled once the ball snaps back in a run without a level manager (endless).
TEST(ChallengeSpawning, ACatchAtHeight100SnapsTheWorldBack) {
    struct Case {
        float y;
        bool snaps;
    };
    for (const Case c : {Case{99.9f, false}, Case{100.f, true}}) {
        Endless s;
        GameManager& gm = s.addGameManager();
        BackgroundSystem& strips = gm.gameObject().AddComponent<BackgroundSystem>();
        strips.BackgroundPrefabs = {load("Strip")};
        strips.SpawnLimitCount = 2;
        CacheDepot& depot = s.addDepot();
        GameObject& rig = s.w.CreateObject("Rig");
        rig.setTag(Camera::kMainCameraTag);
        rig.AddComponent<Camera>();
        FollowBall& follow = rig.AddComponent<FollowBall>();
        s.addSpawner({entry("A"), entry("B")});
        s.steps(2);
        // The spawner's frames already stack strips; make sure at least one is placed.
        if (!strips.m_lastObject) {
            ASSERT_TRUE(strips.AddStrip());
        }
        ASSERT_TRUE(strips.m_lastObject);

        // A player barrel in the depot's world at c.y, the camera on it.
        GameObject& barrelObj = s.w.CreateObject("Barrel", &depot.gameObject());
        barrelObj.setPosition({0, c.y, 0});
        Barrel& barrel = barrelObj.AddComponent<Barrel>();
        CharacterBall& ball = s.addBall({0, c.y, 1});
        ball.m_levelStarted = true;
        gm.m_startedGame = true;
        rig.setPosition({0, c.y, -10});
        follow.m_destination = rig.position();
        follow.m_highestPoint = c.y;
        s.steps(1);
        const Vec3 rigBefore = rig.position();
        const float stripBefore = strips.m_lastObject->gameObject().position().y;

        barrel.Catch(&ball);
        const float d = c.snaps ? 100.f : 0.f;
        EXPECT_NEAR(ball.gameObject().position().y, c.y - d, 1e-4f) << c.y;
        EXPECT_NEAR(rig.position().y, rigBefore.y - d, 1e-4f) << c.y;
        EXPECT_NEAR(follow.m_highestPoint, c.y - d, 1e-4f) << c.y;
        EXPECT_EQ(depot.gameObject().position().y, -d) << c.y;
        EXPECT_NEAR(strips.m_lastObject->gameObject().position().y, stripBefore - d, 1e-4f);
        EXPECT_EQ(gm.m_levelOffset.y, -d) << c.y;
        EXPECT_NEAR(barrelObj.position().y, c.y - d, 1e-4f);  // the barrel moved with the ball
    }
}
