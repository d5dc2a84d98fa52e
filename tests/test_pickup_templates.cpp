// The shipped pickup, power-up and balloon templates and the game scene's managers: what the data
// could get wrong. Every pickup is a trigger zone the ball collects (its tag), shows its effect
// and can be seen; the upgrade tables have five levels that grow; every balloon carries its
// load and the power-up manager of the game scene lists every balloon kind; and in the game
// scene the ball takes a coin that lies on its flight path, and only that one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay/AutoPlayer.h"
#include "gameplay/AutoAimBarrel.h"
#include "gameplay/Balloon.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/Collectible_Coin.h"
#include "gameplay/Collectible_Life.h"
#include "gameplay/Collectible_TreasureChest.h"
#include "gameplay/PowerupManager.h"
#include "gameplay/Powerup_Boost.h"
#include "gameplay/Powerup_Freeze.h"
#include "gameplay/Powerup_Magnet.h"
#include "gameplay/Powerup_Shield.h"
#include "gameplay/PrefabInstance.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/PrefabLoader.h"
#include "platform/Ref.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/SpriteRenderer.h"
#include "progression/InventoryManager.h"
#include "progression/StatisticManager.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"

using namespace cc;

namespace {

constexpr const char* kBalloons = "Templates/Balloons";
constexpr const char* kPowerups = "Templates/Powerups";

std::shared_ptr<const Prefab> Load(const std::string& path) {
    return Resources::shared().LoadPrefab(path);
}

// The resource paths of the templates in a folder, sorted.
std::vector<std::string> TemplatesIn(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(Resources::shared().root() / folder))
        if (e.path().extension() == ".json") out.push_back(folder + "/" + e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The radius of the object's own circular trigger zone, or 0 without one.
float TriggerRadius(const GameObject& o) {
    const auto* c = o.GetComponent<CircleCollider2D>();
    return c && c->isTrigger ? c->radius : 0.f;
}

bool HasTriggerZone(const GameObject& o) {
    const auto* c = o.GetComponent<Collider2D>();
    return c && c->isTrigger;
}

bool HasSprite(const GameObject& o) {
    const auto* s = o.GetComponentInChildren<SpriteRenderer>(true);
    return s && !s->sprite.empty();
}

template <class T>
bool Rising(const std::vector<T>& v, const std::function<float(const T&)>& value) {
    if (v.size() != 5) return false;
    for (size_t i = 1; i < v.size(); ++i)
        if (!(value(v[i]) > value(v[i - 1]))) return false;
    return value(v.front()) > 0;
}

void Visit(GameObject& o, const std::function<void(GameObject&)>& fn) {
    fn(o);
    for (GameObject* c : o.children()) Visit(*c, fn);
}

}  // namespace

// --- The templates on their own.

struct PickupCase {
    const char* path;
    const char* tag;  // the ball collects only zones tagged "Coin" or "TreasureChest"
    std::function<bool(const GameObject&)> isKind;
};

TEST(PickupTemplates, EachPickupIsATaggedTriggerZoneWithItsKindALookAndAnEffect) {
    const PickupCase cases[] = {
        {"Templates/Pickups/Coin", "Coin",
         [](const GameObject& o) {
             auto* c = o.GetComponent<Collectible_Coin>();
             return c && !dynamic_cast<const Collectible_TreasureChest*>(c);
         }},
        {"Templates/Pickups/Chest", "TreasureChest",
         [](const GameObject& o) { return o.GetComponent<Collectible_TreasureChest>(); }},
        {"Templates/Pickups/Life", "Coin",
         [](const GameObject& o) { return o.GetComponent<Collectible_Life>(); }},
        {"Templates/Powerups/Boost", "Coin",
         [](const GameObject& o) { return o.GetComponent<Powerup_Boost>(); }},
        {"Templates/Powerups/Freeze", "Coin",
         [](const GameObject& o) { return o.GetComponent<Powerup_Freeze>(); }},
        {"Templates/Powerups/Magnet", "Coin",
         [](const GameObject& o) { return o.GetComponent<Powerup_Magnet>(); }},
        {"Templates/Powerups/Shield", "Coin",
         [](const GameObject& o) { return o.GetComponent<Powerup_Shield>(); }},
    };
    for (const PickupCase& c : cases) {
        SCOPED_TRACE(c.path);
        World w(1);
        GameObject& o = Instantiate(w, *Load(c.path));
        EXPECT_EQ(o.tag(), c.tag);
        // The ball reads the pickup off the zone's own object.
        EXPECT_TRUE(HasTriggerZone(o));
        EXPECT_TRUE(c.isKind(o));
        const auto* pickup = o.GetComponent<Collectible>();
        ASSERT_NE(pickup, nullptr);
        EXPECT_TRUE(pickup->CollectedParticle) << "no collected effect";
        EXPECT_TRUE(HasSprite(o)) << "nothing to see";
    }
    // Every power-up template is one of the cases above.
    EXPECT_EQ(TemplatesIn(kPowerups).size(), 4u);
}

TEST(PickupTemplates, UpgradeTablesHaveFiveLevelsThatGrow) {
    World w(1);
    auto& boost = *Instantiate(w, *Load("Templates/Powerups/Boost")).GetComponent<Powerup_Boost>();
    using BV = Powerup_Boost::BoostValue;
    EXPECT_TRUE(Rising<BV>(boost.BoostValues, [](const BV& v) { return v.speed; }));
    EXPECT_TRUE(Rising<BV>(boost.BoostValues, [](const BV& v) { return v.duration; }));

    auto& magnet =
        *Instantiate(w, *Load("Templates/Powerups/Magnet")).GetComponent<Powerup_Magnet>();
    using MV = Powerup_Magnet::MagnetValue;
    EXPECT_TRUE(Rising<MV>(magnet.MagnetValues, [](const MV& v) { return v.radius; }));
    EXPECT_TRUE(Rising<MV>(magnet.MagnetValues, [](const MV& v) { return v.duration; }));

    auto& shield =
        *Instantiate(w, *Load("Templates/Powerups/Shield")).GetComponent<Powerup_Shield>();
    EXPECT_TRUE(Rising<float>(shield.ShieldDurations, [](const float& v) { return v; }));

    auto& chest =
        *Instantiate(w, *Load("Templates/Pickups/Chest")).GetComponent<Collectible_TreasureChest>();
    EXPECT_TRUE(Rising<int>(chest.SpawnCounts, [](const int& v) { return float(v); }));
    EXPECT_GT(chest.DelayBetweenCoins, 0.f);

    auto& freeze =
        *Instantiate(w, *Load("Templates/Powerups/Freeze")).GetComponent<Powerup_Freeze>();
    EXPECT_GT(freeze.Duration, 0.f);
    EXPECT_GT(freeze.DtScaleLock, 0.f);
    EXPECT_LT(freeze.DtScaleLock, 1.f);
}

TEST(PickupTemplates, EveryBalloonCarriesItsLoadAndEveryPowerUpHasABalloon) {
    std::set<std::string> carried;  // the power-up kinds the balloons carry
    int barrels = 0;
    const std::vector<std::string> balloons = TemplatesIn(kBalloons);
    ASSERT_GE(balloons.size(), 5u);
    for (const std::string& path : balloons) {
        SCOPED_TRACE(path);
        World w(1);
        GameObject& o = Instantiate(w, *Load(path));
        EXPECT_EQ(o.tag(), "Balloon");  // the ball pops what it reads off this zone
        const Balloon* balloon = o.GetComponent<Balloon>();
        ASSERT_NE(balloon, nullptr);
        EXPECT_GT(TriggerRadius(o), 0.f);
        ASSERT_TRUE(balloon->Visual);
        EXPECT_TRUE(HasSprite(*balloon->Visual));
        ASSERT_TRUE(balloon->Collectible);
        EXPECT_FALSE(balloon->IsCarriedObjectGone());

        GameObject& load = *balloon->Collectible;
        if (load.GetComponent<Powerup>()) {
            // A power-up carried as it is (it comes back with the balloon when the balloon is
            // used again), its zone at least as wide as the balloon's: popping the balloon
            // always takes the power-up.
            EXPECT_GE(TriggerRadius(load), TriggerRadius(o));
            carried.insert(load.GetComponent<Powerup>()->typeName());
        } else if (auto* placeholder = load.GetComponent<PrefabInstance>()) {
            // A power-up placed through the placeholder, its zone at least as wide as the
            // balloon's: popping the balloon always takes the power-up.
            ASSERT_TRUE(placeholder->HasInstance());
            const GameObject& copy = *placeholder->instance;
            EXPECT_NE(copy.GetComponent<Powerup>(), nullptr);
            EXPECT_GE(TriggerRadius(copy), TriggerRadius(o));
            carried.insert(copy.GetComponent<Powerup>()->typeName());
        } else {
            // A hanging barrel that knows the balloon it hangs from.
            const auto* barrel = load.GetComponent<AutoAimBarrel>();
            ASSERT_NE(barrel, nullptr) << "carries neither a power-up nor a barrel";
            EXPECT_EQ(barrel->m_balloonParent.get(), balloon);
            EXPECT_TRUE(HasTriggerZone(load));
            ++barrels;
        }
    }
    std::set<std::string> powerups;
    for (const std::string& p : TemplatesIn(kPowerups)) {
        World w(1);
        powerups.insert(Instantiate(w, *Load(p)).GetComponent<Powerup>()->typeName());
    }
    EXPECT_EQ(carried, powerups) << "one balloon per power-up kind";
    EXPECT_GE(barrels, 1);
}

// --- The game scene.

TEST(GameSceneManagers, PowerUpManagerListsEveryBalloonAndPlacesThemAheadOfTheBall) {
    World w(3);
    Resources::shared().LoadScene(w, "Game");
    for (int i = 0; i < 5; ++i) w.Step();

    // Inventory and statistics survive scene loads.
    const auto* inventory = InventoryManager::InstanceIn(w);
    const auto* stats = StatisticManager::InstanceIn(w);
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(inventory->gameObject().keepAlive());
    EXPECT_TRUE(stats->gameObject().keepAlive());

    PowerupManager* pm = PowerupManager::InstanceIn(w);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->gameObject().name(), "Powerup Manager");
    std::set<const Prefab*> listed, shipped;
    for (const PowerupManager::Powerup& p : pm->PowerupPrefabs) {
        EXPECT_TRUE(p.Prefab) << "a kind without a template";
        EXPECT_GT(p.Chance.m_spawnChance, 0);
        EXPECT_GT(p.Chance.GetChance(), 0);
        listed.insert(p.Prefab.get());
    }
    for (const std::string& path : TemplatesIn(kBalloons)) shipped.insert(Load(path).get());
    EXPECT_EQ(listed, shipped);
    EXPECT_EQ(listed.size(), pm->PowerupPrefabs.size()) << "a kind listed twice";

    // Placing: each balloon a height step above the one before, within the x range.
    const size_t before = pm->m_balloons.size();
    pm->StartPlacing();
    for (int i = 0; i < 6; ++i) pm->PowerupSeen();
    ASSERT_EQ(pm->m_balloons.size(), before + 7);
    const Vec3 offset = GameManager::InstanceIn(w)->m_levelOffset;
    float lastY = 0;
    for (size_t i = before; i < pm->m_balloons.size(); ++i) {
        ASSERT_TRUE(pm->m_balloons[i]);
        const Vec3 p = pm->m_balloons[i]->gameObject().position() - offset;
        EXPECT_GE(p.x, pm->SpawnXRange.x);
        EXPECT_LE(p.x, pm->SpawnXRange.y);
        if (i > before) {
            EXPECT_GE(p.y - lastY, pm->SpawnHeightRange.x - 1e-3f);
            EXPECT_LE(p.y - lastY, pm->SpawnHeightRange.y + 1e-3f);
        }
        lastY = p.y;
    }
}

TEST(GameSceneManagers, TheBallTakesTheCoinOnItsFlightPathAndLeavesTheOneBeside) {
    // A pad whose barrel fires straight up into the pad above, a coin on the shot and one
    // beside it.
    using nlohmann::json;
    json doc = {
        {"name", "Coin Shot"},
        {"components", json::array({{{"type", "Challenge"}, {"m_height", 9}}})},
        {"children",
         json::array({
             {{"template", "Templates/ChallengePad"}, {"position", {0, 0}}},
             {{"template", "Templates/Pickups/Coin"}, {"name", "On Path"}, {"position", {0, 3.6}}},
             {{"template", "Templates/Pickups/Coin"}, {"name", "Beside"}, {"position", {2.2, 3.6}}},
             {{"template", "Templates/ChallengePad"},
              {"position", {0, 5}},
              {"overrides", json::array({{{"path", "Pad Barrel"}, {"name", "Exit Barrel"}}})}},
         })}};
    auto stage = PrefabLoader::Load(std::make_shared<const json>(std::move(doc)), "Coin Shot",
                                    "coin shot", [](const std::string& p) { return Load(p); });

    World w(1);
    Resources::shared().LoadScene(w, "Game");
    LevelManager* levels = LevelManager::InstanceIn(w);
    ASSERT_NE(levels, nullptr);
    levels->PlayTemplate(TemplateRef(stage));

    AutoPlayer player(w);
    // The run reset rebuilds the stage, so the coins are looked up again whenever they are gone.
    Ref<Collectible_Coin> onPath, beside;
    bool sparkled = false, exit = false;
    for (int frame = 0; frame < 1200 && !exit; ++frame) {
        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
        w.Step();
        if (!onPath)
            for (GameObject* r : w.roots())
                Visit(*r, [&](GameObject& o) {
                    if (o.name() == "On Path") onPath = o.GetComponent<Collectible_Coin>();
                    if (o.name() == "Beside") beside = o.GetComponent<Collectible_Coin>();
                });
        if (onPath && onPath->IsCollected() && !sparkled)
            for (GameObject* r : w.roots())
                Visit(*r, [&](GameObject& o) {
                    if (o.activeInHierarchy() && o.name().find("PickupSparkle") == 0)
                        sparkled = true;
                });
        const CharacterBall* ball = CharacterBall::InstanceIn(w);
        ASSERT_FALSE(ball && ball->IsDead());
        exit = ball && ball->CaughtBarrel() &&
               ball->CaughtBarrel()->gameObject().name() == "Exit Barrel";
    }
    ASSERT_TRUE(exit) << "the shot did not reach the pad above";
    ASSERT_TRUE(onPath);
    ASSERT_TRUE(beside);
    EXPECT_TRUE(onPath->IsCollected());
    EXPECT_FALSE(onPath->gameObject().activeSelf());
    EXPECT_TRUE(sparkled) << "no collected effect";
    EXPECT_FALSE(beside->IsCollected());
    EXPECT_TRUE(beside->gameObject().activeSelf());
    // Without a HUD no coin flies to the counter, so none is credited.
    EXPECT_EQ(GameManager::InstanceIn(w)->Coins, 0);
}
