// Pools and caches: the cache depot's lists, the particle manager's effect copies and their
// lifetime components, the backdrop spawner's strips (preparation, stacking, recycling, reset
// and snap-back) and the object pooler.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "run/Background.h"
#include "run/BackgroundSystem.h"
#include "run/CacheDepot.h"
#include "run/DestroyEffect.h"
#include "run/DisableEffect.h"
#include "run/FollowBall.h"
#include "run/ObjectPooler.h"
#include "run/ParticleManager.h"

using namespace cc;

namespace {

constexpr float kHalfView = 8.888889f;  // half the main camera's default view height

// Compares axis by axis with an absolute tolerance. The checks do not abort, so one call can
// report several axes, but a failure names this helper's line and not the caller's.
void expectVec(Vec3 got, Vec3 want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

// World and resources for one test, with their own resource root. The particle, backdrop and
// pooler scenes below build on it; base members exist before derived ones, so a derived scene can
// call load() from its own member initialisers.
struct PoolScene {
    Resources res{CC_TEST_DATA_DIR};
    std::unique_ptr<World> world = std::make_unique<World>();
    // Has to stay declared after world: members are initialised in declaration order and this one
    // dereferences the pointer.
    World& w = *world;

    // Adds the "pools/" folder itself and reads through this scene's own res, so
    // Resources::shared() plays no part in templates loaded here.
    std::shared_ptr<const Prefab> load(const std::string& name) {
        return res.LoadPrefab("pools/" + name);
    }
    CacheDepot& addDepot(const std::string& name = "CacheDepot") {
        return w.CreateObject(name).AddComponent<CacheDepot>();
    }
    void steps(int n) {
        // One step is one frame. Times in the tests are counted this way: 0.25 s is 15 steps, 0.5
        // s is 30.
        for (int i = 0; i < n; ++i) w.Step();
    }
    // The main camera at height y (a view 17.78 units high).
    GameObject& addCamera(float y) {
        GameObject& cam = w.CreateObject("Main Camera");
        cam.setTag(Camera::kMainCameraTag);
        cam.setPosition({0, y, -10});
        cam.AddComponent<Camera>();
        return cam;
    }
};

// Counts the slots that hold an object. This differs from m_items.size(), which also counts empty
// slots: a list freshly reserved with 3 slots has size 3 and a live count of 0.
int liveCount(const CacheDepot::CachedItems& list) {
    return static_cast<int>(list.Instances().size());
}

// Free instances are the ones switched off, so live minus free leaves those in use. Empty slots
// appear in neither number.
int activeCount(const CacheDepot::CachedItems& list) {
    return liveCount(list) - static_cast<int>(list.FreeInstances().size());
}

// Points the shared resources at the test data for one test.
struct SharedRootGuard {
    // Read before the constructor body changes the root, so it holds the previous one. The
    // destructor puts it back even when a failed ASSERT leaves the test early, which keeps later
    // tests unaffected.
    std::filesystem::path old = Resources::shared().root();
    SharedRootGuard() { Resources::shared().setRoot(CC_TEST_DATA_DIR); }
    ~SharedRootGuard() { Resources::shared().setRoot(old); }
};

}  // namespace

// ------------------------------------------------------------------------------ depot

TEST(CacheDepot, CachesCopiesIntoNamedListsUnderTheirGroupingObject) {
    PoolScene s;
    CacheDepot& depot = s.addDepot();
    EXPECT_FALSE(depot.IsLoaded());
    EXPECT_EQ(depot.GetCachedItemList("Particles"), nullptr);

    auto spark = s.load("Spark");
    // The third argument decides whether the copy is parked switched off (true) or left on
    // (false). Without a slot index the copy goes to the end of the list, so caching order is list
    // order.
    GameObject& off = depot.CacheInstance("Particles", *spark, true);
    GameObject& on = depot.CacheInstance("Particles", *spark, false);
    // The ASSERTs guard what follows: list is dereferenced below, and a plain EXPECT would carry
    // on into a null pointer.
    ASSERT_TRUE(depot.IsLoaded());
    CacheDepot::CachedItems* list = depot.GetCachedItemList("Particles");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_items.size(), 2u);
    EXPECT_EQ(list->m_items[0].get(), &off);
    EXPECT_EQ(list->m_items[1].get(), &on);

    // The grouping object is named after the key and sits under the depot.
    ASSERT_TRUE(list->parent);
    EXPECT_EQ(list->parent->name(), "Particles");
    EXPECT_EQ(list->parent->parent(), &depot.gameObject());
    for (GameObject* o : {&off, &on}) {
        EXPECT_EQ(o->parent(), list->parent.get());
        EXPECT_EQ(o->name(), "Spark");
        expectVec(o->position(), {0, -100, 0});
        ASSERT_NE(o->find("Glow"), nullptr);  // the whole template
    }
    EXPECT_FALSE(off.activeSelf());
    EXPECT_TRUE(on.activeSelf());

    // A moved depot carries its lists along (the snap-back moves the depot).
    depot.gameObject().setPosition({0, -100, 0});
    // The parked copy sits 100 below the depot. With the depot itself at -100 the sum is -200,
    // passed down through the grouping object in between.
    expectVec(off.position(), {0, -200, 0});
}

TEST(CacheDepot, ReservedSlotsAreFilledByIndexAndCheckedFirst) {
    PoolScene s;
    CacheDepot& depot = s.addDepot();
    auto spark = s.load("Spark");
    // Reserving makes empty slots, not objects. The list exists from here on, although it has
    // nothing to hand out.
    depot.CreateItemList("Challenge", 3);
    CacheDepot::CachedItems* list = depot.GetCachedItemList("Challenge");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_items.size(), 3u);
    EXPECT_EQ(liveCount(*list), 0);
    EXPECT_EQ(depot.GetRandomInstance("Challenge"), nullptr);  // empty slots are not free

    // The last argument is the slot to fill. The list keeps its size of 3 and the neighbouring
    // slots stay empty.
    GameObject& second = depot.CacheInstance("Challenge", *spark, true, 1);
    EXPECT_EQ(list->m_items.size(), 3u);
    EXPECT_FALSE(list->m_items[0]);
    EXPECT_EQ(list->m_items[1].get(), &second);
    EXPECT_FALSE(list->m_items[2]);

    // More slots on the same list; a slot that does not exist is refused before anything
    // is made.
    depot.CreateItemList("Challenge", 2);
    // 3 + 2 slots. The pointer taken before the second reservation is still the one in use, so
    // extending a list must not move or replace it.
    EXPECT_EQ(list->m_items.size(), 5u);
    const size_t objects = s.w.objectCount();
    // Valid slots are now 0 to 4: 5 is the first one past the end, 9 lies further out and -2 is
    // negative. For "Nothing" there is no list, so no index can be valid.
    for (int bad : {5, 9, -2}) {
        EXPECT_THROW(depot.CacheInstance("Challenge", *spark, true, bad), std::out_of_range) << bad;
        EXPECT_THROW(depot.CacheInstance("Nothing", *spark, true, bad), std::out_of_range) << bad;
    }
    // An unchanged object count shows that the refused calls left neither a stray copy nor a
    // grouping object behind. The next check shows the same for the list.
    EXPECT_EQ(s.w.objectCount(), objects);
    EXPECT_EQ(depot.GetCachedItemList("Nothing"), nullptr);
}

TEST(CacheDepot, CachesFromAResourcePath) {
    // Needed because the string overload is given only a path, not a Resources object. The path
    // must therefore carry the "pools/" folder that load() would otherwise add.
    SharedRootGuard root;
    PoolScene s;
    CacheDepot& depot = s.addDepot();
    depot.CreateItemList("Challenge", 2);
    GameObject& chunk = depot.CacheInstance("Challenge", std::string("pools/Crate"), true, 0);
    EXPECT_EQ(depot.GetCachedItemList("Challenge")->m_items[0].get(), &chunk);
    EXPECT_EQ(chunk.name(), "Crate");
    EXPECT_FALSE(chunk.activeSelf());
    expectVec(chunk.position(), {0, -100, 0});
    // The load fails before slot 1 is touched, so the slot stays empty and can still be filled
    // later.
    EXPECT_THROW(depot.CacheInstance("Challenge", std::string("pools/NoSuchChunk"), true, 1),
                 DataError);
    EXPECT_FALSE(depot.GetCachedItemList("Challenge")->m_items[1]);
}

TEST(CacheDepot, LooksUpFreeInstancesByNameInListOrder) {
    PoolScene s;
    CacheDepot& depot = s.addDepot();
    auto spark = s.load("Spark");
    auto puff = s.load("Puff");
    // Slot order is puff 0, sparks 1 and 2. The lookups below return the first match in this order
    // that is switched off, so s1 comes before s2 while both are free.
    GameObject& p0 = depot.CacheInstance("Particles", *puff, true);
    GameObject& s1 = depot.CacheInstance("Particles", *spark, true);
    GameObject& s2 = depot.CacheInstance("Particles", *spark, true);

    EXPECT_EQ(depot.GetInstanceOfType("Particles", "Spark"), &s1);
    EXPECT_EQ(depot.GetInstanceOfType("Particles", "Puff"), &p0);
    EXPECT_EQ(depot.GetInstanceOfType("Particles", "Spar"), nullptr);  // exact names only
    EXPECT_EQ(depot.GetInstanceOfType("Other", "Spark"), nullptr);

    s1.SetActive(true);  // in use
    EXPECT_EQ(depot.GetInstanceOfType("Particles", "Spark"), &s2);
    s2.SetActive(true);
    EXPECT_EQ(depot.GetInstanceOfType("Particles", "Spark"), nullptr);

    // Free means switched off, wherever the copy is parked.
    GameObject& holder = s.w.CreateObject("Holder");
    // Moving a copy to another parent does not take it out of its list. Only its active flag
    // decides whether the lookup may return it.
    s2.SetParent(&holder);
    s2.SetActive(false);
    EXPECT_EQ(depot.GetInstanceOfType("Particles", "Spark"), &s2);

    // An instance destroyed with its new parent leaves an empty slot.
    s.w.Destroy(holder);
    // The step lets the destruction take effect. s2 goes too, because it is now a child of the
    // holder.
    s.steps(1);
    const CacheDepot::CachedItems& list = *depot.GetCachedItemList("Particles");
    // The dead copy's slot is kept, so the other copies keep their indices. Code that walks
    // m_items has to expect empty entries.
    ASSERT_EQ(list.m_items.size(), 3u);
    EXPECT_FALSE(list.m_items[2]);
    EXPECT_EQ(depot.GetInstanceOfType("Particles", "Spark"), nullptr);

    // Slot 2 is empty at this point, so this also shows that DisableAll copes with a gap in the
    // list.
    depot.DisableAll("Particles");
    EXPECT_FALSE(s1.activeSelf());
    EXPECT_EQ(depot.GetInstanceOfType("Particles", "Spark"), &s1);
    depot.DisableAll("NoSuchList");  // nothing happens
}

TEST(CacheDepot, RandomInstanceIsDrawnOnlyAmongFreeOnes) {
    PoolScene s;
    CacheDepot& depot = s.addDepot();
    auto strip = s.load("StripA");
    std::vector<GameObject*> all;
    for (int i = 0; i < 5; ++i) all.push_back(&depot.CacheInstance("Background", *strip, true));
    all[1]->SetActive(true);
    all[3]->SetActive(true);

    std::set<GameObject*> seen;
    // With three free strips and even draws, the chance of missing a given one in 200 tries is
    // (2/3)^200, about 6e-36. That lets the test demand the exact set below without fixing a
    // random seed.
    for (int i = 0; i < 200; ++i) {
        GameObject* o = depot.GetRandomInstance("Background");
        ASSERT_NE(o, nullptr);
        EXPECT_FALSE(o->activeSelf());
        seen.insert(o);
    }
    EXPECT_EQ(seen, (std::set<GameObject*>{all[0], all[2], all[4]}));

    for (GameObject* o : all) o->SetActive(true);
    EXPECT_EQ(depot.GetRandomInstance("Background"), nullptr);  // all in use
    EXPECT_EQ(depot.GetRandomInstance("NoSuchList"), nullptr);
}

TEST(CacheDepot, SurvivesSceneLoadsAndALaterDuplicateDestroysItself) {
    PoolScene s;
    CacheDepot& depot = s.addDepot();
    depot.CacheInstance("Particles", *s.load("Spark"), true);
    s.steps(1);
    EXPECT_EQ(CacheDepot::InstanceIn(s.w), &depot);
    EXPECT_TRUE(depot.gameObject().keepAlive());

    // Unloading spares the depot because it is marked keepAlive. Its copies are spared with it,
    // since they hang below it through the grouping object.
    s.w.UnloadScene();
    ASSERT_EQ(CacheDepot::InstanceIn(s.w), &depot);
    EXPECT_EQ(liveCount(*depot.GetCachedItemList("Particles")), 1);

    // The next scene brings its own depot: it goes, the first stays.
    Ref<GameObject> duplicate = &s.addDepot("CacheDepot (scene)").gameObject();
    // A Ref reads as empty once its object is destroyed, so the check after this step is valid
    // where a raw pointer would dangle.
    s.steps(1);
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(CacheDepot::InstanceIn(s.w), &depot);
}

// ---------------------------------------------------------------------- particles

namespace {

// A scene with one manager and two effects. Once prepared, the "Particles" list has sparks in
// slots 0 to 2 and the puff in slot 3; later tests use these indices directly.
struct ParticleScene : PoolScene {
    ParticleManager* pm = nullptr;
    CacheDepot* depot = nullptr;
    std::shared_ptr<const Prefab> spark = load("Spark");
    std::shared_ptr<const Prefab> puff = load("Puff");

    // A particle manager with three sparks and one puff, and a depot.
    explicit ParticleScene(bool withDepot = true) {
        pm = &w.CreateObject("ParticleManager").AddComponent<ParticleManager>();
        // The second value is the number of copies to cache, and with it the number of that effect
        // that can be shown at the same time.
        pm->Particles = {{spark, 3}, {puff, 1}};
        if (withDepot) depot = &addDepot();
    }
    // Preparation done: one frame's wait, then one effect per frame.
    void prepared() {
        // Four frames: the wait, the sparks, the puff, and one more that ends the pass. A failed
        // ASSERT in here leaves only this helper; the calling test goes on.
        steps(4);
        ASSERT_FLOAT_EQ(pm->loadingPercentage, 1);
    }
};

}  // namespace

TEST(ParticleManager, PreparesEveryEffectOnePerFrameOnceADepotExists) {
    ParticleScene s(false);
    // Preparation does not give up or fail while no depot exists. It stays at 0 and starts when
    // one appears, so the two objects can be created in either order.
    s.steps(5);  // no depot: it waits
    EXPECT_FLOAT_EQ(s.pm->loadingPercentage, 0);
    EXPECT_TRUE(s.pm->gameObject().keepAlive());

    s.depot = &s.addDepot();
    // Then: the sparks (3 x 0.5 / 3), a frame later the puff (0.5), a frame later the end.
    const float want[] = {0.5f, 1.f, 1.f};
    for (float pct : want) {
        s.steps(1);
        // The first value is a sum of three float steps of about 0.1667, hence a tolerance in
        // place of an exact comparison.
        EXPECT_NEAR(s.pm->loadingPercentage, pct, 1e-5f);
    }
    const CacheDepot::CachedItems* list = s.depot->GetCachedItemList("Particles");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_items.size(), 4u);
    EXPECT_EQ(list->FreeInstances().size(), 4u);
    EXPECT_EQ(list->m_items[0]->name(), "Spark");
    EXPECT_EQ(list->m_items[3]->name(), "Puff");
}

// A spawn switches on a free cached copy and makes no new one. The cache count is therefore a hard
// limit, unlike the object pooler, which grows when its instances are in use.
TEST(ParticleManager, AnEffectShowsAtMostItsCacheCountAtOnce) {
    ParticleScene s;
    s.prepared();
    EXPECT_EQ(s.pm->SpawnParticle(nullptr, Vec3{0, 0, 0}, 0.f), nullptr);

    std::set<GameObject*> shown;
    for (int i = 0; i < 3; ++i) {
        GameObject* fx = s.pm->SpawnParticle(s.spark.get(), Vec3{1.f * i, 2, 0}, 45.f);
        ASSERT_NE(fx, nullptr) << i;
        EXPECT_TRUE(fx->activeInHierarchy());
        expectVec(fx->position(), {1.f * i, 2, 0});
        EXPECT_NEAR(fx->rotation(), 45.f, 1e-4f);
        // Collected in a set, so handing out the same copy twice would show up as fewer than three
        // entries.
        shown.insert(fx);
    }
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(s.pm->SpawnParticle(s.spark.get(), Vec3{0, 0, 0}, 0.f), nullptr);  // a fourth
    // Another effect has its own copies.
    EXPECT_NE(s.pm->SpawnParticle(s.puff.get(), Vec3{0, 0, 0}, 0.f), nullptr);
}

TEST(ParticleManager, EffectsWithoutDepotOrDuplicateManagerFindNothing) {
    ParticleScene s(false);
    s.steps(2);
    // Without a depot there is no list to take a copy from. The caller gets null and has to expect
    // it, just as when all copies are in use.
    EXPECT_EQ(s.pm->SpawnParticle(s.spark.get(), Vec3{0, 0, 0}, 0.f), nullptr);

    Ref<GameObject> second = &s.w.CreateObject("ParticleManager 2");
    second->AddComponent<ParticleManager>();
    s.steps(1);
    // The later manager is destroyed within one step, and the first stays registered. This is the
    // rule the depot follows too.
    EXPECT_FALSE(second);
    EXPECT_EQ(ParticleManager::InstanceIn(s.w), s.pm);
}

TEST(ParticleManager, ParkedCopyEndsBackUnderTheManagerAndIsHandedOutAgain) {
    ParticleScene s;
    s.prepared();
    GameObject& barrel = s.w.CreateObject("Barrel");
    barrel.setPosition({3, 4, 0});

    // This overload takes a parent in place of a position: the copy becomes the barrel's child at
    // local zero and so appears where the barrel stands.
    GameObject* fx = s.pm->SpawnParticle(s.spark.get(), barrel);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->parent(), &barrel);
    expectVec(fx->localPosition(), {0, 0, 0});
    expectVec(fx->position(), {3, 4, 0});
    EXPECT_TRUE(fx->activeInHierarchy());

    // It follows its parent while it plays, then (0.5 s) goes back under the manager, off.
    s.steps(10);
    barrel.setPosition({5, 4, 0});
    expectVec(fx->position(), {5, 4, 0});
    // 10 + 18 = 28 frames, two short of the 30 that make 0.5 s. The three steps after the check
    // bring it to 31, just past the end.
    s.steps(18);
    EXPECT_TRUE(fx->activeSelf());  // 28 frames: still on
    s.steps(3);
    EXPECT_FALSE(fx->activeSelf());
    // Going back under the manager matters for the copy's life: left under the barrel, it would be
    // destroyed along with it and its slot would be lost.
    EXPECT_EQ(fx->parent(), &s.pm->gameObject());

    // A copy parked under another parent, switched off, is free: it is taken again and
    // moved to its new place (here the first free copy in list order).
    GameObject* other = s.depot->GetInstanceOfType("Particles", "Spark");
    // The first effect has ended, so the three sparks are all off and the lookup returns the one
    // in slot 0. It is still off when moved to the barrel, and so still free.
    ASSERT_NE(other, nullptr);
    other->SetParent(&barrel);
    GameObject& coin = s.w.CreateObject("Coin");
    coin.setPosition({-2, 7, 0});
    GameObject* again = s.pm->SpawnParticle(s.spark.get(), coin);
    EXPECT_EQ(again, other);
    EXPECT_EQ(again->parent(), &coin);
    expectVec(again->position(), {-2, 7, 0});
}

TEST(DisableEffect, StandsStillWhileThePauseHoldsTheClock) {
    ParticleScene s;
    s.prepared();
    GameObject* fx = s.pm->SpawnParticle(s.spark.get(), Vec3{0, 0, 0}, 0.f);
    ASSERT_NE(fx, nullptr);
    // 15 frames use up 0.25 s of the effect's 0.5 s.
    s.steps(15);
    s.w.time().timeScale = 0;  // paused
    s.steps(100);
    EXPECT_TRUE(fx->activeSelf());
    // The timer counts down by game time: 0.5 - 0.25 leaves 0.25, and the 100 paused frames take
    // nothing off because timeScale is 0.
    EXPECT_NEAR(fx->GetComponent<DisableEffect>()->m_timer, 0.25f, 1e-3f);
    s.w.time().timeScale = 1;
    // 15 + 17 = 32 running frames, just past the 30 that the effect lasts.
    s.steps(17);
    EXPECT_FALSE(fx->activeSelf());

    // Taken again, it has its full time.
    GameObject* next = s.pm->SpawnParticle(s.spark.get(), Vec3{0, 0, 0}, 0.f);
    ASSERT_NE(next, nullptr);
    // The timer is refilled when the copy is switched on. Otherwise a reused copy would start with
    // the spent timer of its last use and vanish at once.
    EXPECT_FLOAT_EQ(next->GetComponent<DisableEffect>()->m_timer, 0.5f);
}

TEST(DisableEffect, StaysWhereItIsWithoutTheParticleManager) {
    PoolScene s;
    GameObject& holder = s.w.CreateObject("Holder");
    GameObject& fx = s.w.CreateObject("Effect", &holder);
    auto& d = fx.AddComponent<DisableEffect>();
    // 0.1 s is 6 frames, so the 8 steps below are enough for the effect to end.
    d.time = 0.1f;
    d.BelongsToParticleManager = true;
    s.steps(8);
    // Switching off does not depend on the manager. With none present only the move to a new
    // parent is skipped.
    EXPECT_FALSE(fx.activeSelf());
    EXPECT_EQ(fx.parent(), &holder);

    // Not the manager's: it stays under its parent even when a manager exists.
    s.w.CreateObject("ParticleManager").AddComponent<ParticleManager>();
    // A manager exists from here on, so the BelongsToParticleManager flag alone decides whether
    // the effect leaves its parent.
    GameObject& own = s.w.CreateObject("Own", &holder);
    auto& d2 = own.AddComponent<DisableEffect>();
    d2.time = 0.1f;
    d2.BelongsToParticleManager = false;
    s.steps(8);
    EXPECT_FALSE(own.activeSelf());
    EXPECT_EQ(own.parent(), &holder);
}

TEST(DestroyEffect, DestroysItsObjectAndLeavesAnEmptySlot) {
    ParticleScene s;
    s.prepared();
    GameObject* fx = s.pm->SpawnParticle(s.puff.get(), Vec3{0, 0, 0}, 0.f);
    ASSERT_NE(fx, nullptr);
    Ref<GameObject> ref = fx;
    s.steps(14);  // 0.25 s is 15 frames
    EXPECT_TRUE(ref);
    // 14 + 2 = 16 frames, one past the 15 of the puff's lifetime.
    s.steps(2);
    EXPECT_FALSE(ref);
    const CacheDepot::CachedItems& list = *s.depot->GetCachedItemList("Particles");
    EXPECT_EQ(list.m_items.size(), 4u);
    // Slot 3 is the puff's, after the three sparks. The list keeps its four slots although one
    // object is gone.
    EXPECT_FALSE(list.m_items[3]);
    // The lost copy is not made again. An effect that destroys itself uses up its cached copy for
    // good, whereas DisableEffect gives the copy back for reuse.
    EXPECT_EQ(s.pm->SpawnParticle(s.puff.get(), Vec3{0, 0, 0}, 0.f), nullptr);
}

TEST(DestroyEffect, ACopySwitchedOffBeforeItsTimeGoesWhenSwitchedOnAgain) {
    PoolScene s;
    GameObject& fx = s.w.CreateObject("Effect");
    fx.AddComponent<DestroyEffect>().time = 0.25f;
    s.steps(5);
    fx.SetActive(false);
    // 5 + 30 = 35 frames lie well past the 15 of the lifetime, yet the object is not destroyed
    // while it is switched off.
    s.steps(30);
    Ref<GameObject> ref = &fx;
    EXPECT_TRUE(ref);
    fx.SetActive(true);
    // One step is enough because the time spent switched off counts. Had the timer stood still
    // meanwhile, 10 of the 15 frames would be left.
    s.steps(1);
    EXPECT_FALSE(ref);
}

// ---------------------------------------------------------------------- backdrops

namespace {

// A scene with a depot and one spawner. The depot comes first, in the constructor, so that the
// spawner finds it as soon as it is enabled.
struct BackdropScene : PoolScene {
    CacheDepot* depot = nullptr;
    GameObject* holder = nullptr;
    BackgroundSystem* bs = nullptr;

    BackdropScene() { depot = &addDepot(); }

    // A spawner (on its own object, like GameManager's) with the named strip templates.
    BackgroundSystem& addSystem(const std::vector<std::string>& strips, int limit = -1,
                                bool active = true) {
        // Built detached so that templates and limit are in place before the component wakes.
        // Attaching enables it, and enabling already makes the first template's copies; fields set
        // later would miss that.
        holder = &w.CreateDetached("GameManager");
        bs = &holder->AddComponent<BackgroundSystem>();
        for (auto& n : strips) bs->BackgroundPrefabs.emplace_back(load(n));
        bs->SpawnLimitCount = limit;
        if (!active) bs->setEnabled(false);
        w.Attach(*holder, nullptr);
        return *bs;
    }
    // Null until a copy has been cached, and only usable after addSystem(). stack() dereferences
    // the result, so tests with a limit of 0 must not call it.
    const CacheDepot::CachedItems* strips() const {
        return depot->GetCachedItemList(bs->BackgroundCacheString);
    }
    // Active strips, lowest first.
    std::vector<GameObject*> stack() const {
        std::vector<GameObject*> on;
        for (GameObject* o : strips()->Instances())
            if (o->activeSelf()) on.push_back(o);
        // List order is the order of making, not of stacking, so the strips are sorted by height.
        // Local height is used because it does not change when the depot is moved.
        std::sort(on.begin(), on.end(), [](GameObject* a, GameObject* b) {
            return a->localPosition().y < b->localPosition().y;
        });
        return on;
    }
    // Stacks with the chunk spawner's default margin until nothing more is added.
    int stackUp(int frames = 30) {
        // Runs the full number of frames without stopping early; with a still camera the stack
        // fills up and the remaining frames add nothing. Strips are counted before the step, so
        // one switched off during the step does not distort the number.
        int added = 0;
        for (int i = 0; i < frames; ++i) {
            const size_t before = stack().size();
            // The -20 extends the target to 20 units above the view's top edge: with the camera at
            // 0 that is 8.89 + 20 = 28.89.
            bs->UpdateStack(-20);
            added += static_cast<int>(stack().size() - before);
            // The difference is unsigned. If the stack shrank here the result would wrap to a huge
            // number and fail the check as well.
            EXPECT_LE(stack().size() - before, 1u);  // at most one strip a frame
            w.Step();
        }
        return added;
    }
};

}  // namespace

TEST(BackgroundSystem, FreshDefaults) {
    World w;
    auto& bs = w.CreateObject("GameManager").AddComponent<BackgroundSystem>();
    EXPECT_TRUE(bs.BackgroundPrefabs.empty());
    EXPECT_EQ(bs.BackgroundCacheString, "Background");
    expectVec(bs.StartPos, {0, 0, 10});
    expectVec(bs.cachedPos, {0, 0, 10});
    EXPECT_EQ(bs.SpawnLimitCount, -1);
    EXPECT_FLOAT_EQ(bs.SpawnInAdvance, 0);
    EXPECT_FALSE(bs.m_lastObject);
    // With no templates there is nothing to share the twelve among, so the answer has to be 0 and
    // not a division by zero.
    EXPECT_EQ(bs.CopiesPerTemplate(), 0);
}

TEST(BackgroundSystem, CopiesPerTemplateShareTwelveUnlessLimited) {
    struct Case {
        std::vector<std::string> strips;
        int limit;
        int perTemplate;
    };
    // Without a limit each template gets 12 divided by the number of templates, rounded down: 12/3
    // = 4, 12/5 = 2 (ten strips in all), 12/1 = 12. A limit of 0 or more replaces that share and
    // counts per template, not in total, so two templates with limit 3 make six strips.
    const std::vector<Case> cases = {
        {{"StripA", "StripB", "StripC"}, -1, 4},
        {{"StripA", "StripB", "StripC", "StripD", "StripE"}, -1, 2},
        {{"StripA"}, -1, 12},
        {{"StripA", "StripB"}, 3, 3},
        {{"StripA", "StripB", "StripC"}, 0, 0},
    };
    for (const Case& c : cases) {
        BackdropScene s;
        BackgroundSystem& bs = s.addSystem(c.strips, c.limit);
        EXPECT_EQ(bs.CopiesPerTemplate(), c.perTemplate);
        // One template is made per frame, the first already on enabling, and one more frame ends
        // the pass. Three templates need three steps, so this leaves one to spare.
        s.steps(static_cast<int>(c.strips.size()) + 1);
        // Reaches 1 even when the limit is 0 and nothing is made, so whoever waits for the loading
        // does not hang.
        EXPECT_FLOAT_EQ(bs.loadingPercentage, 1);
        const CacheDepot::CachedItems* list = s.strips();
        const int total = c.perTemplate * static_cast<int>(c.strips.size());
        if (total == 0) {
            EXPECT_EQ(list, nullptr);  // nothing made, no list
            continue;
        }
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(liveCount(*list), total);
        EXPECT_EQ(activeCount(*list), 0);
        // In template order, `perTemplate` copies each.
        for (size_t i = 0; i < c.strips.size(); ++i)
            EXPECT_EQ(list->m_items[i * static_cast<size_t>(c.perTemplate)]->name(), c.strips[i]);
    }
}

TEST(BackgroundSystem, FirstActivationMakesOneTemplatePerFrame) {
    BackdropScene s;
    BackgroundSystem& bs = s.addSystem({"StripA", "StripB", "StripC"});
    // Enabling made the first template's copies at once.
    EXPECT_EQ(liveCount(*s.strips()), 4);
    EXPECT_NEAR(bs.loadingPercentage, 4.f / 12, 1e-5f);
    // The pass of the first activation finds the list and reports 1; the first pass goes on
    // adding the others on top of that, and ends at 1.
    const float want[] = {1 + 4.f / 12, 1 + 8.f / 12, 1};
    // The second template brings 4 + 4 = 8 copies and the third 12. The last step makes nothing:
    // it only ends the pass and brings the percentage from about 1.67 back to 1.
    const int made[] = {8, 12, 12};
    for (int i = 0; i < 3; ++i) {
        s.steps(1);
        EXPECT_NEAR(bs.loadingPercentage, want[i], 1e-5f) << i;
        EXPECT_EQ(liveCount(*s.strips()), made[i]) << i;
    }
}

TEST(BackgroundSystem, WaitsForADepot) {
    PoolScene s;
    GameObject& gm = s.w.CreateObject("GameManager");
    auto& bs = gm.AddComponent<BackgroundSystem>();
    // Here the templates can be set after the component is added, because without a depot the
    // spawner has made nothing yet.
    bs.BackgroundPrefabs = {TemplateRef(s.load("StripA")), TemplateRef(s.load("StripB"))};
    s.steps(3);
    EXPECT_FLOAT_EQ(bs.loadingPercentage, 0);
    CacheDepot& depot = s.addDepot();
    s.steps(4);
    EXPECT_FLOAT_EQ(bs.loadingPercentage, 1);
    // Two templates share the twelve, six copies each.
    EXPECT_EQ(liveCount(*depot.GetCachedItemList("Background")), 12);
}

TEST(BackgroundSystem, TemplateWithoutBackgroundIsAClearError) {
    BackdropScene s;
    GameObject& gm = s.w.CreateDetached("GameManager");
    auto& bs = gm.AddComponent<BackgroundSystem>();
    bs.BackgroundPrefabs = {TemplateRef(s.load("NotAStrip"))};
    try {
        // Inside the try block because enabling makes the first copies at once, so the error can
        // come from here already. The step below covers an error raised a frame later.
        s.w.Attach(gm, nullptr);
        s.steps(1);
        FAIL() << "no error";
    } catch (const DataError& e) {
        // The message has to name both the template and the component it lacks, so that whoever
        // edits the data can find the place.
        EXPECT_NE(std::string(e.what()).find("pools/NotAStrip"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("no Background"), std::string::npos) << e.what();
    }
}

TEST(BackgroundSystem, StacksStripsUpToTheMarginAboveTheScreen) {
    BackdropScene s;
    s.addCamera(0);  // top edge at 8.89; strips until one starts at 28.89 or higher
    BackgroundSystem& bs = s.addSystem({"StripA", "StripB", "StripC"});
    s.steps(4);
    s.stackUp();
    std::vector<GameObject*> on = s.stack();
    // Five strips make the per-strip checks worthwhile and guarantee that the index on.size() - 2
    // below is valid.
    ASSERT_GE(on.size(), 5u);
    // Each strip stands on the one below, one unit deeper; the first at StartPos.
    float y = 0;
    // y adds up the heights of the strips below. If the lowest is 4 high, it stands at y 0 and
    // depth 10, and the next at y 4 and depth 11.
    for (size_t i = 0; i < on.size(); ++i) {
        expectVec(on[i]->localPosition(), {0, y, 10.f + static_cast<float>(i)});
        y += on[i]->GetComponent<Background>()->m_height;
    }
    EXPECT_EQ(bs.m_lastObject.get(), on.back()->GetComponent<Background>());
    // cachedPos is the top edge of the stack, which is where the next strip will stand.
    EXPECT_NEAR(bs.cachedPos.y, y, 1e-4f);
    // The last strip starts at or above 28.89, the one below it did not.
    EXPECT_GE(on.back()->position().y + 1e-4f, 20 + kHalfView);
    EXPECT_LT(on[on.size() - 2]->position().y, 20 + kHalfView);

    // SpawnInAdvance reaches further; the camera climbing does too.
    bs.SpawnInAdvance = 10;
    // The target rises by 10, from 28.89 to 38.89, so at least one more strip is needed. As
    // before, only the topmost strip may start at or beyond it.
    EXPECT_GE(s.stackUp(), 1);
    EXPECT_LT(s.stack()[s.stack().size() - 2]->position().y, 30 + kHalfView);
}

TEST(BackgroundSystem, NoFreeStripOrNoTemplatesAddsNothing) {
    BackdropScene s;
    s.addCamera(500);  // far too high for twelve strips
    BackgroundSystem& bs = s.addSystem({"StripA", "StripB", "StripC"});
    s.steps(4);
    // The target is 500 + 8.89 + 20 = 528.89, out of reach. Twelve frames use up the twelve strips
    // and the other eight find none free, which adds nothing and raises no error.
    EXPECT_EQ(s.stackUp(20), 12);
    EXPECT_EQ(activeCount(*s.strips()), 12);
    EXPECT_FALSE(bs.AddStrip());

    BackdropScene idle;
    idle.addCamera(0);
    BackgroundSystem& none = idle.addSystem({"StripA", "StripB", "StripC"}, 0);
    idle.steps(4);
    // With a limit of 0 the depot has no list for the spawner at all. Both calls have to cope with
    // that and not only with a list whose strips are all in use.
    none.UpdateStack(-20);
    EXPECT_FALSE(none.AddStrip());
    EXPECT_FALSE(none.m_lastObject);
}

TEST(BackgroundSystem, RunResetSwitchesOffEveryStripAndRestartsAtStartPos) {
    BackdropScene s;
    GameObject& cam = s.addCamera(0);
    BackgroundSystem& bs = s.addSystem({"StripA", "StripB", "StripC"});
    bs.StartPos = {0, -3, 12};
    s.steps(4);
    s.stackUp();
    ASSERT_GT(s.stack().size(), 3u);

    // The run reset disables and re-enables the spawners.
    bs.setEnabled(false);
    bs.setEnabled(true);
    // Checked without a step in between: the reset takes effect within the setEnabled calls, so no
    // strip of the old run is left for the next frame.
    EXPECT_EQ(activeCount(*s.strips()), 0);
    EXPECT_FLOAT_EQ(bs.loadingPercentage, 1);
    EXPECT_FALSE(bs.m_lastObject);
    // Enabling reads StartPos afresh, so the value set above, after the first activation, applies
    // from this reset on.
    expectVec(bs.cachedPos, {0, -3, 12});
    EXPECT_EQ(liveCount(*s.strips()), 12);  // nothing new made

    cam.setPosition({0, 0, -10});
    s.stackUp(1);
    ASSERT_EQ(s.stack().size(), 1u);
    expectVec(s.stack()[0]->localPosition(), {0, -3, 12});
}

TEST(BackgroundSystem, ARunResetDuringPreparationStillMakesEveryTemplate) {
    BackdropScene s;
    BackgroundSystem& bs = s.addSystem({"StripA", "StripB", "StripC"});
    s.steps(1);
    // 8 of 12 copies: the list exists but the third template is still missing. An existing list is
    // therefore no proof that preparation has finished, and the reset must not take it as one.
    ASSERT_EQ(liveCount(*s.strips()), 8);
    // The first run's reset comes while the copies are still being made.
    bs.setEnabled(false);
    bs.setEnabled(true);
    EXPECT_EQ(activeCount(*s.strips()), 0);
    s.steps(3);
    EXPECT_FLOAT_EQ(bs.loadingPercentage, 1);
    EXPECT_EQ(liveCount(*s.strips()), 12);
    std::set<std::string> names;
    for (GameObject* o : s.strips()->Instances()) names.insert(o->name());
    // The count of 12 alone could also come from making one template twice. Three different names
    // rule that out.
    EXPECT_EQ(names.size(), 3u) << "every template has its copies";
    // Later resets make nothing new.
    bs.setEnabled(false);
    bs.setEnabled(true);
    s.steps(3);
    EXPECT_EQ(liveCount(*s.strips()), 12);
}

TEST(BackgroundSystem, SnapBackBringsTheNearestStripBackToStartDepth) {
    BackdropScene s;
    GameObject& cam = s.addCamera(0);
    BackgroundSystem& bs = s.addSystem({"StripA", "StripB", "StripC"});
    s.steps(4);
    s.stackUp();
    // The lower strips are recycled as the camera climbs.
    std::vector<GameObject*> on = s.stack();
    ASSERT_GE(on.size(), 5u);
    on[0]->SetActive(false);
    on[1]->SetActive(false);
    // Dropped here too, so that this vector matches the active strips and its first entry is the
    // nearest one left.
    on.erase(on.begin(), on.begin() + 2);
    std::vector<float> depths;
    for (GameObject* o : on) depths.push_back(o->position().z);
    // Strips start at depth 10 and go one deeper each, so with 10 and 11 switched off the nearest
    // is at 12.
    EXPECT_FLOAT_EQ(depths.front(), 12);

    // The snap-back: the depot (and with it the strips) moves down, the camera too.
    s.depot->gameObject().translate({0, -100, 0});
    cam.translate({0, -100, 0});
    // Each new strip goes one unit deeper, so depths would keep growing over a long run. The shift
    // is the nearest active depth minus StartPos.z, 12 - 10 = 2: strips at 12, 13 and 14 move to
    // 10, 11 and 12.
    bs.SnapBack();
    for (size_t i = 0; i < on.size(); ++i)
        EXPECT_NEAR(on[i]->position().z, depths[i] - 2, 1e-4f) << i;
    // Depth order unchanged; the next strip goes on top, one unit deeper, in level
    // coordinates above the last.
    const float lastY = on.back()->localPosition().y;
    const float lastH = on.back()->GetComponent<Background>()->m_height;
    // Raises the target by 20. Depot and camera moved down together, so the stack still reaches
    // its old target and stackUp(1) would otherwise add nothing.
    cam.translate({0, 20, 0});
    s.stackUp(1);
    std::vector<GameObject*> after = s.stack();
    GameObject* top = after.back();
    EXPECT_NEAR(top->localPosition().y, lastY + lastH, 1e-4f);
    // The new strip is one deeper than the shifted last one. A depth remembered from before the
    // shift would leave a gap of 2 in the order.
    EXPECT_NEAR(top->position().z, depths.back() - 2 + 1, 1e-4f);

    // With the nearest already at StartPos.z nothing moves.
    const float before = top->position().z;
    // The nearest strip is at 10 already, so the shift is 10 - 10 = 0 and a repeated call does no
    // harm.
    bs.SnapBack();
    EXPECT_FLOAT_EQ(top->position().z, before);
}

TEST(Background, SwitchesOffBelowTheCameraFollowersLowestView) {
    BackdropScene s;
    BackgroundSystem& bs = s.addSystem({"StripA"}, 3);  // height 4
    s.steps(2);
    // AddStrip places a strip without asking how far the view reaches, so the stack can be built
    // here with no camera in the scene.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(bs.AddStrip());
    std::vector<GameObject*> on = s.stack();  // at 0, 4 and 8: tops 4, 8 and 12
    ASSERT_EQ(on.size(), 3u);
    s.steps(2);
    EXPECT_EQ(s.stack().size(), 3u);  // no camera follower: nothing recycled

    // Lowest possible view: 30 - 10 - 8.89 = 11.11, above the tops 4 and 8, below 12.
    auto& follow = s.w.CreateObject("CameraRig").AddComponent<FollowBall>();
    s.steps(1);  // its start puts the highest point at 10: the lowest view at -8.89
    EXPECT_EQ(s.stack().size(), 3u);
    // Set by hand in place of a climb. A strip goes when its top edge, not its base, lies below
    // the lowest view: the strip at 8 starts below 11.11 but reaches up to 12 and stays.
    follow.m_highestPoint = 30;
    s.steps(1);
    EXPECT_FALSE(on[0]->activeSelf());
    EXPECT_FALSE(on[1]->activeSelf());
    EXPECT_TRUE(on[2]->activeSelf());
}

// ---------------------------------------------------------------------- object pool

namespace {

struct PoolerScene : PoolScene {
    ObjectPooler* pooler = nullptr;
    std::shared_ptr<const Prefab> crate = load("Crate");

    explicit PoolerScene(int count = 3) {
        // Detached until the configuration is filled in. The odd position and the rotation of 90
        // are there so that copies taking over the pooler's pose can be told from copies at the
        // origin.
        GameObject& o = w.CreateDetached("ObjectPooler");
        o.setPosition({2, 3, 0});
        o.setRotation(90);
        pooler = &o.AddComponent<ObjectPooler>();
        pooler->m_pooledObjectsConfig = {{crate, count}};
        w.Attach(o, nullptr);
    }
    // at() throws when there is no such pool, so this works only after the first step has made the
    // pools.
    std::vector<Ref<GameObject>>& crates() { return pooler->m_objectPools.at("Crate").m_instances; }
};

}  // namespace

TEST(ObjectPooler, PreparesCopiesAFrameAfterCreationAndRegistersWhenFirstActive) {
    PoolerScene s;
    EXPECT_EQ(ObjectPooler::InstanceIn(s.w), nullptr);  // not at creation
    EXPECT_TRUE(s.pooler->m_objectPools.empty());
    // The parent for the copies is set before the first step, although neither the pools nor the
    // registration exist yet.
    EXPECT_EQ(s.pooler->m_pooledObjectsParent.get(), &s.pooler->gameObject());
    s.steps(1);
    EXPECT_EQ(ObjectPooler::InstanceIn(s.w), s.pooler);
    ASSERT_EQ(s.pooler->m_objectPools.count("Crate"), 1u);
    EXPECT_EQ(s.pooler->m_objectPools.at("Crate").m_original.get(), s.crate.get());
    ASSERT_EQ(s.crates().size(), 3u);
    for (auto& r : s.crates()) {
        EXPECT_EQ(r->parent(), &s.pooler->gameObject());
        EXPECT_EQ(r->name(), "Crate");
        EXPECT_FALSE(r->activeSelf());
        expectVec(r->position(), {2, 3, 0});
        EXPECT_NEAR(r->rotation(), 90, 1e-4f);
        ASSERT_NE(r->find("Lid"), nullptr);
    }
    EXPECT_FALSE(s.pooler->gameObject().keepAlive());  // belongs to its scene
}

TEST(ObjectPooler, HandsOutFreeInstancesAndGrowsOnDemand) {
    PoolerScene s(2);
    s.steps(1);
    EXPECT_EQ(s.pooler->GetObjectInstance("Barrel"), nullptr);  // no such pool

    GameObject& chunk = s.w.CreateObject("Chunk");
    GameObject* a = s.pooler->GetObjectInstance("Crate");
    // Slot 0 is returned but not marked as taken. Until the caller switches it on, it still counts
    // as free and a second request could return it again.
    EXPECT_EQ(a, s.crates()[0].get());
    EXPECT_FALSE(a->activeSelf());  // the caller switches it on
    a->SetParent(&chunk, false);
    a->SetActive(true);
    EXPECT_EQ(s.pooler->GetObjectInstance("Crate"), s.crates()[1].get());
    s.crates()[1]->SetActive(true);

    // All in use: one more copy.
    GameObject* c = s.pooler->GetObjectInstance("Crate");
    ASSERT_NE(c, nullptr);
    // Growth adds one instance at the end and does not double the pool.
    EXPECT_EQ(s.crates().size(), 3u);
    EXPECT_EQ(s.crates()[2].get(), c);
    EXPECT_EQ(c->parent(), &s.pooler->gameObject());

    // A free instance parked elsewhere is brought home, keeping its own local pose.
    a->setLocalScale({-2, 2, 1});
    a->SetActive(false);
    // The mirrored scale set above survives the reuse. Since nothing is reset, a caller that needs
    // a particular pose has to set it itself.
    GameObject* again = s.pooler->GetObjectInstance("Crate");
    EXPECT_EQ(again, a);
    EXPECT_EQ(a->parent(), &s.pooler->gameObject());
    expectVec(a->localScale(), {-2, 2, 1});

    // A copy destroyed with its chunk leaves a slot that the next growth fills.
    a->SetParent(&chunk, false);
    a->SetActive(true);
    // The crate in slot 1 is still on from above, so with these two on none is free and the next
    // request has to grow the pool.
    c->SetActive(true);
    s.w.Destroy(chunk);
    s.steps(1);
    GameObject* d = s.pooler->GetObjectInstance("Crate");
    ASSERT_NE(d, nullptr);
    // Slot 0 went empty with the chunk. Growth fills it before extending the list, so repeated
    // losses of this kind do not make the list longer and longer.
    EXPECT_EQ(s.crates().size(), 3u);
    EXPECT_EQ(s.crates()[0].get(), d);

    s.pooler->DisableAll();
    for (auto& r : s.crates()) EXPECT_FALSE(r->activeSelf());
}

TEST(ObjectPooler, MissingTemplateIsReportedPerCopyAndGivesNothing) {
    PoolerScene s(1);
    // The configuration can still be changed here because the copies are made a frame after
    // creation.
    s.pooler->m_pooledObjectsConfig.push_back({TemplateRef(), 3});
    // A second entry for the same template must neither add a pool nor replace the instance made
    // by the first entry; the counts of 1 below show both.
    s.pooler->m_pooledObjectsConfig.push_back({s.crate, 0});  // the same template, no copies
    s.steps(1);
    EXPECT_EQ(s.pooler->ReportedErrors(),
              (std::vector<std::string>{"Missing Prefab", "Missing Prefab", "Missing Prefab"}));
    EXPECT_EQ(s.pooler->m_objectPools.size(), 1u);
    EXPECT_EQ(s.crates().size(), 1u);

    // Growth on demand does not help a pool that was set up with 0 copies: the request gives null.
    PoolerScene empty(0);
    empty.steps(1);
    EXPECT_EQ(empty.pooler->GetObjectInstance("Crate"), nullptr);  // made without instances
}

TEST(ObjectPooler, DestroyingThePoolerDestroysEveryInstanceWhereverItIs) {
    PoolerScene s(2);
    s.steps(1);
    GameObject& chunk = s.w.CreateObject("Chunk");
    GameObject* placed = s.pooler->GetObjectInstance("Crate");
    placed->SetParent(&chunk, false);
    // The second crate is the pooler's own child and would go with it in any case. The one placed
    // in the chunk is the real check: the pooler has to destroy it by itself, while the chunk
    // lives on.
    Ref<GameObject> placedRef = placed, homeRef = s.crates()[1];
    s.w.Destroy(s.pooler->gameObject());
    s.steps(1);
    EXPECT_FALSE(placedRef);
    EXPECT_FALSE(homeRef);
    EXPECT_TRUE(chunk.alive());
    EXPECT_EQ(ObjectPooler::InstanceIn(s.w), nullptr);
}

// ------------------------------------------------------------------------- authored data

TEST(Pools, AuthoredManagersPrepareFromData) {
    PoolScene s;
    GameObject& root = Instantiate(s.w, *s.load("Managers"));
    auto* pm = root.GetComponent<ParticleManager>();
    auto* pooler = root.GetComponent<ObjectPooler>();
    auto* bs = root.find("Backdrops")->GetComponent<BackgroundSystem>();
    ASSERT_TRUE(pm && pooler && bs);
    ASSERT_EQ(pm->Particles.size(), 2u);
    // Compares addresses: loading the same name twice gives the same template object and not an
    // equal second one.
    EXPECT_EQ(pm->Particles[0].prefab.get(), s.load("Spark").get());
    EXPECT_EQ(pm->Particles[0].cacheCount, 3);
    EXPECT_EQ(pm->Particles[1].cacheCount, 1);  // default
    ASSERT_EQ(pooler->m_pooledObjectsConfig.size(), 1u);
    EXPECT_EQ(pooler->m_pooledObjectsConfig[0].m_maxInstances, 2);
    EXPECT_EQ(bs->BackgroundCacheString, "Sky");
    expectVec(bs->StartPos, {0, -2, 20});
    expectVec(bs->cachedPos, {0, -2, 20});  // enabling starts the stack at StartPos
    EXPECT_EQ(bs->SpawnLimitCount, 3);
    EXPECT_FLOAT_EQ(bs->SpawnInAdvance, 1.5f);

    s.steps(4);
    auto* depot = CacheDepot::InstanceIn(s.w);
    ASSERT_NE(depot, nullptr);
    // The particle manager keeps its object alive across scenes. The pooler sits on the same
    // object here, so it stays as well, although by itself it belongs to its scene.
    EXPECT_TRUE(root.keepAlive());
    EXPECT_FLOAT_EQ(pm->loadingPercentage, 1);
    EXPECT_FLOAT_EQ(bs->loadingPercentage, 1);
    // Three sparks plus one puff.
    EXPECT_EQ(liveCount(*depot->GetCachedItemList("Particles")), 4);
    // The limit of 3 applies per template, so six strips come from two templates.
    EXPECT_EQ(liveCount(*depot->GetCachedItemList("Sky")), 6);
    // The authored name takes the place of the default one, and no second list is made under
    // "Background".
    EXPECT_EQ(depot->GetCachedItemList("Background"), nullptr);
    EXPECT_EQ(pooler->m_objectPools.at("Crate").m_instances.size(), 2u);
}

// The three cases are a number where a path belongs, a fractional count, and the key m_max where
// the field is called m_maxInstances. The last shows that an unexpected key is refused and not
// silently skipped.
TEST(Pools, BrokenAuthoredValuesAreRefusedWithTheirPlace) {
    // A strip list must hold template paths, a count a whole number.
    const std::string bad[] = {
        R"({"name": "M", "components": [{"type": "BackgroundSystem", "BackgroundPrefabs": [3]}]})",
        R"({"name": "M", "components": [{"type": "ParticleManager",
            "Particles": [{"prefab": null, "cacheCount": 1.5}]}]})",
        R"({"name": "M", "components": [{"type": "ObjectPooler",
            "m_pooledObjectsConfig": [{"m_prefab": null, "m_max": 1}]}]})",
    };
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("cc_pools_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Resources res(dir);
    for (size_t i = 0; i < std::size(bad); ++i) {
        // The stream below has a block of its own, so the file is closed and fully written before
        // the load reads it.
        const std::string name = "Bad" + std::to_string(i);
        { std::ofstream(dir / (name + ".json")) << bad[i]; }
        EXPECT_THROW(res.LoadPrefab(name), DataError) << bad[i];
        // Loaded a second time because EXPECT_THROW does not hand over the exception it caught. It
        // also shows that a failed template is refused again on the next attempt.
        try {
            res.LoadPrefab(name);
        } catch (const DataError& e) {
            // The error carries the path to the bad value inside the document; 0 is the index of
            // the only component in each text.
            EXPECT_NE(e.pointer().find("/components/0/"), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}
