// Scene singletons, the two clocks, the rate push-down and the numeric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/DTModifier.h"
#include "core/MonoSingleton.h"
#include "core/ScaledTime.h"
#include "core/Utils.h"
#include "platform/World.h"
#include "run/Challenge.h"

using namespace cc;

namespace {

// Adds nothing to the base, so the tests that use it see the default path: registration as soon as
// the component is added to an active object.
class Manager : public MonoSingleton<Manager> {};

// Lives across scene loads, like the long-lived managers.
class Keeper : public MonoSingleton<Keeper> {
  public:
    void Start() override {
        // The base step comes first because the keep-alive step depends on who the instance is:
        // the instance marks its root as kept, another copy destroys its own object.
        MonoSingleton::Start();
        KeepAliveOrDestroyDuplicate();
    }
};

// Sets itself up first and registers only when first active.
class LateRegistrar : public MonoSingleton<LateRegistrar> {
  protected:
    // Returning false moves the registration from AddComponent to the first frame in which the
    // component is active.
    bool RegistersAtCreation() const override { return false; }
};

// Gives the rate fields of TimeScaled a place on a game object, so that DTModifier can find them
// in the hierarchy.
class Timed : public Component, public TimeScaled {};

using PR = Utils::ProbabilityRegrowth;

// A weight record with a given current weight.
PR withChance(int chance) {
    // Load copies m_spawnChance into the current weight, so the full weight can be put back to 100
    // afterwards. withChance(40) thus starts at 40 and may still regrow up to 100.
    PR p;
    p.m_spawnChance = chance;
    p.Load();
    p.m_spawnChance = 100;
    return p;
}

auto anyEntry = [](PR&) { return true; };
// The spelled-out reference return type matters: a deduced one would return a copy, and Use or
// Regrow would then miss the record in the list.
auto self = [](PR& p) -> PR& { return p; };

}  // namespace

// ------------------------------------------------------------------ singletons

class SingletonPair : public ::testing::Test {
  protected:
    // Declared first, so the world exists before the objects below are made in it and is destroyed
    // after the references to them.
    World w;
    GameObject& a = w.CreateObject("A");
    // Member order is creation order, which makes this component the registered one and leaves the
    // other as the spare.
    Manager& first = a.AddComponent<Manager>();
    GameObject& b = w.CreateObject("B");
    Manager& second = b.AddComponent<Manager>();
};

TEST_F(SingletonPair, FirstCreatedWinsAndSurvivesTheSecondsDestruction) {
    EXPECT_EQ(Manager::Instance(), &first);  // registered at creation, before any frame
    w.Step();
    EXPECT_EQ(Manager::Instance(), &first);
    EXPECT_FALSE(second.IsInstance());
    w.Destroy(b);
    w.Step();
    EXPECT_EQ(Manager::Instance(), &first);
    EXPECT_TRUE(Manager::exists());
}

TEST_F(SingletonPair, DestroyingTheInstanceLeavesNoneAndTheSecondDoesNotTakeOver) {
    w.Step();
    w.Destroy(a);
    // Destroy only marks the object; the removal happens at the end of the next step.
    EXPECT_EQ(Manager::Instance(), &first);  // still reachable until the end of the frame
    w.Step();
    // The first step removes the object. The second gives the spare a full frame in which it could
    // register itself, and it must not.
    w.Step();
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_FALSE(Manager::exists());
    Manager::SetInstance(&second);  // an explicit registration step
    EXPECT_EQ(Manager::Instance(), &second);
}

// SetInstance is ignored while a live instance holds the slot. DestroyImmediate empties the slot
// without a frame, so the same call then succeeds.
TEST_F(SingletonPair, SetInstanceStoresOnlyWhenNoLiveInstance) {
    Manager::SetInstance(&second);
    EXPECT_EQ(Manager::Instance(), &first);
    w.DestroyImmediate(a);
    Manager::SetInstance(&second);
    EXPECT_EQ(Manager::Instance(), &second);
}

TEST_F(SingletonPair, QuitClearsTheRegistration) {
    w.Step();
    w.Quit();
    EXPECT_FALSE(Manager::exists());
}

// Worlds are locals or fixture members, so none is left over from another test: the first check
// runs with no world at all, the second with an empty one.
TEST(Singleton, NoneWithoutAnObjectOrAWorld) {
    EXPECT_EQ(Manager::Instance(), nullptr);
    World w;
    EXPECT_FALSE(Manager::exists());
}

TEST(Singleton, ClassThatReplacesTheCreationStepRegistersWhenFirstActive) {
    World w;
    auto& r = w.CreateObject("pool").AddComponent<LateRegistrar>();
    EXPECT_FALSE(LateRegistrar::exists());
    w.Step();
    EXPECT_EQ(LateRegistrar::Instance(), &r);
}

TEST(Singleton, InactiveAtCreationRegistersWhenActivated) {
    World w;
    GameObject& o = w.CreateObject("m");
    // Switched off before the component is added, which holds back the registration at creation; a
    // frame does not make up for it.
    o.SetActive(false);
    auto& m = o.AddComponent<Manager>();
    w.Step();
    EXPECT_FALSE(Manager::exists());
    o.SetActive(true);
    // No Step in between: switching the object on registers the component within the call.
    EXPECT_EQ(Manager::Instance(), &m);
}

TEST(Singleton, EachWorldHasItsOwnInstance) {
    World w1;
    auto& m1 = w1.CreateObject("m").AddComponent<Manager>();
    World w2;
    auto& m2 = w2.CreateObject("m").AddComponent<Manager>();
    EXPECT_EQ(Manager::InstanceIn(w1), &m1);
    EXPECT_EQ(Manager::InstanceIn(w2), &m2);
    // InstanceIn names its world, while Instance() follows the current one, which changes by
    // makeCurrent or by stepping.
    w1.makeCurrent();
    EXPECT_EQ(Manager::Instance(), &m1);
    w2.Step();  // a stepping world is the current one
    EXPECT_EQ(Manager::Instance(), &m2);
}

TEST(Singleton, KeepAliveDestroysALaterDuplicateAndSurvivesSceneUnload) {
    World w;
    GameObject& root = w.CreateObject("Managers");
    GameObject& holder = w.CreateObject("Keeper", &root);
    auto& keeper = holder.AddComponent<Keeper>();
    w.CreateObject("Scenery");
    w.Step();
    // The keeper sits on a child, yet the flag lands on the root, because a scene unload keeps or
    // drops whole root hierarchies.
    EXPECT_TRUE(root.keepAlive());

    // A Ref turns empty when its object is destroyed, so it can be tested after the step where a
    // plain reference would dangle.
    Ref<GameObject> dup = &w.CreateObject("Keeper (copy)");
    dup->AddComponent<Keeper>();
    w.Step();  // Start: not the instance, destroys its own object at the end of the frame
    EXPECT_FALSE(dup);
    EXPECT_EQ(Keeper::Instance(), &keeper);

    Ref<Keeper> kept = &keeper;
    w.UnloadScene();
    ASSERT_TRUE(kept);
    EXPECT_EQ(Keeper::Instance(), &keeper);
    EXPECT_EQ(w.Find("Scenery"), nullptr);
    // Two objects remain, the root and the keeper's own; the scenery and the duplicate are gone.
    EXPECT_EQ(w.objectCount(), 2u);
}

// ------------------------------------------------------------------ scaled time

TEST(Core, ScaledFrameTimeFormula) {
    struct Case {
        float timeScale, deltaScale, dtModifier, dtAdjust;
        bool useWorldScale;
        float factor;  // of 1/60 s
    };
    // The factor is timeScale * deltaScale * (dtModifier + dtAdjust), with deltaScale left out
    // when useWorldScale is false. For 1.3, 2 and -0.5 that is 1.3 * 1.5 = 1.95, or 1.5 without
    // the world scale.
    const Case cases[] = {
        {1, 1, 1, 0, true, 1},
        {1, 1.3f, 1, 0, true, 1.3f},
        {1, 1, 1, -0.2f, true, 0.8f},
        {1, 1.3f, 2, -0.5f, true, 1.95f},
        {1, 1.3f, 2, -0.5f, false, 1.5f},
        {1, 0.1f, 1, 0, true, 0.1f},
        {0, 1.3f, 1, 0, true, 0},
        {1, 1, 1, -1, true, 0},
    };
    for (const Case& c : cases) {
        World w;
        w.time().timeScale = c.timeScale;
        w.deltaScale = c.deltaScale;
        // Provides the frame whose time is measured and makes w the current world, which the
        // overload without a world argument reads.
        w.Step();
        float expected = Time::kFrameSeconds * c.factor;
        EXPECT_NEAR(ScaledDt(c.dtModifier, c.dtAdjust, c.useWorldScale), expected, 1e-6f)
            << c.deltaScale << " " << c.dtModifier << " " << c.dtAdjust;
        EXPECT_FLOAT_EQ(ScaledDt(w, c.dtModifier, c.dtAdjust, c.useWorldScale),
                        ScaledDt(c.dtModifier, c.dtAdjust, c.useWorldScale));
    }
}

// Code that runs outside a world gets neutral values: a scale of 1, and a frame time of 0, so that
// nothing moves.
TEST(Core, NoWorldMeansUnitScaleAndNoTime) {
    EXPECT_EQ(deltaScale(), 1.0f);
    EXPECT_EQ(FrameTime(), 0.0f);
    EXPECT_EQ(ScaledDt(1, 0), 0.0f);
}

TEST(Core, ObjectInChunkWithOffsetMinusOneStandsStill) {
    World w;
    w.deltaScale = 1.3f;
    GameObject& chunk = w.CreateObject("Chunk");
    chunk.AddComponent<Challenge>().m_dtAdjust = -1;
    auto& t = w.CreateObject("Barrel", &chunk).AddComponent<Timed>();
    // True reports that a chunk was found above the object and its offset was copied.
    EXPECT_TRUE(t.CopyChunkOffset(t.gameObject()));
    w.Step();
    EXPECT_EQ(t.m_dtAdjust, -1.0f);
    // The rate is 1 + (-1) = 0, so the scaled time is 0 whatever the world scale of 1.3 says.
    EXPECT_EQ(t.GetDtModifier(), 0.0f);
    EXPECT_EQ(t.ScaledDeltaTime(), 0.0f);
}

TEST(Core, ChunkOffsetComesFromTheNearestChunkAboveTheObject) {
    World w;
    GameObject& outer = w.CreateObject("Level");
    outer.AddComponent<Challenge>().m_dtAdjust = -0.5f;
    GameObject& inner = w.CreateObject("Chunk", &outer);
    inner.AddComponent<Challenge>().m_dtAdjust = 0.2f;
    GameObject& group = w.CreateObject("Group", &inner);
    group.SetActive(false);  // inactive parents still count
    GameObject& leaf = w.CreateObject("Barrel", &group);
    GameObject& loose = w.CreateObject("Loose");

    EXPECT_EQ(Challenge::GetChallengeParent(leaf), inner.GetComponent<Challenge>());
    EXPECT_EQ(Challenge::GetChallengeParent(inner), outer.GetComponent<Challenge>());  // not itself
    EXPECT_EQ(Challenge::GetChallengeParent(outer), nullptr);

    struct Case {
        GameObject* obj;
        float before, after;
    };
    // The barrel takes 0.2 from the inner chunk, not -0.5 from the level. The inner chunk looks
    // above itself and gets -0.5. The loose object has no chunk, so its 0.3 must stay as it was.
    const Case cases[] = {{&leaf, 0, 0.2f}, {&inner, 0, -0.5f}, {&loose, 0.3f, 0.3f}};
    for (const Case& c : cases) {
        TimeScaled t;
        t.m_dtAdjust = c.before;
        t.CopyChunkOffset(*c.obj);
        EXPECT_FLOAT_EQ(t.m_dtAdjust, c.after) << c.obj->path();
    }
}

TEST(Core, DtModifierPushDownReachesActiveObjectsBelowAtCreationAndFirstActive) {
    World w;
    // The tree is built detached so that the modifier and its targets are in place before creation
    // runs; Attach is then the moment of the first push-down.
    GameObject& root = w.CreateDetached("Group");
    root.AddComponent<DTModifier>().DtModifier = 0.5f;
    auto& onSelf = root.AddComponent<Timed>();
    GameObject& child = w.CreateDetached("Child");
    child.SetParent(&root);
    auto& below = child.AddComponent<Timed>();
    below.setEnabled(false);  // a disabled component on an active object still counts
    GameObject& grand = w.CreateDetached("Grand");
    grand.SetParent(&child);
    auto& deep = grand.AddComponent<Timed>();
    GameObject& off = w.CreateDetached("Off");
    off.SetParent(&root);
    off.SetActive(false);
    auto& inactive = off.AddComponent<Timed>();

    w.Attach(root, nullptr);  // creation
    EXPECT_EQ(onSelf.DtModifier, 0.5f);
    EXPECT_EQ(below.DtModifier, 0.5f);
    EXPECT_EQ(deep.DtModifier, 0.5f);
    EXPECT_EQ(inactive.DtModifier, 1.0f);

    // Added after the creation push, so it still has the default rate of 1 until the modifier
    // pushes again in its first active frame.
    auto& late = w.CreateObject("Late", &root).AddComponent<Timed>();
    EXPECT_EQ(late.DtModifier, 1.0f);
    w.Step();  // first active
    EXPECT_EQ(late.DtModifier, 0.5f);
    EXPECT_EQ(inactive.DtModifier, 1.0f);

    // Both pushes are over by now, so an object that was inactive during them keeps its rate of 1.
    off.SetActive(true);  // later activation is not a push-down moment
    w.Step();
    EXPECT_EQ(inactive.DtModifier, 1.0f);
}

// The outer push of 2 covers the inner object too, yet 0.25 must stand there after both the
// creation push and the first-active push.
TEST(Core, NestedDtModifierWinsForItsOwnSubtree) {
    World w;
    GameObject& root = w.CreateDetached("Outer");
    root.AddComponent<DTModifier>().DtModifier = 2;
    auto& outerT = root.AddComponent<Timed>();
    GameObject& inner = w.CreateDetached("Inner");
    inner.SetParent(&root);
    inner.AddComponent<DTModifier>().DtModifier = 0.25f;
    auto& innerT = inner.AddComponent<Timed>();
    w.Attach(root, nullptr);
    w.Step();
    EXPECT_EQ(outerT.DtModifier, 2.0f);
    EXPECT_EQ(innerT.DtModifier, 0.25f);
}

// Data files address components and fields by these strings, so a rename in the code without one
// in the data would break loading.
TEST(Core, RateComponentsAreRegisteredForData) {
    const TypeInfo* dt = TypeRegistry::instance().find("DTModifier");
    ASSERT_NE(dt, nullptr);
    EXPECT_NE(dt->field("DtModifier"), nullptr);
    const TypeInfo* ch = TypeRegistry::instance().find("Challenge");
    ASSERT_NE(ch, nullptr);
    EXPECT_NE(ch->field("m_dtAdjust"), nullptr);
    EXPECT_NE(ch->field("m_height"), nullptr);
}

// ------------------------------------------------------------------ utils

TEST(Utils, GetProgressBetween) {
    struct Case {
        float value, min, max, expected;
    };
    // An empty range such as 5..5 gives 0 instead of dividing by zero, and values outside are
    // clamped to 0 or 1. A reversed range works: 5 in 10..0 is (5 - 10) / (0 - 10) = 0.5.
    const Case cases[] = {{5, 5, 5, 0},   {7, 5, 5, 0},         {-1, 0, 10, 0},
                          {11, 0, 10, 1}, {2.5f, 0, 10, .25f},  {0, 0, 10, 0},
                          {10, 0, 10, 1}, {500, 0, 1000, 0.5f}, {5, 10, 0, 0.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Utils::GetProgressBetween(c.value, c.min, c.max), c.expected)
            << c.value << " in " << c.min << ".." << c.max;
}

TEST(Utils, IsBetweenIncludesBothEnds) {
    struct Case {
        float value, min, max;
        bool expected;
    };
    // The last case has its bounds the wrong way round: they are not swapped, so 0.5 is not
    // between 1 and 0.
    const Case cases[] = {{5, 5, 5, true},    {0, 0, 1, true},      {1, 0, 1, true},
                          {0.5f, 0, 1, true}, {1.01f, 0, 1, false}, {-0.01f, 0, 1, false},
                          {0.5f, 1, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Utils::IsBetween(c.value, c.min, c.max), c.expected) << c.value;
}

TEST(Utils, FrictionIsPerSixtiethOfASecondAndSwapExchanges) {
    // The value is friction raised to dt * 60. Two sixtieths give 0.5 * 0.5 = 0.25, and no time
    // gives 1, which leaves a speed unchanged.
    EXPECT_FLOAT_EQ(Utils::GetFrictionValue(0.5f, 1.0f / 60), 0.5f);
    EXPECT_FLOAT_EQ(Utils::GetFrictionValue(0.5f, 1.0f / 30), 0.25f);
    EXPECT_FLOAT_EQ(Utils::GetFrictionValue(0.9f, 0), 1.0f);
    float a = 1, b = 2;
    Utils::Swap(a, b);
    EXPECT_EQ(a, 2.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST(Utils, RegrowthRecord) {
    PR p;
    EXPECT_EQ(p.GetChance(), 100);
    p.Regrow();
    EXPECT_EQ(p.GetChance(), 100);  // never above the full weight
    p.Use();
    EXPECT_EQ(p.GetChance(), 0);
    // Nine regrowths of the default 10 bring the weight from 0 to 90; the two after that would
    // make 110 and are capped at 100.
    for (int i = 0; i < 9; ++i) p.Regrow();
    EXPECT_EQ(p.GetChance(), 90);
    p.Regrow();
    p.Regrow();
    EXPECT_EQ(p.GetChance(), 100);

    PR other;
    other.m_spawnChance = 40;
    other.m_usedChance = 5;
    other.m_regrowthAmount = 3;
    p.Use();
    // Copy takes over the settings but not the current weight: it stays 0, then regrows by the
    // copied 3. Load resets it to the full 40, and Use drops it to the copied m_usedChance of 5.
    p.Copy(other);
    EXPECT_EQ(p.GetChance(), 0);  // current weight untouched
    EXPECT_EQ(p.m_spawnChance, 40);
    p.Regrow();
    EXPECT_EQ(p.GetChance(), 3);
    p.Load();
    EXPECT_EQ(p.GetChance(), 40);
    p.Use();
    EXPECT_EQ(p.GetChance(), 5);
}

TEST(Utils, PickBoundaryGoesToTheEarlierEntry) {
    std::vector<PR> two{withChance(100), withChance(100)};
    EXPECT_EQ(Utils::WeightedSum(two, self, anyEntry), 200);
    EXPECT_EQ(Utils::WeightedPick(two, self, anyEntry, 100), 0);
    EXPECT_EQ(Utils::WeightedPick(two, self, anyEntry, 101), 1);
    int firstWins = 0;
    for (int r = 0; r < 200; ++r) firstWins += Utils::WeightedPick(two, self, anyEntry, r) == 0;
    // The pick is the first entry whose running sum reaches the roll. Rolls 0 to 100 therefore go
    // to the first entry, 101 of the 200, and 101 to 199 to the second.
    EXPECT_EQ(firstWins, 101);

    struct Case {
        std::vector<int> weights;
        std::vector<bool> eligible;
        int r, expected;
    };
    // A roll of 0 is reached by a sum of 0, so zero weights have to be skipped explicitly. With
    // weights 30 and 50, roll 30 still goes to the first and 31 to the second. With no weight at
    // all the result is -1.
    const Case cases[] = {
        {{0, 50}, {true, true}, 0, 1},    // a zero weight is never picked
        {{30, 50}, {false, true}, 0, 1},  // ineligible entries do not add to the total
        {{30, 50}, {false, true}, 49, 1}, {{30, 50}, {true, true}, 30, 0},
        {{30, 50}, {true, true}, 31, 1},  {{0, 0}, {true, true}, 0, -1},
    };
    for (const Case& c : cases) {
        std::vector<PR> list;
        for (int wgt : c.weights) list.push_back(withChance(wgt));
        // Eligibility may also take the index, unlike anyEntry, which takes the record alone.
        auto eligible = [&](PR&, int i) { return static_cast<bool>(c.eligible[i]); };
        EXPECT_EQ(Utils::WeightedPick(list, self, eligible, c.r), c.expected) << c.r;
    }
}

TEST(Utils, DrawUsesThePickAndRegrowsAllOthers) {
    struct Entry {
        PR chance;
        bool usable;
    };
    std::vector<Entry> list{
        {withChance(100), false}, {withChance(100), true}, {withChance(40), false}};
    auto record = [](Entry& e) -> PR& { return e.chance; };
    auto usable = [](const Entry& e) { return e.usable; };
    Random random(7);
    list[0].chance.Use();
    list[2].chance.Use();
    // One entry is eligible, so the seed has no influence. Its weight drops from 100 to 0 while
    // the two used ones grow from 0 to 10.
    EXPECT_EQ(Utils::WeightedDraw(list, record, usable, random), 1);
    EXPECT_EQ(list[0].chance.GetChance(), 10);  // ineligible entries regrow too
    EXPECT_EQ(list[1].chance.GetChance(), 0);
    EXPECT_EQ(list[2].chance.GetChance(), 10);

    // The only eligible weight is now 0: nothing to draw, so entry 0 is picked and the
    // random source is not touched.
    std::uint64_t before = random.state();
    EXPECT_EQ(Utils::WeightedDraw(list, record, usable, random), 0);
    EXPECT_EQ(random.state(), before);
    EXPECT_EQ(list[0].chance.GetChance(), 0);
    EXPECT_EQ(list[1].chance.GetChance(), 10);
    EXPECT_EQ(list[2].chance.GetChance(), 20);
}

TEST(Utils, DrawsOverPlainRecordsShareOutByWeight) {
    std::vector<PR> records(3);
    // Use now sets the weight back to 100, so earlier draws do not shift later ones.
    for (auto& r : records) r.m_usedChance = 100;  // keep weights fixed
    // With a full weight of 0, regrowth is capped at 0 and the entry stays out of the draw.
    records[2].m_spawnChance = 0;
    records[2].Load();
    Random random(42);
    int counts[3] = {};
    for (int i = 0; i < 2000; ++i) ++counts[Utils::WeightedDraw(records, anyEntry, random)];
    EXPECT_EQ(counts[2], 0);
    // Two equal weights should get about 1000 of the 2000 draws each; 800 leaves ample room for
    // chance.
    EXPECT_GT(counts[0], 800);
    EXPECT_GT(counts[1], 800);
    std::vector<PR> none;
    // An empty list has no entry 0 to fall back on, so the draw reports -1.
    EXPECT_EQ(Utils::WeightedDraw(none, anyEntry, random), -1);
}
