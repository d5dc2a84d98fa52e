// The built-in player against moving targets and pickups: the pose forecast matches where the
// movers really go, the player climbs through a barrel that shuttles too fast for a tap at a
// random moment, it steers through a coin off its path only when the catch is still sure, it
// steers a boosted ball over to a barrel far off the boost's column, and its input replays to
// the same world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay/AutoPlayer.h"
#include "autoplay/FlightField.h"
#include "autoplay/PoseForecast.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/Collectible.h"
#include "gameplay/MovementModifier.h"
#include "gameplay/MovingBarrel.h"
#include "gameplay/PowerupManager.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Prefab.h"
#include "platform/PrefabLoader.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/app/GameSetup.h"
#include "run/GameManager.h"
#include "run/RunStats.h"
#include "tests/TestScene.h"

using namespace cc;
using json = nlohmann::json;

namespace {

const std::string kData = std::string(CC_TEST_DATA_DIR) + "/autoplay/";

// An angle in (-180, 180].
float wrapAngle(float a) {
    a = std::fmod(a, 360.f);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

float angleOf(const Affine2& m) {
    const Vec2 u = m.vector({0, 1});
    return std::atan2(-u.x, u.y) * kRad2Deg;
}

// A stage from tests/data/autoplay placed as a chunk: mirrored or not, with a rate offset, and
// with the position overrides given (child path, position).
std::shared_ptr<const Prefab> Stage(const std::string& name, float mirror = 1, float dtAdjust = 0,
                                    std::vector<std::pair<std::string, Vec2>> moves = {}) {
    json overrides = json::array(
        {{{"components", json::array({{{"type", "Challenge"}, {"m_dtAdjust", dtAdjust}}})}}});
    for (const auto& [path, at] : moves)
        overrides.push_back({{"path", path}, {"position", {at.x, at.y}}});
    json doc = {{"name", "Variant of " + name},
                {"components", json::array({{{"type", "Challenge"}, {"m_height", 15}}})},
                {"children", json::array({{{"template", "autoplay/" + name},
                                           {"scale", {mirror, 1, 1}},
                                           {"overrides", overrides}}})}};
    return PrefabLoader::Load(std::make_shared<const json>(std::move(doc)), "Variant/" + name,
                              "variant of " + name, [](const std::string& p) {
                                  if (p.rfind("autoplay/", 0) == 0)
                                      return Resources::shared().LoadPrefabFromFile(
                                          std::string(CC_TEST_DATA_DIR) + "/" + p + ".json");
                                  return Resources::shared().LoadPrefab(p);
                              });
}

// The game scene with a stage on the start chunk.
struct Game {
    World world{1};

    explicit Game(std::shared_ptr<const Prefab> stage) {
        world.makeCurrent();
        Resources::shared().LoadScene(world, "Game");
        GameSetup::placeStage(world, std::move(stage));
        // A stage is a level run, with balloons; these climbs are about the stage alone.
        if (PowerupManager* pm = PowerupManager::InstanceIn(world)) pm->PowerupPrefabs.clear();
    }
    CharacterBall* ball() const { return CharacterBall::InstanceIn(world); }
    Barrel* held() const { return ball() ? ball()->CaughtBarrel() : nullptr; }
    std::string heldName() const { return held() ? held()->gameObject().name() : ""; }
    void apply(const std::vector<InputEvent>& events) {
        for (const InputEvent& e : events) world.input().apply(e);
    }
    void tap() {
        InputEvent e;
        e.type = InputEvent::Type::PointerDown;
        e.pos = {world.screenWidth * 0.5f, world.screenHeight * 0.25f};
        world.input().apply(e);
        world.Step();
        e.type = InputEvent::Type::PointerUp;
        world.input().apply(e);
    }
    // Plays with `player` until `last` holds the ball, the ball dies or `frames` pass; the
    // barrels that held the ball, in order.
    std::vector<std::string> Climb(AutoPlayer& player, const std::string& last, int frames) {
        std::vector<std::string> held;
        for (int i = 0; i < frames; ++i) {
            apply(player.NextEvents());
            world.Step();
            if (ball() && ball()->IsDead()) {
                held.push_back("dead");
                break;
            }
            const std::string n = heldName();
            if (!n.empty() && (held.empty() || held.back() != n)) held.push_back(n);
            if (n == last) break;
        }
        return held;
    }
};

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& n : v) s += (s.empty() ? "" : " > ") + n;
    return s;
}

}  // namespace

// --- The forecast.

TEST(PoseForecast, MatchesWhereTheMoversTakeEveryObjectFrameByFrame) {
    struct Variant {
        float mirror, dtAdjust, worldScale, levelOffset;
    };
    const Variant variants[] = {
        {1, 0, 1, 0}, {-1, 0, 1, 0}, {1, 0.3f, 1.3f, -100}, {-1, -0.3f, 1.3f, -100}};
    const char* paths[] = {"Shuttle", "Carrier/Rider", "Arm/Swing", "Arm/Slider",
                           "Stepper/Stepped"};
    for (const Variant& v : variants) {
        SCOPED_TRACE(::testing::Message() << "mirror " << v.mirror << ", offset " << v.dtAdjust
                                          << ", world rate " << v.worldScale);
        testing_support::TestScene s;
        s.gameManager().m_levelOffset = {0, v.levelOffset, 0};
        s.w.deltaScale = v.worldScale;
        GameObject& holder = s.w.CreateObject("Holder");
        holder.setLocalScale({v.mirror, 1, 1});
        GameObject& chunk = s.place("autoplay/Movers", {0, v.levelOffset, 0}, &holder);
        for (Component* c : chunk.GetComponentsInChildren<Component>())
            if (auto* t = dynamic_cast<TimeScaled*>(c)) t->m_dtAdjust = v.dtAdjust;
        s.step(3);
        // Mid-way states: the shuttle has just fired, the carrier restarts its delay.
        chunk.find("Shuttle")->GetComponent<MovingBarrel>()->m_pausedForTimer = 0.25f;
        chunk.find("Carrier")->GetComponent<MovementModifier>()->m_delay = 0.2f;

        PoseForecast ahead(s.w);
        std::vector<GameObject*> objects;
        for (const char* p : paths) objects.push_back(chunk.find(p));
        for (GameObject* o : objects) ASSERT_NE(o, nullptr);
        std::vector<std::vector<Affine2>> predicted(objects.size());
        constexpr int kFrames = 90;
        for (size_t i = 0; i < objects.size(); ++i)
            for (int k = 1; k <= kFrames; ++k) predicted[i].push_back(ahead.Matrix(*objects[i], k));
        for (int k = 1; k <= kFrames; ++k) {
            s.step();
            for (size_t i = 0; i < objects.size(); ++i) {
                SCOPED_TRACE(::testing::Message() << paths[i] << " at frame " << k);
                const Affine2& want = predicted[i][k - 1];
                const Affine2& got = objects[i]->worldMatrix();
                ASSERT_NEAR(want.tx, got.tx, 2e-3f);
                ASSERT_NEAR(want.ty, got.ty, 2e-3f);
                ASSERT_NEAR(wrapAngle(angleOf(want) - angleOf(got)), 0, 0.05f);
                ASSERT_NEAR(want.det(), got.det(), 1e-4f);
            }
        }
        EXPECT_FALSE(PoseForecast(s.w).Moves(holder));
        EXPECT_TRUE(PoseForecast(s.w).Moves(*objects[1])) << "a rider moves with its carrier";
    }
}

// --- The field kept from frame to frame.

namespace {
bool SameShape(const FlightField::Shape& a, const FlightField::Shape& b) {
    return a.circle == b.circle && a.center == b.center && a.radius == b.radius && a.ax == b.ax &&
           a.ay == b.ay && a.hx == b.hx && a.hy == b.hy;
}
}  // namespace

TEST(FlightField, ARefreshedFieldHoldsExactlyWhatANewOneWould) {
    // Endless play: chunks are placed and switched off, pickups taken, balloons drift, the world
    // snaps back; a field refreshed every frame must answer as one made that frame.
    World w(3);
    w.makeCurrent();
    Resources::shared().LoadScene(w, "Game");
    AutoPlayer player(w);
    std::unique_ptr<FlightField> kept;
    int compared = 0;
    for (int frame = 0; frame < 5400; ++frame) {
        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
        w.Step();
        const CharacterBall* ball = CharacterBall::InstanceIn(w);
        if (!ball) continue;
        if (!kept)
            kept = std::make_unique<FlightField>(w, *ball);
        else
            kept->Refresh(*ball);
        if (frame % 5 != 0) continue;
        FlightField fresh(w, *ball);
        ++compared;
        auto same = [&](const std::vector<FlightField::Item>& a,
                        const std::vector<FlightField::Item>& b, const char* what) {
            ASSERT_EQ(a.size(), b.size()) << what << " at frame " << frame;
            for (size_t i = 0; i < a.size(); ++i) {
                SCOPED_TRACE(::testing::Message() << what << " " << i << " at frame " << frame);
                ASSERT_EQ(a[i].collider, b[i].collider);
                ASSERT_EQ(a[i].barrel, b[i].barrel);
                ASSERT_EQ(a[i].pickup, b[i].pickup);
                ASSERT_EQ(a[i].moves, b[i].moves);
                ASSERT_TRUE(SameShape(a[i].now, b[i].now));
                for (int k : {1, 7, 40, 120})
                    ASSERT_TRUE(SameShape(kept->ShapeAt(a[i], k), fresh.ShapeAt(b[i], k)));
            }
        };
        same(kept->zones, fresh.zones, "zone");
        same(kept->finishes, fresh.finishes, "finish");
        same(kept->pickups, fresh.pickups, "pickup");
        same(kept->solids, fresh.solids, "solid");
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(kept->gravity(), fresh.gravity());
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(w.counters().get(RunStats::kChunksPlaced), 5);
    ASSERT_NE(GameManager::InstanceIn(w), nullptr);
    EXPECT_LT(GameManager::InstanceIn(w)->m_levelOffset.y, 0) << "the run reached a snap-back";
}

TEST(FlightField, QuickRejectionsNeverHideAnythingWithinReach) {
    // A flight step only looks closely at the solids of the ball's height band and at items whose
    // bounds it could touch. Over an endless climb, at points all around every item (near and on
    // its edges, and far), whatever a full scan finds within reach the quick path finds too.
    World w(3);
    w.makeCurrent();
    Resources::shared().LoadScene(w, "Game");
    AutoPlayer player(w);
    Random rnd(5);
    int checked = 0, near = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
        w.Step();
        const CharacterBall* ball = CharacterBall::InstanceIn(w);
        if (!ball || frame % 50 != 0) continue;
        FlightField field(w, *ball);
        for (const float room : {0.02f, 0.32f, 0.7f, 2.5f}) {
            for (int k = 0; k < 200; ++k) {
                const FlightField::Item& at = field.solids[static_cast<size_t>(
                    rnd.range(0, static_cast<int>(field.solids.size())))];
                const float reach = at.now.circle ? at.now.radius : at.now.hx + at.now.hy;
                const Vec2 p = at.now.center + Vec2{rnd.range(-1.f, 1.f), rnd.range(-1.f, 1.f)} *
                                                   (reach + room * rnd.range(0.5f, 1.5f));
                std::vector<const FlightField::Item*> quick;
                field.ForSolidsNear(p, room, [&](const FlightField::Item& it) {
                    quick.push_back(&it);
                    return true;
                });
                for (const FlightField::Item& it : field.solids) {
                    if (it.now.Distance(p) >= room) continue;
                    ++near;
                    ASSERT_FALSE(FlightField::Far(it, p, room));
                    ASSERT_NE(std::find(quick.begin(), quick.end(), &it), quick.end())
                        << "a solid " << it.now.Distance(p) << " from (" << p.x << ", " << p.y
                        << ") was skipped at room " << room;
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(near, checked / 2) << "most points were within reach of something";
}

// --- Moving barrels.

TEST(AutoPlay, TapsAtRandomMomentsMostlyMissTheShuttle) {
    // What makes the stage a test: a straight shot from the entry barrel reaches the shuttle's
    // height while the shuttle covers far more than its catch zone.
    int caught = 0, tries = 0;
    for (int wait = 0; wait < 108; wait += 9) {
        Game g(Stage("ShuttleStage"));
        AutoPlayer player(g.world);
        ASSERT_EQ(g.Climb(player, "Entry", 1200).back(), "Entry");
        while (g.held() && g.held()->m_lerping) g.world.Step();
        for (int i = 0; i < wait; ++i) g.world.Step();
        g.tap();
        bool hit = false;
        for (int i = 0; i < 60 && !hit; ++i) {
            g.world.Step();
            hit = g.heldName() == "Shuttle";
        }
        caught += hit;
        ++tries;
    }
    EXPECT_LE(caught * 2, tries) << caught << " of " << tries << " taps caught";
}

TEST(AutoPlay, ClimbsThroughTheShuttleOnTheFirstShotPlainAndMirroredAtEveryRate) {
    struct Variant {
        float mirror, dtAdjust;
    };
    for (const Variant v : {Variant{1, 0}, Variant{-1, 0}, Variant{1, 0.3f}, Variant{-1, -0.3f}}) {
        SCOPED_TRACE(::testing::Message() << "mirror " << v.mirror << ", offset " << v.dtAdjust);
        Game g(Stage("ShuttleStage", v.mirror, v.dtAdjust));
        AutoPlayer player(g.world);
        const std::vector<std::string> held = g.Climb(player, "Top", 2400);
        const std::vector<std::string> expected = {"Start Barrel", "Entry", "Shuttle", "Top"};
        EXPECT_EQ(held, expected) << Joined(held);
    }
}

TEST(AutoPlay, ARecordingOfItsInputReplaysMovingBarrelsToTheSameWorld) {
    Game played(Stage("ShuttleStage", -1, 0.2f));
    Game replayed(Stage("ShuttleStage", -1, 0.2f));
    AutoPlayer player(played.world);
    bool top = false;
    for (int frame = 0; frame < 900; ++frame) {
        const std::vector<InputEvent> events = player.NextEvents();
        played.apply(events);
        played.world.Step();
        replayed.apply(events);
        replayed.world.Step();
        // A divergence never heals, so a look every few frames finds it (hashing a whole world
        // every frame is slow in the sanitizer build).
        if (frame % 10 == 0 || frame == 899) {
            ASSERT_EQ(played.world.stateHash(), replayed.world.stateHash()) << "frame " << frame;
        }
        top = top || played.heldName() == "Top";
    }
    EXPECT_GE(player.taps(), 3);
    EXPECT_TRUE(top) << "the replayed run went through the shuttle";
}

// --- Pickups.

TEST(AutoPlay, SteersThroughACoinOffItsPathOnlyWhenTheCatchStaysSure) {
    struct Case {
        const char* what;
        Vec2 coin;
        bool taken;
    };
    const Case cases[] = {
        {"beyond the target's column", {1.7f, 5.2f}, true},
        {"a little further down that side", {1.9f, 4.8f}, true},
        {"too far out to reach in time", {2.8f, 6.5f}, false},
        {"on the far side, too late to come back", {-1.6f, 7}, false},
    };
    for (const Case& c : cases) {
        for (float mirror : {1.f, -1.f}) {
            SCOPED_TRACE(::testing::Message() << c.what << (mirror < 0 ? ", mirrored" : ""));
            Game g(Stage("CoinStage", mirror, 0, {{"Coin", c.coin}}));
            AutoPlayer player(g.world);
            const std::vector<std::string> held = g.Climb(player, "Target", 1500);
            const std::vector<std::string> expected = {"Start Barrel", "Entry", "Target"};
            EXPECT_EQ(held, expected) << Joined(held);
            const Collectible* coin = nullptr;
            for (const GameObject* r : g.world.roots())
                for (const Collectible* k : r->GetComponentsInChildren<Collectible>(true))
                    if (k->gameObject().name() == "Coin") coin = k;
            ASSERT_NE(coin, nullptr);
            EXPECT_EQ(coin->IsCollected(), c.taken);
            EXPECT_EQ(player.detours() > 0, c.taken);
        }
    }
}

// --- Boosts.

TEST(AutoPlay, SteersABoostedBallToABarrelFarOffItsColumnBeforeTheTopOfTheArc) {
    // The boost climbs straight up past the only barrel above; steering that starts at the top
    // of the arc cannot bring the ball over to it in time.
    for (float mirror : {1.f, -1.f}) {
        SCOPED_TRACE(mirror < 0 ? "mirrored" : "plain");
        Game g(Stage("BoostStage", mirror));
        AutoPlayer player(g.world);
        const std::vector<std::string> held = g.Climb(player, "Top", 1500);
        const std::vector<std::string> expected = {"Start Barrel", "Entry", "Top"};
        EXPECT_EQ(held, expected) << Joined(held);
    }
}
