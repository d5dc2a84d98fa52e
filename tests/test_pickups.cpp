// Pickups and power-ups in a real world: the per-level tables and their clamp, coins and what
// they pay, the treasure chest's timed payout, lives, each power-up's effect on the ball and the
// world, the magnet's pull, the flying coin, and the power-up balloons placed ahead of the ball.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "gameplay/AutoAimBarrel.h"
#include "gameplay/Balloon.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/Collectible.h"
#include "gameplay/Collectible_Coin.h"
#include "gameplay/Collectible_Life.h"
#include "gameplay/Collectible_TreasureChest.h"
#include "gameplay/MagnetTrigger.h"
#include "gameplay/MoveTo.h"
#include "gameplay/PowerupManager.h"
#include "gameplay/Powerup_Boost.h"
#include "gameplay/Powerup_Freeze.h"
#include "gameplay/Powerup_Magnet.h"
#include "gameplay/Powerup_Shield.h"
#include "gameplay/PrefabInstance.h"
#include "gameplay/Wind.h"
#include "platform/Collider2D.h"
#include "platform/PhysicsWorld.h"
#include "platform/PrefStore.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "progression/InventoryManager.h"
#include "run/CacheDepot.h"
#include "run/GameManager.h"
#include "run/LockToScreenPoint.h"
#include "run/ParticleManager.h"
#include "run/RunStats.h"
#include "tests/TestScene.h"

using namespace cc;

namespace {

using Item = InventoryManager::INVENTORY;

// A coin sent towards the HUD, as the pickup asked for it.
struct Release {
    int frame;
    Vec3 at;
    int value;
};

// Coins and chests that also note every coin they send off (without a HUD none would fly).
class CountingCoin : public Collectible_Coin {
  public:
    std::vector<Release> released;

  protected:
    void ReleaseCoin(Vec3 at, int value) override {
        released.push_back({world().time().frameCount, at, value});
        Collectible_Coin::ReleaseCoin(at, value);
    }
};

class CountingChest : public Collectible_TreasureChest {
  public:
    std::vector<Release> released;

  protected:
    void ReleaseCoin(Vec3 at, int value) override {
        released.push_back({world().time().frameCount, at, value});
        Collectible_TreasureChest::ReleaseCoin(at, value);
    }
};

struct Scene : testing_support::TestScene {
    InventoryManager& inventory() {
        return w.CreateObject("Inventory").AddComponent<InventoryManager>();
    }
    // A ball past its intro, floating without gravity.
    CharacterBall& ball(Vec3 at, Vec2 velocity = {}) {
        CharacterBall& b = flyingBall(at, velocity, "pickups/Ball");
        b.m_canPlayApex = true;  // still rising: no steering
        return b;
    }
    template <class T>
    T& pickup(const std::string& tag, Vec3 at) {
        GameObject& o = w.CreateObject(tag);
        o.setTag(tag);
        o.setPosition(at);
        o.AddComponent<CircleCollider2D>().isTrigger = true;
        return o.AddComponent<T>();
    }
};

// --- Per-level tables.

struct LevelCase {
    int quantity;  // the stored upgrade level
    int level;     // the table entry used
};
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "quantity " << c.quantity << " -> level " << c.level;
}

class UpgradeLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(UpgradeLevels, EveryTableIsIndexedByTheQuantityClampedToIt) {
    const LevelCase c = GetParam();
    Scene s;
    InventoryManager& inv = s.inventory();
    for (Item item :
         {Item::POWERUP_BOOST, Item::POWERUP_MAGNET, Item::POWERUP_SHIELD, Item::POWERUP_TREASURE})
        inv.SetQty(item, c.quantity);
    CharacterBall& ball = s.ball({0, 0, 0});
    s.step();

    // Tables (see the fixtures): shield 4..8 s, magnet radius 3..5 for 5..9 s, boost speed
    // 10..14 for 1..3 s, chest 3, 5, 8, 12, 20 coins.
    const float l = static_cast<float>(c.level);
    s.placed<Powerup_Shield>("pickups/Shield", {5, 5}).Collect();
    EXPECT_FLOAT_EQ(ball.m_shieldDuration, 4 + l);
    s.placed<Powerup_Magnet>("pickups/Magnet", {5, 5}).Collect();
    EXPECT_FLOAT_EQ(ball.m_magnetDuration, 5 + l);
    EXPECT_FLOAT_EQ(ball.m_magnetCollider->radius, 3 + 0.5f * l);
    s.placed<Powerup_Boost>("pickups/Boost", {5, 5}).Collect();
    EXPECT_FLOAT_EQ(ball.m_boostSpeed, 10 + l);
    EXPECT_FLOAT_EQ(ball.m_boostDuration, 1 + 0.5f * l);
    const int chestCoins[] = {3, 5, 8, 12, 20};
    EXPECT_EQ(s.placed<Collectible_TreasureChest>("pickups/Chest", {5, 5}).CoinCount(),
              chestCoins[c.level]);
}

INSTANTIATE_TEST_SUITE_P(Pickups, UpgradeLevels,
                         ::testing::Values(LevelCase{-2, 0}, LevelCase{0, 0}, LevelCase{1, 1},
                                           LevelCase{3, 3}, LevelCase{4, 4}, LevelCase{7, 4}));

TEST(UpgradeLevels, NoInventoryIsLevelZeroAndAnEmptyTableDoesNothing) {
    Scene s;
    CharacterBall& ball = s.ball({0, 0, 0});
    s.step();
    s.placed<Powerup_Shield>("pickups/Shield", {5, 5}).Collect();
    EXPECT_FLOAT_EQ(ball.m_shieldDuration, 4);
    ball.m_shieldDuration = 0;

    Powerup_Shield& empty = s.placed<Powerup_Shield>("pickups/Shield", {5, 5});
    empty.ShieldDurations.clear();
    empty.Collect();
    EXPECT_TRUE(empty.IsCollected());
    EXPECT_FALSE(ball.IsShieldEnabled());
    EXPECT_FALSE(empty.gameObject().activeSelf());  // collected all the same

    Collectible_TreasureChest& chest = s.placed<Collectible_TreasureChest>("pickups/Chest");
    chest.SpawnCounts.clear();
    EXPECT_EQ(chest.CoinCount(), 0);
    chest.Collect();
    s.step(2);
    EXPECT_FALSE(chest.gameObject().activeSelf());
}

// --- Coins, chests and lives.

TEST(Coin, PaysOneFlyingCoinOnceShowsItsEffectAndGoes) {
    Scene s;
    GameObject* fx = s.effects({"pickups/Sparkle"})[0];
    CountingCoin& coin = s.pickup<CountingCoin>("Coin", {1, 2, 0.5f});
    coin.gameObject().setRotation(30);
    coin.CollectedParticle = s.tmpl("pickups/Sparkle");
    s.step();

    coin.Collect();
    coin.Collect();  // touched again in the same frame
    EXPECT_TRUE(coin.IsCollected());
    EXPECT_FALSE(coin.gameObject().activeSelf());
    ASSERT_EQ(coin.released.size(), 1u);
    EXPECT_EQ(coin.released[0].at, Vec3(1, 2, 0.5f));
    EXPECT_EQ(coin.released[0].value, 1);

    EXPECT_TRUE(fx->activeSelf());
    EXPECT_EQ(fx->position(), Vec3(1, 2, 1.5f));  // just in front of the coin
    EXPECT_NEAR(fx->rotation(), 30, 1e-4f);
}

TEST(Coin, OnlyAnObjectTaggedCoinPays) {
    Scene s;
    CountingCoin& other = s.pickup<CountingCoin>("TreasureChest", {0, 0, 0});
    s.step();
    other.Collect();
    EXPECT_TRUE(other.IsCollected());
    EXPECT_TRUE(other.released.empty());
    EXPECT_TRUE(other.gameObject().activeSelf());
}

TEST(TreasureChest, PaysTwentyCoinsATenthOfAGameSecondApartAtLevelSeven) {
    Scene s;
    s.inventory().SetQty(Item::POWERUP_TREASURE, 7);
    CountingChest& chest = s.pickup<CountingChest>("TreasureChest", {1, 2, 0});
    chest.SpawnCounts = {3, 5, 8, 12, 20};
    GameObject& look = s.w.CreateObject("Look", &chest.gameObject());
    GameObject& lid = s.w.CreateObject("Lid", &chest.gameObject());
    s.step();

    const int start = s.w.time().frameCount;
    chest.Collect();
    chest.Collect();
    EXPECT_TRUE(chest.IsCollected());
    EXPECT_FALSE(look.activeSelf());
    EXPECT_FALSE(lid.activeSelf());
    EXPECT_TRUE(chest.gameObject().activeSelf());

    s.stepUntil([&] { return chest.released.size() == 10; }, 200);
    s.w.time().timeScale = 0;  // paused: the payout stands still
    s.step(30);
    EXPECT_EQ(chest.released.size(), 10u);
    s.w.time().timeScale = 1;
    const int frames = s.stepUntil([&] { return !chest.gameObject().activeSelf(); }, 400);

    ASSERT_EQ(chest.released.size(), 20u);
    for (size_t i = 0; i < chest.released.size(); ++i) {
        const int pause = i >= 10 ? 30 : 0;
        EXPECT_EQ(chest.released[i].frame, start + 6 * static_cast<int>(i) + pause) << i;
        EXPECT_EQ(chest.released[i].value, 1);
        EXPECT_EQ(chest.released[i].at, Vec3(1, 2, 0));
    }
    // The last coin, its pause, one more frame: then the chest switches itself off.
    EXPECT_EQ(s.w.time().frameCount, start + 6 * 19 + 30 + 6 + 1);
    EXPECT_GT(frames, 0);

    // Reused with its chunk: shown again in full and collectable again.
    chest.gameObject().SetActive(true);
    EXPECT_FALSE(chest.IsCollected());
    EXPECT_TRUE(look.activeSelf());
    EXPECT_TRUE(lid.activeSelf());
}

TEST(Life, StoresOneMoreLifeAtOnceAndOnlyOnce) {
    Scene s;
    s.inventory().SetQty(Item::REVIVE, 2);
    Collectible_Life& life = s.placed<Collectible_Life>("pickups/Life", {0, 3});
    s.step();
    life.Collect();
    life.Collect();
    EXPECT_EQ(s.w.prefs().GetInt("REVIVE"), 3);
    EXPECT_FALSE(life.gameObject().activeSelf());

    life.gameObject().SetActive(true);  // its chunk reused
    life.Collect();
    EXPECT_EQ(s.w.prefs().GetInt("REVIVE"), 4);
}

TEST(Life, WithoutAnInventoryItStillGoes) {
    Scene s;
    Collectible_Life& life = s.placed<Collectible_Life>("pickups/Life", {0, 3});
    s.step();
    life.Collect();
    EXPECT_FALSE(life.gameObject().activeSelf());
    EXPECT_FALSE(s.w.prefs().HasKey("REVIVE"));
}

// --- Power-ups.

TEST(Freeze, HoldsTheWorldTimeScaleForFourSecondsThenTheHeightLawResumes) {
    Scene s;
    GameManager& gm = s.gameManager();
    s.ball({0, 0, 0});
    Powerup_Freeze& freeze = s.placed<Powerup_Freeze>("pickups/Freeze", {2, 2});
    Ref<GameObject> freezeObject(&freeze.gameObject());
    s.step();

    s.w.deltaScale = 1.25f;
    freeze.Collect();
    EXPECT_FLOAT_EQ(s.w.deltaScale, 0.1f);
    EXPECT_FLOAT_EQ(gm.m_freezeTimer, 4);
    s.step();
    ASSERT_TRUE(freezeObject);
    EXPECT_FALSE(freezeObject->activeSelf());  // a collected power-up switches itself off

    s.step(230);
    EXPECT_FLOAT_EQ(s.w.deltaScale, 0.1f);
    const int more = s.stepUntil([&] { return s.w.deltaScale != 0.1f; }, 60);
    EXPECT_NEAR(1 + 230 + more, 241, 1);
    EXPECT_FLOAT_EQ(s.w.deltaScale, 1);  // no height yet: the law gives 1
}

TEST(Boost, OutOfABarrelTheBarrelDropsTheBallFirst) {
    Scene s;
    s.inventory().SetQty(Item::POWERUP_BOOST, 2);
    Barrel& barrel = s.placed<Barrel>("pickups/Barrel", {0, 0});
    CharacterBall& ball = s.ball({0, 0.6f, 0}, {0, -1});
    ASSERT_LT(s.stepUntil([&] { return ball.CaughtBarrel() == &barrel; }, 30), 30);

    s.placed<Powerup_Boost>("pickups/Boost", {3, 3}).Collect();
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);
    EXPECT_FALSE(ball.m_body->isKinematic());
    EXPECT_TRUE(ball.IsBoosting());
    s.step(2);
    EXPECT_FLOAT_EQ(ball.m_body->velocity.y, 12);  // level 2 of the table
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);
}

TEST(Powerup, CollectedFromABalloonItGoesAndTheBalloonKnowsItsLoadIsGone) {
    Scene s;
    CharacterBall& ball = s.ball({0, 0, 0});
    Balloon& balloon = s.placed<Balloon>("pickups/ShieldBalloon", {0, 4});
    s.step();
    auto* holder = balloon.Collectible->GetComponent<PrefabInstance>();
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(holder->instance);
    EXPECT_FALSE(balloon.IsCarriedObjectGone());

    holder->instance->GetComponent<Powerup_Shield>()->Collect();
    EXPECT_FLOAT_EQ(ball.m_shieldDuration, 4);
    EXPECT_TRUE(balloon.IsCarriedObjectGone());
    s.step();
    ASSERT_TRUE(holder->instance);  // kept, switched off, for the balloon's next use
    EXPECT_FALSE(holder->instance->activeSelf());
    EXPECT_TRUE(balloon.IsCarriedObjectGone());
}

// --- The magnet.

TEST(Magnet, PullsACoinInItsZoneTowardsTheMovingBallWithoutCollectingIt) {
    Scene s;
    GameManager& gm = s.gameManager();
    GameObject& cam = s.camera({0, 0, -10});
    CharacterBall& ball = s.ball({0, 0, 0}, {0, 1.2f});
    CountingCoin& coin = s.pickup<CountingCoin>("Coin", {2, 0.5f, 0.7f});
    Collectible_Coin& far = s.pickup<Collectible_Coin>("Coin", {0, -5, 0});
    s.step();

    s.placed<Powerup_Magnet>("pickups/Magnet", {5, 9}).Collect();  // radius 3 at level 0
    s.step();
    // The coin is in the zone only (2.06 from the ball, which is 0.25 across with the coin's
    // 0.3): pulled, not collected.
    EXPECT_EQ(coin.m_target.get(), &ball.gameObject());
    EXPECT_FALSE(coin.IsCollected());
    EXPECT_TRUE(coin.released.empty());
    EXPECT_FALSE(far.IsBeingPulled());

    s.step(44);  // 0.75 s of pull: half way to where the ball is now
    const Vec3 b = ball.gameObject().position();
    EXPECT_GT(b.y, 0.8f);  // the ball moved meanwhile
    Vec3 c = coin.gameObject().position();
    EXPECT_NEAR(c.x, (2 + b.x) / 2, 1e-4f);
    EXPECT_NEAR(c.y, (0.5f + b.y) / 2, 1e-4f);
    EXPECT_FLOAT_EQ(c.z, 0.7f);  // its own depth
    EXPECT_FALSE(coin.IsCollected());

    // A snap-back moves everything down 100 in one frame; the pull goes on without a jump.
    gm.SnapBack(100);
    for (GameObject* o : {&ball.gameObject(), &coin.gameObject(), &cam}) o->translate({0, -100, 0});
    s.step();
    const Vec3 after = coin.gameObject().position();
    EXPECT_NEAR(after.y, c.y - 100, 0.1f);
    EXPECT_NEAR(after.x, c.x, 0.1f);
}

TEST(Magnet, IgnoresZonesThatAreNotPickupsAndPickupsAlreadyTaken) {
    Scene s;
    CharacterBall& ball = s.ball({0, 0, 0});
    s.step();
    MagnetTrigger* magnet = ball.MagnetContainer->GetComponent<MagnetTrigger>();
    ASSERT_NE(magnet, nullptr);

    auto& balloonTagged = s.pickup<Collectible_Coin>("Balloon", {1, 0, 0});
    auto& chest = s.pickup<Collectible_TreasureChest>("TreasureChest", {1, 0, 0});
    auto& taken = s.pickup<Collectible_Coin>("Coin", {1, 0, 0});
    taken.m_collected = true;
    GameObject& bare = s.w.CreateObject("Coin without a pickup");
    bare.setTag("Coin");
    auto& bareZone = bare.AddComponent<CircleCollider2D>();

    for (Collectible* c : {static_cast<Collectible*>(&balloonTagged),
                           static_cast<Collectible*>(&chest), static_cast<Collectible*>(&taken)})
        magnet->OnTriggerEnter2D(*c->gameObject().GetComponent<Collider2D>());
    magnet->OnTriggerEnter2D(bareZone);
    EXPECT_FALSE(balloonTagged.IsBeingPulled());
    EXPECT_TRUE(chest.IsBeingPulled());
    EXPECT_FALSE(taken.IsBeingPulled());
}

TEST(Magnet, ACoinTouchedByTheBallAndTheMagnetInOneFrameIsCreditedOnce) {
    // The ball and its magnet zone both report the coin in the same contact dispatch, in either
    // order.
    for (bool magnetFirst : {true, false}) {
        SCOPED_TRACE(magnetFirst ? "magnet first" : "ball first");
        Scene s;
        CharacterBall& ball = s.ball({0, 0, 0});
        CountingCoin& coin = s.pickup<CountingCoin>("Coin", {0.3f, 0, 0});
        s.step();
        MagnetTrigger& magnet = *ball.MagnetContainer->GetComponent<MagnetTrigger>();
        Collider2D& zone = *coin.gameObject().GetComponent<Collider2D>();
        if (magnetFirst) magnet.OnTriggerEnter2D(zone);
        coin.Collect();
        coin.Collect();
        magnet.OnTriggerEnter2D(zone);
        EXPECT_EQ(coin.released.size(), 1u);
        EXPECT_FALSE(coin.IsBeingPulled());
        EXPECT_FALSE(coin.gameObject().activeSelf());
    }
}

// --- The shipped ball's magnet.

namespace {

// The game's own ball (Templates/Ball), floating without gravity past its intro.
CharacterBall& shippedBall(Scene& s, Vec3 at, Vec2 velocity = {}) {
    s.w.makeCurrent();
    GameObject& o = Instantiate(s.w, *Resources::shared().LoadPrefab("Templates/Ball"), at, 0.f);
    CharacterBall& b = *o.GetComponent<CharacterBall>();
    b.m_levelStarted = true;
    b.m_canPlayApex = true;  // still rising: no steering
    b.m_body->setKinematic(false);
    b.m_body->gravityScale = 0;
    b.m_body->velocity = velocity;
    return b;
}

GameObject& shippedTemplate(Scene& s, const std::string& path, Vec3 at) {
    s.w.makeCurrent();
    return Instantiate(s.w, *Resources::shared().LoadPrefab(path), at, 0.f);
}

}  // namespace

TEST(ShippedMagnet, PullsCoinsAndItsRingShowsTheReachOfEveryLevel) {
    // The game's magnet power-up on the game's ball, at every upgrade level: a coin just inside
    // the reach is pulled in and taken, one just outside is not, and the ring is as wide as the
    // zone.
    Scene s;
    Powerup_Magnet& table =
        *shippedTemplate(s, "Templates/Powerups/Magnet", {9, 9, 0}).GetComponent<Powerup_Magnet>();
    ASSERT_EQ(table.MagnetValues.size(), 5u);
    for (int level = 0; level < 5; ++level) {
        const float radius = table.MagnetValues[static_cast<size_t>(level)].radius;
        SCOPED_TRACE(::testing::Message() << "level " << level << ", radius " << radius);
        Scene t;
        t.gameManager();
        t.camera({0, 0, -10});
        t.inventory().SetQty(Item::POWERUP_MAGNET, level);
        CharacterBall& ball = shippedBall(t, {0, 0, 0});
        // A coin's zone reaches 0.3 out: inside means within radius + 0.3 of the ball.
        Collectible& inside = *shippedTemplate(t, "Templates/Pickups/Coin", {radius, 0, 0})
                                   .GetComponent<Collectible>();
        Collectible& outside =
            *shippedTemplate(t, "Templates/Pickups/Coin", {0, -(radius + 0.6f), 0})
                 .GetComponent<Collectible>();
        t.step();
        shippedTemplate(t, "Templates/Powerups/Magnet", {6, 6, 0})
            .GetComponent<Powerup>()
            ->Collect();
        ASSERT_TRUE(ball.IsMagnetEnabled());
        EXPECT_FLOAT_EQ(ball.m_magnetCollider->radius, radius);
        t.step();
        const auto* ring = ball.MagnetContainer->GetComponent<SpriteRenderer>();
        ASSERT_NE(ring, nullptr);
        EXPECT_FLOAT_EQ(ring->size.x, 2 * radius);
        EXPECT_FLOAT_EQ(ring->size.y, 2 * radius);
        EXPECT_TRUE(inside.IsBeingPulled());
        EXPECT_FALSE(outside.IsBeingPulled());
        EXPECT_LT(t.stepUntil([&] { return inside.IsCollected(); }, 120), 120);
        EXPECT_FALSE(outside.IsCollected());
    }
}

TEST(ShippedMagnet, OnlyTheBallItselfFinishesPopsAndIsBlown) {
    // The magnet zone of the game's ball reaches a finish line, a balloon and a fan 2 units
    // ahead: none of them may act on the ball from there. Then the ball itself flies into each.
    struct Case {
        const char* what;
        const char* path;
        Vec3 at;  // its zone inside a reach of 3, out of the ball's own reach
        std::function<bool(CharacterBall&, GameObject&)> acted;
    };
    const Case cases[] = {
        {"finish line",
         "Templates/Field/Finish",
         {0, 2.5f, 0},
         [](CharacterBall& b, GameObject&) { return b.IsFinished(); }},
        {"balloon",
         "Templates/Balloons/ShieldBalloon",
         {0, 2.5f, 0},
         [](CharacterBall&, GameObject& o) { return o.GetComponent<Balloon>()->IsPopped(); }},
        {"fan, blowing sideways across the ball's way up",
         "Templates/Field/Fan",
         {2, 2.5f, 0},
         [](CharacterBall& b, GameObject&) { return std::fabs(b.m_body->velocity.x) > 1e-3f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.gameManager();
        s.camera({0, 0, -10});
        CharacterBall& ball = shippedBall(s, {0, 0, 0});
        GameObject& field = shippedTemplate(s, c.path, c.at);
        if (field.GetComponent<Wind>()) field.setRotation(90);
        s.step();
        ball.EnableMagnet(3, 30);
        s.step(20);
        EXPECT_FALSE(c.acted(ball, field)) << "acted on the magnet zone";
        EXPECT_FALSE(ball.IsFinished());
        ball.m_body->velocity = {0, 3};  // now the ball itself flies in
        EXPECT_LT(s.stepUntil([&] { return c.acted(ball, field); }, 90), 90);
    }
}

// --- The flying coin.

struct FlightCase {
    bool addToTotal;
    int reward;
    int runCoins;  // GameManager.Coins after the flight
    int wallet;    // CURRENCY after the flight (10 before)
};
void PrintTo(const FlightCase& c, std::ostream* os) {
    *os << (c.addToTotal ? "to the wallet" : "to the run") << ", reward " << c.reward;
}

class FlyingCoin : public ::testing::TestWithParam<FlightCase> {};

TEST_P(FlyingCoin, FliesAlongItsCurvesAndCreditsOnArrival) {
    const FlightCase c = GetParam();
    Scene s;
    GameObject* fx = s.effects({"pickups/Sparkle"})[0];
    GameManager& gm = s.gameManager();
    s.inventory().SetQty(Item::CURRENCY, 10);
    GameObject& hud = s.w.CreateObject("HUD");
    GameObject& counter = s.w.CreateObject("Coin counter", &hud);
    counter.setPosition({4, 8, 0});
    MoveTo& icon = s.placed<MoveTo>("pickups/FlyingCoin");
    icon.gameObject().SetParent(&hud);
    icon.m_start = {1, 1, 0};
    icon.m_destination = &counter;
    icon.m_reward = c.reward;
    icon.m_addToTotal = c.addToTotal;
    s.step();  // first active: placed at the start
    EXPECT_GE(icon.m_arcValue, -1);
    EXPECT_LE(icon.m_arcValue, 1);

    s.step(29);  // half way: progress 0.5, bow 2, scale 0.75
    const float a = icon.m_arcValue;
    const Vec3 p = icon.gameObject().position();
    EXPECT_NEAR(p.x, 2.5f + 2 * a, 1e-4f);
    EXPECT_NEAR(p.y, 4.5f, 1e-4f);
    EXPECT_NEAR(p.z, -2 * (1 - std::fabs(a)), 1e-4f);
    EXPECT_NEAR(icon.gameObject().localScale().x, 0.75f, 1e-4f);
    EXPECT_EQ(gm.Coins, 0);

    const int more = s.stepUntil([&] { return !icon.gameObject().activeSelf(); }, 40);
    EXPECT_NEAR(30 + more, 60, 1);
    EXPECT_EQ(gm.Coins, c.runCoins);
    EXPECT_EQ(GameManager::GetWalletCount(), c.wallet);
    EXPECT_EQ(icon.gameObject().parent(), &ParticleManager::Instance()->gameObject());

    EXPECT_TRUE(fx->activeSelf());
    EXPECT_EQ(fx->localScale(), Vec3(3, 3, 3));  // authored 2 x m_PFXScale 1.5
    const Vec3 pin = fx->GetComponent<LockToScreenPoint>()->ScreenPosition;
    EXPECT_NEAR(pin.x, 4, 1e-4f);
    EXPECT_NEAR(pin.y, 8, 1e-4f);

    // Taken again: the flight starts over from the start point.
    icon.gameObject().SetActive(true);
    EXPECT_EQ(icon.m_timer, 0);
    EXPECT_EQ(icon.gameObject().position(), Vec3(1, 1, 0));
    EXPECT_NEAR(icon.gameObject().localScale().x, 0.5f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Pickups, FlyingCoin,
                         ::testing::Values(FlightCase{false, 3, 3, 10}, FlightCase{true, 3, 0, 13},
                                           FlightCase{false, 0, 0, 10}));

// --- Power-up balloons.

// The names of the placed balloons, bottom to top.
std::vector<std::string> kinds(const PowerupManager& pm) {
    std::vector<std::string> out;
    for (const Ref<Balloon>& b : pm.m_balloons) out.push_back(b ? b->gameObject().name() : "");
    return out;
}

TEST(PowerupManager, PlacesBalloonsAheadTwentyToFortyApartAndTakingTurns) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        World w(seed);
        w.makeCurrent();
        Resources res{CC_TEST_DATA_DIR};
        PowerupManager& pm =
            *Instantiate(w, *res.LoadPrefab("pickups/Powerups")).GetComponent<PowerupManager>();
        ASSERT_EQ(pm.PowerupPrefabs.size(), 3u);
        EXPECT_EQ(pm.PowerupPrefabs[0].Chance.m_regrowthAmount, 100);
        EXPECT_EQ(pm.PowerupPrefabs[2].Chance.m_spawnChance, 1000);

        pm.StartPlacing();
        for (int i = 0; i < 7; ++i) pm.PowerupSeen();
        ASSERT_EQ(pm.m_balloons.size(), 8u);
        float lastY = 0;
        std::string lastKind;
        for (const Ref<Balloon>& b : pm.m_balloons) {
            const GameObject& o = b->gameObject();
            EXPECT_EQ(o.parent(), &pm.gameObject());
            const Vec3 p = o.position();
            EXPECT_GE(p.x, -2);
            EXPECT_LE(p.x, 2);
            EXPECT_GE(p.y - lastY, 20);
            EXPECT_LE(p.y - lastY, 40);
            EXPECT_NE(o.name(), lastKind);  // a drawn kind drops to 0 and the other is full
            lastY = p.y;
            lastKind = o.name();
        }
        // The next one is already drawn, ahead of the last.
        EXPECT_GE(pm.m_nextSpawnPosition.y - lastY, 20);
        EXPECT_LE(pm.m_nextSpawnPosition.y - lastY, 40);
    }
}

TEST(PowerupManager, AFallbackToAKindWithoutATemplatePlacesNothingAndKeepsThePosition) {
    Scene s;
    PowerupManager& pm = s.w.CreateObject("Powerups").AddComponent<PowerupManager>();
    PowerupManager::Powerup none;  // entry 0: no template, never eligible
    PowerupManager::Powerup shield;
    shield.Prefab = s.tmpl("pickups/ShieldBalloon");
    shield.Chance.m_regrowthAmount = 100;
    pm.PowerupPrefabs = {none, shield};

    ASSERT_NE(pm.SpawnPowerup(), nullptr);  // the only eligible kind
    const Vec3 next = pm.m_nextSpawnPosition;
    EXPECT_GE(next.y, 20);
    EXPECT_EQ(pm.SpawnPowerup(), nullptr);  // its weight is 0: the draw falls back to entry 0
    EXPECT_EQ(pm.m_nextSpawnPosition, next);
    EXPECT_EQ(pm.m_balloons.size(), 1u);
    ASSERT_NE(pm.SpawnPowerup(), nullptr);  // grown back by the draw in between
    EXPECT_EQ(pm.m_balloons.back()->gameObject().position(), next);
}

TEST(PowerupManager, NothingToPlaceFromAnEmptyListOrATemplateWithoutABalloon) {
    Scene s;
    PowerupManager& pm = s.w.CreateObject("Powerups").AddComponent<PowerupManager>();
    pm.StartPlacing();
    EXPECT_TRUE(pm.m_balloons.empty());
    EXPECT_GE(pm.m_nextSpawnPosition.y, 20);  // the first position is drawn all the same

    PowerupManager::Powerup notABalloon;
    notABalloon.Prefab = s.tmpl("pickups/NotABalloon");
    pm.PowerupPrefabs = {notABalloon};
    const size_t objects = s.w.objectCount();
    EXPECT_EQ(pm.SpawnPowerup(), nullptr);
    EXPECT_EQ(s.w.objectCount(), objects);
    EXPECT_TRUE(pm.m_balloons.empty());
}

TEST(PowerupManager, EndlessStepsWithoutALevelManager) {
    Scene s;
    PowerupManager& pm = s.w.CreateObject("Powerups").AddComponent<PowerupManager>();
    pm.SpawnHeightRange = {5, 5};
    pm.SpawnHeightRangeLevels = {50, 50};
    pm.SpawnXRange = {1, 1};
    EXPECT_TRUE(GameManager::IsEndlessModeIn(s.w));
    pm.NextSpawnPosition();
    pm.NextSpawnPosition();
    EXPECT_EQ(pm.m_nextSpawnPosition, Vec3(1, 10, 0));
}

TEST(PowerupManager, ReEnablingTakesTheBalloonsBackButKeepsTheWeights) {
    Scene s;
    PowerupManager& pm = s.placed<PowerupManager>("pickups/Powerups");
    pm.StartPlacing();
    pm.PowerupSeen();
    pm.PowerupSeen();
    const std::vector<std::string> before = kinds(pm);
    std::vector<Ref<GameObject>> placed;
    for (const Ref<Balloon>& b : pm.m_balloons) placed.emplace_back(&b->gameObject());

    pm.setEnabled(false);
    pm.setEnabled(true);
    EXPECT_TRUE(pm.m_balloons.empty());
    EXPECT_EQ(pm.m_nextSpawnPosition, Vec3(0, 0, 0));
    s.step();
    for (const Ref<GameObject>& o : placed) {
        ASSERT_TRUE(o);  // back in the manager, switched off
        EXPECT_FALSE(o->activeSelf());
    }
    EXPECT_EQ(pm.FreeCopyCount(), 3);

    pm.StartPlacing();
    ASSERT_EQ(pm.m_balloons.size(), 1u);
    EXPECT_NE(kinds(pm)[0], before.back());  // the turn goes on from the last run
    // A copy of the last run's, used again.
    GameObject& again = pm.m_balloons[0]->gameObject();
    EXPECT_TRUE(std::any_of(placed.begin(), placed.end(),
                            [&](const Ref<GameObject>& o) { return o.get() == &again; }));
    EXPECT_TRUE(again.activeSelf());
    EXPECT_EQ(pm.CopyCount(), 3);
}

TEST(PowerupManager, ForgetsBalloonsThatAreGone) {
    Scene s;
    PowerupManager& pm = s.placed<PowerupManager>("pickups/Powerups");
    pm.StartPlacing();
    pm.PowerupSeen();
    pm.PowerupSeen();
    Balloon* middle = pm.m_balloons[1].get();
    Balloon* top = pm.m_balloons[2].get();
    s.w.Destroy(middle->gameObject());
    s.step(2);  // gone at the end of this frame, forgotten in the next
    ASSERT_EQ(pm.m_balloons.size(), 2u);
    EXPECT_EQ(pm.m_balloons[1].get(), top);
}

TEST(PowerupManager, SnapBackMovesTheBalloonsDownWithTheWorldAndPlacingGoesOnInLevelTerms) {
    Scene s;
    GameManager& gm = s.gameManager();
    PowerupManager& pm = s.placed<PowerupManager>("pickups/Powerups");
    s.step();
    pm.StartPlacing();
    const Vec3 first = pm.m_balloons[0]->gameObject().position();
    const Vec3 next = pm.m_nextSpawnPosition;

    gm.SnapBack(100);
    pm.MoveDown(100);
    EXPECT_EQ(pm.m_balloons[0]->gameObject().position(), first - Vec3(0, 100, 0));
    pm.PowerupSeen();
    EXPECT_EQ(pm.m_balloons[1]->gameObject().position(), next - Vec3(0, 100, 0));
}

// --- Balloons seen, passed and used again.

namespace {

// A power-up manager with the game's five balloon kinds, each as likely as the others.
PowerupManager& shippedManager(Scene& s) {
    PowerupManager& pm = s.w.CreateObject("Powerup Manager").AddComponent<PowerupManager>();
    for (const char* kind : {"Boost", "Magnet", "Shield", "Freeze", "Barrel"}) {
        PowerupManager::Powerup entry;
        entry.Prefab = TemplateRef(
            Resources::shared().LoadPrefab(std::string("Templates/Balloons/") + kind + "Balloon"));
        entry.Chance.m_regrowthAmount = 25;
        pm.PowerupPrefabs.push_back(entry);
    }
    return pm;
}

}  // namespace

TEST(PowerupManager, ABalloonAuthoredInALevelPlacesNothingWhenSeen) {
    Scene s;
    GameManager& gm = s.gameManager();
    s.camera({0, 0, -10});  // the view's top is at 8
    PowerupManager& pm = s.placed<PowerupManager>("pickups/Powerups");
    s.step();
    gm.m_startedGame = true;
    // Nothing placed yet: a balloon of the level coming into view must not start the
    // placement (from the level's origin).
    Balloon& authored = s.placed<Balloon>("pickups/ShieldBalloon", {0, 2});
    s.step(2);
    ASSERT_TRUE(authored.CanMove());
    EXPECT_TRUE(pm.m_balloons.empty());
    EXPECT_EQ(pm.m_nextSpawnPosition, Vec3(0, 0, 0));

    // Nor does one shift a placement under way.
    pm.StartPlacing();
    ASSERT_EQ(pm.m_balloons.size(), 1u);
    const Vec3 next = pm.m_nextSpawnPosition;
    Balloon& another = s.placed<Balloon>("pickups/BoostBalloon", {1, 3});
    s.step(2);
    ASSERT_TRUE(another.CanMove());
    EXPECT_EQ(pm.m_balloons.size(), 1u);
    EXPECT_EQ(pm.m_nextSpawnPosition, next);
    EXPECT_FALSE(pm.Owns(authored));
}

TEST(PowerupManager, PassedAndPoppedBalloonsGoBackAndAreUsedAgain) {
    // The camera climbs 15 units a second for two minutes past the game's balloons, popping
    // every other one it sees; the world stays the same size once every kind has its copies.
    Scene s;
    GameManager& gm = s.gameManager();
    GameObject& cam = s.camera({0, 0, -10});
    PowerupManager& pm = shippedManager(s);
    s.step();
    gm.m_startedGame = true;
    pm.StartPlacing();
    std::vector<Ref<Balloon>> popped;
    size_t objects = 0;
    int bodies = 0;
    for (int frame = 1; frame <= 7200; ++frame) {
        cam.translate({0, 15.f / 60, 0});
        s.step();
        for (const Ref<Balloon>& b : pm.m_balloons)
            if (b && b->CanMove() && !b->IsPopped() &&
                std::find(popped.begin(), popped.end(), b) == popped.end()) {
                if (popped.size() % 2 == 0) b->PopBalloon();
                popped.push_back(b);
            }
        if (frame == 2400) {
            objects = s.w.objectCount();
            bodies = s.w.physics().bodyCount();
        }
    }
    const int placed = s.w.counters().get(RunStats::kBalloonsPlaced);
    EXPECT_GE(placed, 50);
    EXPECT_LE(pm.CopyCount(), 15);  // a few copies per kind, used again and again
    EXPECT_LE(pm.m_balloons.size(), 3u);
    EXPECT_EQ(s.w.objectCount(), objects);
    EXPECT_EQ(s.w.physics().bodyCount(), bodies);
    // Every balloon passed is back, switched off, and comes back whole.
    for (const Ref<Balloon>& b : popped) {
        if (!b || std::find(pm.m_balloons.begin(), pm.m_balloons.end(), b) != pm.m_balloons.end())
            continue;
        EXPECT_FALSE(b->gameObject().activeSelf());
    }
}

TEST(PowerupManager, AReusedBalloonIsWholeAgainButOneWhoseBarrelLeftIsNotReused) {
    Scene s;
    GameManager& gm = s.gameManager();
    GameObject& cam = s.camera({0, 0, -10});
    PowerupManager& pm = shippedManager(s);
    s.step();
    gm.m_startedGame = true;
    // One kind at a time: the magnet balloon, then the barrel balloon.
    std::vector<PowerupManager::Powerup> all = pm.PowerupPrefabs;
    pm.PowerupPrefabs = {all[1]};
    pm.StartPlacing();
    pm.PowerupPrefabs.clear();  // no next balloon when this one is seen
    Balloon& magnet = *pm.m_balloons[0];
    GameObject& load = *magnet.Collectible;
    const Vec3 hang = load.localPosition();
    cam.setPosition({0, magnet.gameObject().position().y, -10});
    s.step();
    load.GetComponent<Powerup>()->Collect();
    magnet.PopBalloon();
    load.setLocalPosition({3, 3, 0});  // as if a magnet had pulled it off
    cam.translate({0, 30, 0});
    s.step(2);
    ASSERT_FALSE(magnet.gameObject().activeSelf());  // fallen below the view: back

    EXPECT_TRUE(pm.m_balloons.empty());
    pm.PowerupPrefabs = {all[1]};
    ASSERT_EQ(pm.SpawnPowerup(), &magnet);  // the same copy, whole
    EXPECT_TRUE(magnet.gameObject().activeSelf());
    EXPECT_FALSE(magnet.IsPopped());
    EXPECT_FALSE(magnet.CanMove());
    EXPECT_TRUE(magnet.Visual->activeSelf());
    EXPECT_EQ(magnet.Collectible.get(), &load);
    EXPECT_TRUE(load.activeSelf());
    EXPECT_FALSE(load.GetComponent<Powerup>()->IsCollected());
    EXPECT_EQ(load.localPosition(), hang);
    EXPECT_FALSE(magnet.IsCarriedObjectGone());

    // A hanging barrel that caught the ball has left its balloon for the world.
    pm.PowerupPrefabs = {all[4]};
    pm.m_balloons.clear();
    Balloon& carrier = *pm.SpawnPowerup();
    Ref<GameObject> carrierObject(&carrier.gameObject());
    auto* barrel = carrier.gameObject().GetComponentInChildren<AutoAimBarrel>();
    ASSERT_NE(barrel, nullptr);
    barrel->CatchCallback();
    EXPECT_FALSE(carrier.CanCarryAgain());
    EXPECT_TRUE(pm.TakeBack(carrier));
    s.step();
    EXPECT_FALSE(carrierObject);  // destroyed: it has nothing to carry any more
    Balloon* fresh = pm.SpawnPowerup();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->gameObject().GetComponentInChildren<AutoAimBarrel>(), nullptr);
}

// --- The wiring into the ball and the balloons. These need the ball to collect the pickup zones
// it enters (CharacterBall::OnTriggerEnter2D), the balloon to report PowerupSeen and the ball's
// snap-back to call MoveDown.

TEST(Wiring, BallCollectsAPulledCoinWhenItTouchesItAndCreditsItOnce) {
    Scene s;
    CharacterBall& ball = s.ball({0, 0, 0});
    CountingCoin& pulled = s.pickup<CountingCoin>("Coin", {2, 0, 0});
    CountingCoin& both = s.pickup<CountingCoin>("Coin", {0, 0.4f, 0});  // ball and zone at once
    ball.EnableMagnet(3, 5);
    s.step();
    EXPECT_EQ(both.released.size(), 1u);
    EXPECT_TRUE(pulled.IsBeingPulled());
    EXPECT_FALSE(pulled.IsCollected());
    ASSERT_LT(s.stepUntil([&] { return pulled.IsCollected(); }, 90), 90);
    EXPECT_EQ(pulled.released.size(), 1u);
    EXPECT_EQ(both.released.size(), 1u);
    s.step(5);
    EXPECT_EQ(pulled.released.size(), 1u);
}

TEST(Wiring, BalloonWaitsAboveTheScreenUntilSeenThenTheNextGoesUp) {
    Scene s;
    GameManager& gm = s.gameManager();
    GameObject& cam = s.camera({0, 0, -10});  // the view's top is at 8
    PowerupManager& pm = s.placed<PowerupManager>("pickups/Powerups");
    s.step();
    gm.m_startedGame = true;
    pm.StartPlacing();
    Balloon& first = *pm.m_balloons[0];
    const float y = first.gameObject().position().y;
    s.step(30);
    EXPECT_FALSE(first.CanMove());
    EXPECT_EQ(first.gameObject().position().y, y);
    EXPECT_EQ(pm.m_balloons.size(), 1u);

    cam.setPosition({0, y - 8 + 4, -10});  // 4 units into the view
    s.step();
    EXPECT_TRUE(first.CanMove());
    EXPECT_EQ(pm.m_balloons.size(), 2u);
}

TEST(Wiring, BallSnapBackMovesTheWaitingBalloon) {
    Scene s;
    s.gameManager();
    CharacterBall& ball = s.ball({0, 100, 0});
    PowerupManager& pm = s.placed<PowerupManager>("pickups/Powerups");
    s.step();
    pm.StartPlacing();
    const Vec3 waiting = pm.m_balloons[0]->gameObject().position();
    ball.SnapBackWorld(100);
    EXPECT_EQ(pm.m_balloons[0]->gameObject().position(), waiting - Vec3(0, 100, 0));
}

}  // namespace
