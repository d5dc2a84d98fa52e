// The endless chunk catalogue as shipped: every chunk template under LevelChallenges/ loads,
// carries its Challenge at the root with a height in range, keeps its barrels inside its own
// extent and its side walls closed; the spawner's catalogue names every chunk once, falls back
// on a gentle neutral chunk and spreads unlock scores and groups; and the built-in player
// climbs every chunk from the pad below it into the pad above it, plain and mirrored, at the
// slowest and fastest rates the spawner gives a chunk, taking coins on the way. Most chunks use
// the level's machinery and carry coins; chests and lives are kept for the chunks that open late.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay/AutoPlayer.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/Collectible_Coin.h"
#include "gameplay/Collectible_Life.h"
#include "gameplay/Collectible_TreasureChest.h"
#include "gameplay/Flame.h"
#include "gameplay/MovementModifier.h"
#include "gameplay/MovingBarrel.h"
#include "gameplay/PivotingBarrel.h"
#include "gameplay/PowerupManager.h"
#include "gameplay/RotateIntervalModifier.h"
#include "gameplay/RotationModifier.h"
#include "gameplay/Saw.h"
#include "gameplay/TimedToggle.h"
#include "gameplay/TriggerToggle.h"
#include "gameplay/Wind.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/PrefabLoader.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "run/Challenge.h"
#include "run/ChallengeSystem.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"

using namespace cc;

namespace {

constexpr const char* kCatalogue = "Templates/ChallengeSystem";
constexpr const char* kPad = "Templates/ChallengePad";
constexpr float kInnerWall = 4.0f;  // the inner faces of the side walls
constexpr float kBarrelReach = 3.5f;

// The chunk templates in the resource folder, by name (file name without ".json").
std::vector<std::string> ChunkFiles() {
    std::vector<std::string> out;
    const auto dir = Resources::shared().root() / "LevelChallenges";
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::shared_ptr<const Prefab> Chunk(const std::string& name) {
    return Resources::shared().LoadPrefab(ChallengeSystem::kChallengeFolder + name);
}

std::vector<ChallengeSystem::ChallengeInfo> Catalogue() {
    World w(1);
    GameObject& o = Instantiate(w, *Resources::shared().LoadPrefab(kCatalogue));
    auto* spawner = o.GetComponent<ChallengeSystem>();
    return spawner ? spawner->ChallengePrefabNames : std::vector<ChallengeSystem::ChallengeInfo>{};
}

float PadHeight() {
    World w(1);
    GameObject& pad = Instantiate(w, *Resources::shared().LoadPrefab(kPad));
    return pad.GetComponent<Challenge>()->m_height;
}

// Whether the y ranges cover [from, to] without a gap.
bool Covers(std::vector<std::pair<float, float>> ranges, float from, float to) {
    std::sort(ranges.begin(), ranges.end());
    float reached = from;
    for (auto [lo, hi] : ranges) {
        if (lo > reached + 1e-3f) break;
        reached = std::max(reached, hi);
    }
    return reached >= to - 1e-3f;
}

}  // namespace

TEST(ChunkCatalogue, EveryChunkLoadsWithItsHeightAtTheRootAndStaysInsideItsWalls) {
    const std::vector<std::string> files = ChunkFiles();
    EXPECT_GE(files.size(), 24u);
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        std::shared_ptr<const Prefab> prefab;
        ASSERT_NO_THROW(prefab = Chunk(name));
        const auto types = prefab->rootComponentTypes();
        EXPECT_NE(std::find(types.begin(), types.end(), "Challenge"), types.end());

        World w(1);
        GameObject& root = Instantiate(w, *prefab);
        const Challenge* chunk = root.GetComponent<Challenge>();
        ASSERT_NE(chunk, nullptr);
        const float h = chunk->m_height;
        EXPECT_GE(h, 10.f);
        EXPECT_LE(h, 40.f);
        EXPECT_GE(chunk->m_spawnHeightOffset, 0.f);

        // Barrels (and the far ends of the moving ones) stay inside the shaft and inside the
        // chunk's own extent, clear of the pads above and below.
        const auto barrels = root.GetComponentsInChildren<Barrel>(true);
        EXPECT_GE(barrels.size(), 3u);
        for (const Barrel* b : barrels) {
            std::vector<Vec3> spots = {b->gameObject().position()};
            if (auto* m = dynamic_cast<const MovingBarrel*>(b)) spots.push_back(m->m_endPosition);
            for (Vec3 p : spots) {
                EXPECT_LE(std::abs(p.x), kBarrelReach) << b->gameObject().name();
                EXPECT_GT(p.y, 1.f) << b->gameObject().name();
                EXPECT_LT(p.y, h - 1.f) << b->gameObject().name();
            }
        }

        // Both side walls are solid over the whole height.
        std::vector<std::pair<float, float>> left, right;
        for (const BoxCollider2D* box : root.GetComponentsInChildren<BoxCollider2D>(true)) {
            const GameObject& o = box->gameObject();
            if (box->isTrigger || !o.compareTag("Wall")) continue;
            const Vec2 c = o.worldMatrix().point(box->offset);
            const Vec3 s = o.lossyScale();
            const float hx = box->size.x * std::abs(s.x) / 2, hy = box->size.y * std::abs(s.y) / 2;
            if (c.x + hx <= -kInnerWall + 1e-3f && c.x - hx < -kInnerWall) {
                left.emplace_back(c.y - hy, c.y + hy);
            } else if (c.x - hx >= kInnerWall - 1e-3f) {
                right.emplace_back(c.y - hy, c.y + hy);
            }
        }
        EXPECT_TRUE(Covers(left, 0, h)) << "gap in the left wall";
        EXPECT_TRUE(Covers(right, 0, h)) << "gap in the right wall";
    }
}

TEST(ChunkCatalogue, TheCatalogueNamesEveryChunkOnceAndSpreadsUnlocksAndGroups) {
    const auto catalogue = Catalogue();
    ASSERT_FALSE(catalogue.empty());

    std::multiset<std::string> listed;
    for (const auto& e : catalogue) listed.insert(e.m_filename);
    const std::vector<std::string> files = ChunkFiles();
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.end()), files)
        << "every chunk file is listed exactly once, and every entry has its file";

    // The draw falls back on entry 0 when no weight is left: a neutral chunk open from the start.
    EXPECT_EQ(catalogue[0].m_challengeID, -1);
    EXPECT_EQ(catalogue[0].m_unlockHeight, 0);

    int lowest = catalogue[0].m_unlockHeight, highest = lowest;
    std::map<int, int> perGroup;
    int neutralAtStart = 0;
    for (const auto& e : catalogue) {
        lowest = std::min(lowest, e.m_unlockHeight);
        highest = std::max(highest, e.m_unlockHeight);
        ++perGroup[e.m_challengeID];
        if (e.m_challengeID == -1 && e.m_unlockHeight == 0) ++neutralAtStart;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_GE(highest, 2000);
    // Three themed groups at least, each with a few chunks to chain, and neutral ones.
    int groups = 0;
    for (auto [id, n] : perGroup) {
        if (id == -1) continue;
        ++groups;
        EXPECT_GE(n, 3) << "group " << id;
    }
    EXPECT_GE(groups, 3);
    EXPECT_GE(perGroup[-1], 3);
    // A first run draws among several chunks before any weight runs out, so the fallback never
    // has to take a chunk that is still under the ball.
    EXPECT_GE(neutralAtStart, 3);

    // Difficulty rises with the score: every group has chunks opening early and chunks kept
    // for the second half of the unlock range.
    for (auto [id, n] : perGroup) {
        if (id == -1) continue;
        int early = 0, late = 0;
        for (const auto& e : catalogue) {
            if (e.m_challengeID != id) continue;
            if (e.m_unlockHeight < highest / 4) ++early;
            if (e.m_unlockHeight >= highest / 2) ++late;
        }
        EXPECT_GE(early, 1) << "group " << id;
        EXPECT_GE(late, 1) << "group " << id;
    }
}

namespace {

// Whether the chunk has something that moves, blinks, blows or burns, besides its pickups.
bool UsesMachinery(const GameObject& root) {
    return !root.GetComponentsInChildren<MovementModifier>(true).empty() ||
           !root.GetComponentsInChildren<RotationModifier>(true).empty() ||
           !root.GetComponentsInChildren<RotateIntervalModifier>(true).empty() ||
           !root.GetComponentsInChildren<MovingBarrel>(true).empty() ||
           !root.GetComponentsInChildren<PivotingBarrel>(true).empty() ||
           !root.GetComponentsInChildren<Flame>(true).empty() ||
           !root.GetComponentsInChildren<Saw>(true).empty() ||
           !root.GetComponentsInChildren<Wind>(true).empty() ||
           !root.GetComponentsInChildren<TimedToggle>(true).empty() ||
           !root.GetComponentsInChildren<TriggerToggle>(true).empty();
}

}  // namespace

TEST(ChunkCatalogue, MostChunksUseMachineryAndCarryCoinsWhileChestsAndLivesOpenLate) {
    const auto catalogue = Catalogue();
    ASSERT_FALSE(catalogue.empty());
    int highest = 0;
    for (const auto& e : catalogue) highest = std::max(highest, e.m_unlockHeight);

    int machinery = 0, withCoins = 0, withChest = 0, lives = 0;
    std::ostringstream plain;
    for (const auto& e : catalogue) {
        SCOPED_TRACE(e.m_filename);
        World w(1);
        GameObject& root = Instantiate(w, *Chunk(e.m_filename));
        const float h = root.GetComponent<Challenge>()->m_height;
        if (UsesMachinery(root))
            ++machinery;
        else
            plain << " " << e.m_filename;

        int coins = 0, chests = 0;
        for (const Collectible* c : root.GetComponentsInChildren<Collectible>(true)) {
            const GameObject& o = c->gameObject();
            // Inside the shaft and the chunk, where the ball can fly through them.
            const Vec3 p = o.position();
            EXPECT_LE(std::abs(p.x), kBarrelReach) << o.name();
            EXPECT_GT(p.y, 0.5f) << o.name();
            EXPECT_LT(p.y, h - 0.5f) << o.name();
            if (dynamic_cast<const Collectible_TreasureChest*>(c)) {
                ++chests;
            } else if (dynamic_cast<const Collectible_Coin*>(c)) {
                ++coins;
            } else if (dynamic_cast<const Collectible_Life*>(c)) {
                ++lives;
                EXPECT_GE(e.m_unlockHeight, highest / 2) << "a life in an early chunk";
            }
        }
        if (coins >= 3) ++withCoins;
        if (chests > 0) {
            ++withChest;
            EXPECT_EQ(chests, 1);
            EXPECT_GE(e.m_unlockHeight, highest / 4) << "a chest in an early chunk";
        }
    }
    const int n = static_cast<int>(catalogue.size());
    EXPECT_GE(3 * machinery, 2 * n) << "chunks without machinery:" << plain.str();
    EXPECT_GE(4 * withCoins, 3 * n) << "chunks with a line of coins: " << withCoins;
    EXPECT_GE(withChest, 3);
    EXPECT_LE(2 * withChest, n) << "chests are a treat";
    EXPECT_GE(lives, 1);
    EXPECT_LE(lives, 2);
}

TEST(ChunkCatalogue, ThePadIsAShortChunkWithABarrel) {
    World w(1);
    GameObject& pad = Instantiate(w, *Resources::shared().LoadPrefab(kPad));
    const Challenge* chunk = pad.GetComponent<Challenge>();
    ASSERT_NE(chunk, nullptr);
    EXPECT_GT(chunk->m_height, 0.f);
    EXPECT_LT(chunk->m_height, 10.f);
    EXPECT_EQ(pad.GetComponentsInChildren<Barrel>(true).size(), 1u);

    // The spawner's template places this pad before every chunk.
    GameObject& spawnerObj = Instantiate(w, *Resources::shared().LoadPrefab(kCatalogue));
    const auto* spawner = spawnerObj.GetComponent<ChallengeSystem>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->PadBetweenChallengesObj.shared(), Resources::shared().LoadPrefab(kPad));
}

// --- Climbing each chunk.

namespace {

struct Variant {
    float mirror;    // x scale of the chunk: -1 shows it mirrored
    float dtAdjust;  // the chunk's rate offset (the spawner gives -0.3 .. 0.3)
    bool fastWorld;  // the world time scale at its top from the first height gained
};

const Variant kVariants[] = {
    {1, 0, false},     {-1, 0, false},  {1, -0.3f, false},
    {-1, 0.3f, false}, {1, 0.3f, true}, {-1, -0.3f, true},
};

// The game scene whose stage is the chunk between two pads; the upper pad's barrel is the
// "Exit Barrel".
std::shared_ptr<const Prefab> ClimbStage(const std::string& name, const Variant& v, float padH) {
    World scratch(1);
    GameObject& c = Instantiate(scratch, *Chunk(name));
    const Challenge* chunk = c.GetComponent<Challenge>();
    const float h = chunk->m_height;
    using nlohmann::json;
    json doc = {
        {"name", "Climb " + name},
        {"components", json::array({{{"type", "Challenge"}, {"m_height", 2 * padH + h}}})},
        {"children",
         json::array({
             {{"template", kPad}, {"name", "Pad Below"}, {"position", {0, 0}}},
             {{"template", std::string(ChallengeSystem::kChallengeFolder) + name},
              {"position", {0, padH + chunk->m_spawnHeightOffset}},
              {"scale", {v.mirror, 1, 1}},
              {"overrides",
               json::array({{{"components", json::array({{{"type", "Challenge"},
                                                          {"m_dtAdjust", v.dtAdjust}}})}}})}},
             {{"template", kPad},
              {"name", "Pad Above"},
              {"position", {0, padH + h}},
              {"overrides", json::array({{{"path", "Pad Barrel"}, {"name", "Exit Barrel"}}})}},
         })}};
    return PrefabLoader::Load(
        std::make_shared<const json>(std::move(doc)), "Climb/" + name, "climb of " + name,
        [](const std::string& p) { return Resources::shared().LoadPrefab(p); });
}

struct ClimbResult {
    // The names of the barrels that held the ball, in order, ending with "Exit Barrel" on
    // success or "dead" when the ball died first.
    std::vector<std::string> held;
    int coins = 0;  // coins of the chunk that the ball took
};

// Plays the first run.
ClimbResult Climb(const std::string& name, const Variant& v, float padH) {
    World w(1);
    Resources::shared().LoadScene(w, "Game");
    LevelManager* levels = LevelManager::InstanceIn(w);
    if (!levels) return {{"no level manager"}};
    if (v.fastWorld)
        if (GameManager* gm = GameManager::InstanceIn(w)) gm->MaxDeltaScoreTarget = 1;
    levels->PlayTemplate(ClimbStage(name, v, padH));
    // A stage is a level run, with balloons; the climb is about the chunk alone.
    if (PowerupManager* pm = PowerupManager::InstanceIn(w)) pm->PowerupPrefabs.clear();

    AutoPlayer player(w);
    ClimbResult result;
    std::vector<const Collectible_Coin*> coins;
    const auto taken = [&] {
        if (coins.empty())
            for (GameObject* r : w.roots())
                for (const Collectible_Coin* c : r->GetComponentsInChildren<Collectible_Coin>(true))
                    if (c->gameObject().compareTag(CharacterBall::kTagCoin)) coins.push_back(c);
        int n = 0;
        for (const Collectible_Coin* c : coins) n += c->IsCollected() ? 1 : 0;
        return n;
    };
    std::vector<std::string>& held = result.held;
    for (int frame = 0; frame < 2400; ++frame) {
        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
        w.Step();
        const CharacterBall* ball = CharacterBall::InstanceIn(w);
        if (!ball) continue;
        if (ball->IsDead()) {
            held.push_back("dead");
            break;
        }
        if (const Barrel* b = ball->CaughtBarrel()) {
            const std::string& n = b->gameObject().name();
            if (held.empty() || held.back() != n) held.push_back(n);
            if (n == "Exit Barrel") break;
        }
    }
    result.coins = taken();
    return result;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& n : v) s += (s.empty() ? "" : " > ") + n;
    return s;
}

class ChunkClimb : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(ChunkClimb, TheBuiltInPlayerClimbsFromPadToPadPlainAndMirrored) {
    const float padH = PadHeight();
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(::testing::Message()
                     << (v.mirror < 0 ? "mirrored" : "plain") << ", rate offset " << v.dtAdjust
                     << (v.fastWorld ? ", fast world" : ""));
        const ClimbResult climb = Climb(GetParam(), v, padH);
        const std::vector<std::string>& held = climb.held;
        ASSERT_FALSE(held.empty());
        EXPECT_EQ(held.back(), "Exit Barrel") << Joined(held);
        // The climb went through the chunk: the pad below, at least two of the chunk's own
        // barrels, then the pad above.
        EXPECT_GE(held.size(), 5u) << Joined(held);
        // The coins lie on the shots the chunk is built for, in either mirror image.
        if (v.dtAdjust == 0 && !v.fastWorld) {
            EXPECT_GE(climb.coins, 3) << Joined(held);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryChunk, ChunkClimb, ::testing::ValuesIn(ChunkFiles()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });
