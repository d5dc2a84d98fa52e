// The ball in a real world: the intro, steering, falling out of the screen, hazards, the shield,
// the boost, wall and bumper bonuses, the finish line, revival, the magnet, wind and snap-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/ObjectTimerFlasher.h"
#include "platform/Collider2D.h"
#include "platform/Collision2D.h"
#include "platform/Input.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/TrailRenderer.h"
#include "run/GameManager.h"
#include "tests/TestScene.h"

using namespace cc;

namespace {

constexpr float kBallMass = 3.14159265f * 0.25f * 0.25f;  // density 1, radius 0.25

struct Scene : testing_support::TestScene {
    // A ball past its intro, in free flight (past its apex unless told otherwise).
    CharacterBall& flyingBall(Vec3 at, Vec2 velocity = {}, float gravityScale = 2,
                              bool pastApex = true) {
        CharacterBall& b = TestScene::flyingBall(at, velocity);
        b.m_canPlayApex = !pastApex;
        b.m_body->gravityScale = gravityScale;
        return b;
    }
    GameObject& box(const std::string& tag, Vec2 at, Vec2 size, bool trigger = false,
                    float bounciness = 0) {
        GameObject& o = w.CreateObject(tag + " box");
        o.setTag(tag);
        o.setPosition(at);
        auto& c = o.AddComponent<BoxCollider2D>();
        c.size = size;
        c.isTrigger = trigger;
        c.bounciness = bounciness;
        return o;
    }
};

Collision2D contactWith(const std::string& tag) {
    Collision2D c;
    c.tag = tag;
    return c;
}

constexpr Vec2 kRightEdge{540, 480};  // the screen is 540 pixels wide
constexpr Vec2 kCentre{270, 480};

TEST(Ball, WaitsKinematicThenPlaysTheIntroAlongItsCurves) {
    Scene s;
    CharacterBall& ball = s.ball({0, 1, 0});
    s.step(5);
    EXPECT_TRUE(ball.IntroSequenceActive());  // not started yet
    EXPECT_TRUE(ball.m_body->isKinematic());
    EXPECT_EQ(ball.gameObject().position(), Vec3(0, 1, 0));

    ball.StartLevel();
    s.step(45);  // half of 1.5 s: sideways 0.5, height 1, depth -0.5
    EXPECT_TRUE(ball.IntroSequenceActive());
    EXPECT_TRUE(ball.m_body->isKinematic());
    const Vec3 half = ball.gameObject().position();
    EXPECT_NEAR(half.x, 0.5f, 1e-4f);
    EXPECT_NEAR(half.y, 2.f, 1e-4f);
    EXPECT_NEAR(half.z, -0.5f, 1e-4f);

    const int more = s.stepUntil([&] { return !ball.m_introSequenceActive; }, 60);
    EXPECT_NEAR(45 + more, 90, 1);
    // The last intro frame puts the ball on the curves' end points and lets it fall from rest.
    EXPECT_EQ(ball.gameObject().position(), Vec3(1, 3, -1));
    EXPECT_FALSE(ball.m_body->isKinematic());
    EXPECT_EQ(ball.m_body->velocity, Vec2{});
    EXPECT_FALSE(ball.m_canPlayApex);  // steerable at once
    s.step();
    EXPECT_LT(ball.gameObject().position().y, 3.f);
}

TEST(Ball, AnimationTriggersAndTheirSideEffects) {
    Scene s;
    Barrel& b = s.barrel({1, 0, 0});
    CharacterBall& ball = s.ball({0, 3, 0});  // the intro ends at (1, 5) and falls from there
    Animator& anim = *ball.m_anim;
    Animator& barrelAnim = *b.m_animation;
    ASSERT_TRUE(ball.m_trail);
    EXPECT_FALSE(ball.m_trail->enabled());

    ball.StartLevel();
    EXPECT_TRUE(anim.IsTriggerSet("BarrelEnterFirst"));
    s.stepUntil([&] { return ball.CaughtBarrel() != nullptr; }, 200);  // intro, then the fall
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    EXPECT_TRUE(anim.IsTriggerSet("Caught"));
    EXPECT_TRUE(barrelAnim.IsTriggerSet("BarrelCatch"));
    EXPECT_EQ(ball.m_lastBarrel.get(), &b);

    s.step(10);
    s.w.input().apply({0, InputEvent::Type::KeyDown, 0, {}, Key::Space});
    s.step();
    EXPECT_TRUE(anim.IsTriggerSet("Shoot"));
    EXPECT_TRUE(barrelAnim.IsTriggerSet("BarrelShoot"));
    EXPECT_TRUE(ball.m_trail->enabled());
    EXPECT_TRUE(ball.m_canPlayApex);

    // animApex is empty: no trigger, but the apex still arms steering and makes it solid.
    ball.m_collider->isTrigger = true;
    s.stepUntil([&] { return !ball.m_canPlayApex; }, 60);
    EXPECT_FALSE(ball.m_canPlayApex);
    EXPECT_FALSE(ball.m_collider->isTrigger);
    EXPECT_FALSE(anim.IsTriggerSet("Apex"));

    ball.Die(CharacterBall::DEATH_TYPE::SQUASH);
    EXPECT_TRUE(anim.IsTriggerSet("Die"));
}

TEST(Ball, SteeringTowardsAFingerAtTheRightEdgeStopsAt2_8) {
    Scene s;
    CharacterBall& ball = s.flyingBall({0, 0, 0}, {}, 0);
    s.step();  // no finger: steering armed
    EXPECT_TRUE(ball.m_canInfluence);
    s.touchDown(kRightEdge);
    s.step();
    // Full deflection: 4 units/s^2 for one frame.
    EXPECT_NEAR(ball.m_body->velocity.x, 4.f / 60.f, 1e-5f);
    float maxX = 0;
    for (int i = 0; i < 600; ++i) {
        s.step();
        maxX = std::max(maxX, ball.gameObject().position().x);
        ASSERT_LE(ball.m_body->velocity.x, 3.f + 1e-5f);  // BoostXLimitVel
    }
    EXPECT_LE(maxX, 2.8f + 1e-4f);
    EXPECT_NEAR(ball.gameObject().position().x, 2.8f, 1e-3f);
}

TEST(Ball, SteeringCases) {
    struct Case {
        const char* name;
        Vec2 finger;
        float x, vx;  // ball before the steered frame
        float expectX, expectVx;
    };
    // The physics step runs first: x moves by vx / 60; then the steering step.
    const Case cases[] = {
        // Finger column = ball column: the speed limit is 0.
        {"at the finger's column", kCentre, -2.f / 60, 2, 0, 0},
        // Finger at the left edge, target -2.8: s = -1, a = -4, limit 3.
        {"full deflection left", {0, 480}, 1, 0, 1, -4.f / 60},
        // Beyond 2.8 after a bounce: put back at 2.8, rightward speed cut, s = -0.8667.
        {"pushed beyond the edge", kRightEdge, 3.2f + 1.f / 60, 1, 2.8f,
         (2.8f - (3.2f + 2.f / 60)) / 0.5f * 4 / 60},
        // Close to the target: s = (2.8 - 2.7) / 0.5 = 0.2, limit 0.6 cuts 2 down.
        {"fast near the target", kRightEdge, 2.7f - 2.f / 60, 2, 2.7f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        CharacterBall& ball = s.flyingBall({c.x, 0, 0}, {c.vx, 0}, 0);
        ball.m_canInfluence = true;
        s.touchDown(c.finger);
        s.step();
        EXPECT_NEAR(ball.gameObject().position().x, c.expectX, 1e-4f);
        EXPECT_NEAR(ball.m_body->velocity.x, c.expectVx, 1e-4f);
    }
}

TEST(Ball, NoSteeringOnTheWayUp) {
    Scene s;
    CharacterBall& ball = s.flyingBall({0, 0, 0}, {0, 5}, 2, /*pastApex=*/false);
    s.step();
    s.touchDown(kRightEdge);
    int risingFrames = 0;
    while (ball.m_body->velocity.y > 0 && risingFrames < 60) {
        s.step();
        ++risingFrames;
        if (ball.m_body->velocity.y > 0) {
            ASSERT_EQ(ball.m_body->velocity.x, 0.f);
        }
    }
    EXPECT_NEAR(risingFrames, 15, 1);  // 5 / 19.62 s
    s.step(3);
    EXPECT_FALSE(ball.m_canPlayApex);
    EXPECT_GT(ball.m_body->velocity.x, 0.f);
}

TEST(Ball, TheFingerThatFiredMustLiftBeforeSteering) {
    Scene s;
    Barrel& b = s.barrel({0, 0, 0});
    CharacterBall& ball = s.flyingBall({0, 0.6f, 0}, {0, -1});
    s.step(11);
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    s.touchDown(kRightEdge);  // fires, and stays down
    s.step();
    ASSERT_EQ(ball.CaughtBarrel(), nullptr);
    EXPECT_FALSE(ball.m_canInfluence);
    s.step(45);  // past the apex (0.51 s), finger still held
    EXPECT_FALSE(ball.m_canPlayApex);
    EXPECT_EQ(ball.m_body->velocity.x, 0.f);
    s.touchUp();
    s.step();
    EXPECT_TRUE(ball.m_canInfluence);
    s.touchDown(kRightEdge);
    s.step();
    EXPECT_NEAR(ball.m_body->velocity.x, 4.f / 60, 1e-5f);
}

TEST(Ball, FallingBelowTheScreenKillsAndCallsGameOverTwoSecondsLater) {
    Scene s;
    GameManager& gm = s.gameManager();
    s.camera({0, 10, -10}, 5);  // visible y: 5 .. 15
    CharacterBall& ball = s.flyingBall({0, 5.5f, 0});
    s.step();
    EXPECT_FLOAT_EQ(GameManager::OrthographicBounds().bottom(), 5.f);
    EXPECT_TRUE(gm.IsPlaying());
    while (!ball.IsDead()) {
        ASSERT_GE(ball.gameObject().position().y, 5.f);
        s.step();
    }
    EXPECT_LT(ball.gameObject().position().y, 5.f);
    EXPECT_EQ(ball.LastDeathType(), CharacterBall::DEATH_TYPE::FALL);
    EXPECT_EQ(ball.m_body->velocity, Vec2{});
    EXPECT_FLOAT_EQ(ball.m_destroyTimer, 2.f);
    s.step();
    EXPECT_TRUE(ball.m_collider->isTrigger);  // falls through everything
    s.step(115);                              // 1.93 s
    EXPECT_TRUE(gm.IsPlaying());
    s.step(5);  // 2.02 s: GameManager.ShowGameOver ends the run (no revive point)
    EXPECT_FALSE(gm.IsPlaying());
}

TEST(Ball, ContactsByTag) {
    struct Case {
        std::string tag;
        bool dies;
        CharacterBall::DEATH_TYPE type;
    };
    const Case cases[] = {
        {"Hazard", true, CharacterBall::DEATH_TYPE::SQUASH},
        {"HazardFire", true, CharacterBall::DEATH_TYPE::FIRE},
        {"HazardSharp", true, CharacterBall::DEATH_TYPE::SHARP},
        {"Bumper", false, {}},
        {"Untagged", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Scene s;
        s.box(c.tag, {0, 0}, {4, 0.5f});
        CharacterBall& ball = s.flyingBall({0, 0.7f, 0}, {0, -2});
        s.step(30);
        EXPECT_EQ(ball.IsDead(), c.dies);
        if (c.dies) {
            EXPECT_EQ(ball.LastDeathType(), c.type);
            // The dead ball turned into a trigger and fell through the block.
            EXPECT_LT(ball.gameObject().position().y, 0.f);
        } else {
            EXPECT_NEAR(ball.gameObject().position().y, 0.5f, 0.02f);  // resting on it
        }
    }
}

TEST(Ball, ShieldAbsorbsHazardsWithAQuarterSecondOfProtection) {
    Scene s;
    s.box("HazardSharp", {0, 0}, {4, 0.5f});
    CharacterBall& ball = s.flyingBall({0, 0.7f, 0}, {0, -2});
    ball.EnableShield(5);
    s.step();
    EXPECT_TRUE(ball.ShieldPFX->activeSelf());
    ASSERT_EQ(s.stepUntil([&] { return !ball.ShieldPFX->activeSelf(); }, 30) < 30, true);
    EXPECT_FALSE(ball.IsDead());
    EXPECT_EQ(ball.m_shieldDuration, 0.f);
    EXPECT_TRUE(ball.IsShieldEnabled());  // the protection after the break
    EXPECT_NEAR(ball.m_shieldInvincibility, 0.25f, 1.f / 60 + 1e-5f);

    s.step(6);  // 0.1 s later: the same branch again, protection restarted
    ball.OnCollisionEnter2D(contactWith("Hazard"));
    EXPECT_FALSE(ball.IsDead());
    EXPECT_EQ(ball.m_shieldInvincibility, 0.25f);
    s.step(18);  // 0.3 s after the last break: no protection left
    EXPECT_FALSE(ball.IsShieldEnabled());
    ball.OnCollisionEnter2D(contactWith("HazardFire"));
    EXPECT_TRUE(ball.IsDead());
    EXPECT_EQ(ball.LastDeathType(), CharacterBall::DEATH_TYPE::FIRE);
}

TEST(Ball, ShieldBreakDropsTheBallFromItsBarrel) {
    Scene s;
    Barrel& b = s.barrel({0, 0, 0});
    CharacterBall& ball = s.flyingBall({0, 0.6f, 0}, {0, -1});
    s.step(11);
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    ball.EnableShield(5);
    ball.OnCollisionEnter2D(contactWith("Hazard"));
    EXPECT_FALSE(ball.IsDead());
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);
    EXPECT_FALSE(ball.m_body->isKinematic());
    s.step(5);
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);  // falls out, not caught again at once
}

TEST(Ball, BoostImmunityLastsUntilTheNextCatchAndCatchesWaitOneSecond) {
    Scene s;
    Barrel& b = s.barrel({5, 0, 0});
    CharacterBall& ball = s.flyingBall({0, 0, 0}, {1, 0}, 2);
    ball.Boost(4, 0.5f);
    EXPECT_TRUE(ball.IsBoosting());
    EXPECT_TRUE(ball.m_collider->isTrigger);
    EXPECT_TRUE(ball.BoostPFX->activeSelf());
    EXPECT_FALSE(ball.CanBeCaught());
    s.step();
    EXPECT_TRUE(ball.m_boostInvincibility);
    EXPECT_EQ(ball.m_body->velocity.y, 4.f);  // gravity overridden
    EXPECT_NEAR(ball.m_body->velocity.x, 1.f, 1e-5f);
    ball.OnCollisionEnter2D(contactWith("HazardSharp"));
    EXPECT_FALSE(ball.IsDead());

    s.stepUntil([&] { return !ball.IsBoosting(); }, 60);
    EXPECT_FALSE(ball.BoostPFX->activeSelf());
    EXPECT_FLOAT_EQ(ball.m_boostGraceTimer, 1.f);
    s.step(54);  // 0.9 s after the boost
    EXPECT_FALSE(ball.CanBeCaught());
    ball.OnCollisionEnter2D(contactWith("Hazard"));  // still immune: no catch since the boost
    EXPECT_FALSE(ball.IsDead());
    s.step(12);  // 1.1 s
    EXPECT_TRUE(ball.CanBeCaught());
    ball.m_body->gravityScale = 0;
    b.Catch(&ball);
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    EXPECT_FALSE(ball.m_boostInvincibility);
    EXPECT_FALSE(ball.m_collider->isTrigger);
    ball.OnCollisionEnter2D(contactWith("Hazard"));
    EXPECT_TRUE(ball.IsDead());
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);  // death drops it
}

TEST(Ball, BoostFromABarrelDropsTheBall) {
    Scene s;
    Barrel& b = s.barrel({0, 0, 0});
    CharacterBall& ball = s.flyingBall({0, 0.6f, 0}, {0, -1});
    s.step(11);
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    ball.Boost(6, 1);
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);
    EXPECT_FALSE(ball.m_body->isKinematic());
    s.step(30);
    // The first frame falls from rest; then 29 frames at 6 less one frame of gravity.
    EXPECT_NEAR(ball.gameObject().position().y, 29 * (6 - 19.62f / 60) / 60 - 19.62f / 3600, 1e-3f);
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);
}

TEST(Ball, HardWallHitsScoreAtMostEveryFifthOfASecond) {
    Scene s;
    GameManager& gm = s.gameManager();
    s.box("Untagged", {1, 0}, {0.2f, 4}, false, /*bounciness=*/1);
    CharacterBall& ball = s.flyingBall({0, 0, 0}, {8, 0}, 0);
    s.step();
    gm.SetTimeSinceWallBonus(1);
    ASSERT_LT(s.stepUntil([&] { return ball.m_body->velocity.x < 0; }, 20), 20);
    EXPECT_FLOAT_EQ(gm.CurrentScore(), 20.f);  // WallBonus
    EXPECT_LT(gm.TimeSinceWallBonus(), 0.02f);

    s.step(6);  // 0.1 s later: a mission event but no bonus
    ball.OnCollisionEnter2D(contactWith("Untagged"));
    EXPECT_FLOAT_EQ(gm.CurrentScore(), 20.f);
    s.step(6);  // 0.2 s after the bonus
    ball.OnCollisionEnter2D(contactWith("Wall"));
    EXPECT_FLOAT_EQ(gm.CurrentScore(), 40.f);

    // Bumpers pay every hard hit.
    ball.OnCollisionEnter2D(contactWith("Bumper"));
    s.step(6);
    ball.OnCollisionEnter2D(contactWith("Bumper"));
    EXPECT_FLOAT_EQ(gm.CurrentScore(), 140.f);

    // A soft hit (below ImpactAnimVelocity 5) pays nothing.
    s.step(30);
    ball.m_body->velocity = {2, 0};
    ball.OnCollisionEnter2D(contactWith("Bumper"));
    ball.OnCollisionEnter2D(contactWith("Untagged"));
    EXPECT_FLOAT_EQ(gm.CurrentScore(), 140.f);
}

TEST(Ball, ContactsNudgeTowardsTheCentreAndWindPushes) {
    struct Case {
        const char* name;
        float x;
        std::function<void(CharacterBall&)> act;
        float expectVx;  // after one step: force / mass / 60
    };
    const Case cases[] = {
        {"wall contact left of centre", -1,
         [](CharacterBall& b) { b.OnCollisionEnter2D(contactWith("Untagged")); },
         1 / kBallMass / 60},
        {"wall contact right of centre", 1,
         [](CharacterBall& b) { b.OnCollisionEnter2D(contactWith("Untagged")); },
         -1 / kBallMass / 60},
        {"hazard while boost-immune", -1,
         [](CharacterBall& b) {
             b.m_boostInvincibility = true;
             b.OnCollisionEnter2D(contactWith("Hazard"));
         },
         1 / kBallMass / 60},
        {"wind", 0,
         [](CharacterBall& b) {
             b.ApplyWind({0.5f, 0});
         },
         0.5f / kBallMass / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        CharacterBall& ball = s.flyingBall({c.x, 0, 0}, {}, 0);
        c.act(ball);
        s.step();
        EXPECT_FALSE(ball.IsDead());
        EXPECT_NEAR(ball.m_body->velocity.x, c.expectVx, 1e-4f);
    }
}

TEST(Ball, FinishLineEndsTheLevelAndTheBallCoasts) {
    Scene s;
    GameManager& gm = s.gameManager();
    s.box("Finish", {0, 0.5f}, {4, 0.2f}, /*trigger=*/true);
    CharacterBall& ball = s.flyingBall({0, 0, 0}, {0, 6}, 2);
    ASSERT_LT(s.stepUntil([&] { return ball.IsFinished(); }, 30), 30);
    EXPECT_EQ(ball.m_body->gravityScale, 0.f);
    EXPECT_TRUE(gm.m_levelFinished);
    EXPECT_NEAR(gm.m_showGameOverTimer, 3.f, 0.02f);
    EXPECT_FALSE(ball.CanBeCaught());
    const float vy = ball.m_body->velocity.y;
    s.step(10);
    EXPECT_NEAR(ball.m_body->velocity.y, vy, 1e-4f);
    ball.OnCollisionEnter2D(contactWith("Hazard"));  // ignored once finished
    EXPECT_FALSE(ball.IsDead());
}

TEST(Ball, ReviveReturnsToTheLastBarrelWithOneSecondOfFallProtection) {
    Scene s;
    GameObject& cam = s.camera({0, 0, -10}, 5);
    Barrel& b = s.barrel({0, 4, 0});
    CharacterBall& ball = s.flyingBall({0, 4.6f, 0}, {0, -1});
    EXPECT_FALSE(ball.CanOfferRevive());
    s.step(11);
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    EXPECT_TRUE(ball.CanOfferRevive());
    ball.OnCollisionEnter2D(contactWith("HazardSharp"));
    ASSERT_TRUE(ball.IsDead());
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);
    s.step(10);

    cam.setPosition({0, 10, -10});  // the barrel is now below the screen (bottom 5)
    ball.Revive();
    EXPECT_FALSE(ball.IsDead());
    EXPECT_EQ(ball.CaughtBarrel(), &b);
    EXPECT_FALSE(ball.m_collider->isTrigger);
    EXPECT_TRUE(ball.m_body->isKinematic());
    EXPECT_EQ(ball.m_destroyTimer, 0.f);
    s.step(55);
    EXPECT_FALSE(ball.IsDead());
    EXPECT_NEAR(ball.gameObject().position().y, 4.f, 1e-4f);
    s.step(7);  // past 1 s: the fall test applies again
    EXPECT_TRUE(ball.IsDead());
    EXPECT_EQ(ball.LastDeathType(), CharacterBall::DEATH_TYPE::FALL);
}

TEST(Ball, MagnetShowsItsZoneForItsDuration) {
    Scene s;
    CharacterBall& ball = s.flyingBall({0, 0, 0}, {}, 0);
    EXPECT_FALSE(ball.MagnetContainer->activeSelf());
    ball.EnableMagnet(2.5f, 1);
    EXPECT_TRUE(ball.IsMagnetEnabled());
    EXPECT_TRUE(ball.MagnetContainer->activeSelf());
    EXPECT_EQ(ball.m_magnetCollider->radius, 2.5f);
    s.step(58);
    EXPECT_TRUE(ball.MagnetContainer->activeSelf());
    s.step(3);
    EXPECT_FALSE(ball.IsMagnetEnabled());
    EXPECT_FALSE(ball.MagnetContainer->activeSelf());
}

TEST(Ball, ShieldBubbleFlashesFasterAsTheShieldRunsOut) {
    Scene s;
    CharacterBall& ball = s.flyingBall({0, 0, 0}, {}, 0);
    GameObject& bubble = *ball.m_shieldFlasher->m_objectToFlash;
    ball.EnableShield(6);
    std::vector<bool> shown;
    while (ball.m_shieldDuration > 0 && shown.size() < 400) {
        s.step();
        shown.push_back(bubble.activeSelf());
    }
    EXPECT_NEAR(static_cast<int>(shown.size()), 360, 1);
    EXPECT_FALSE(ball.ShieldPFX->activeSelf());
    for (int i = 0; i < 118; ++i) ASSERT_TRUE(shown[i]) << "frame " << i;  // > 4 s left

    std::vector<int> flips;
    for (size_t i = 1; i < shown.size(); ++i)
        if (shown[i] != shown[i - 1]) flips.push_back(static_cast<int>(i));
    auto gapAt = [&](int frame) {  // the gap between the two flips around a frame
        for (size_t i = 1; i < flips.size(); ++i)
            if (flips[i] > frame) return flips[i] - flips[i - 1];
        return 0;
    };
    EXPECT_NEAR(gapAt(180), 16, 1);  // 3 s left: every 4/15 s
    EXPECT_NEAR(gapAt(270), 8, 1);   // 1.5 s left: every 2/15 s
    EXPECT_NEAR(gapAt(330), 4, 1);   // 0.5 s left: every 1/15 s
}

TEST(Ball, FlasherRules) {
    World w;
    GameObject& obj = w.CreateObject("Bubble");
    ObjectTimerFlasher& f = w.CreateObject("Flasher").AddComponent<ObjectTimerFlasher>();
    f.UpdateTimer(3);  // nothing to flash: nothing happens
    EXPECT_EQ(f.preRemaining, 0.f);
    f.m_objectToFlash = &obj;
    obj.SetActive(false);
    f.UpdateTimer(4.5f);  // above 4: shown, previous time kept
    EXPECT_TRUE(obj.activeSelf());
    EXPECT_EQ(f.preRemaining, 0.f);
    f.preRemaining = 1.5f;
    f.UpdateTimer(1.45f);  // 2/15 s periods: 11 -> 10, flips
    EXPECT_FALSE(obj.activeSelf());
    f.UpdateTimer(1.42f);  // still 10: no flip
    EXPECT_FALSE(obj.activeSelf());
    EXPECT_EQ(f.preRemaining, 1.42f);
    f.UpdateTimer(0);  // exactly 0: hidden
    EXPECT_FALSE(obj.activeSelf());
}

TEST(Ball, CatchAtHeight100SnapsTheWorldBackInEndlessMode) {
    Scene s;
    GameManager& gm = s.gameManager();
    Barrel& b = s.barrel({0, 100, 0});
    s.camera({0, 100, -10}, 5);
    CharacterBall& ball = s.flyingBall({0, 100.6f, 0}, {0, -1});
    // Without a level manager there are no levels: endless mode, so the catch at 100 snaps the
    // world back. GameManager's offset and the ball go down by exactly 100.
    for (int i = 0; i < 11 && gm.m_levelOffset.y == 0.f; ++i) s.step(1);
    EXPECT_EQ(gm.m_levelOffset.y, -100.f);
    // Moved down with the world (the barrel, outside any cache depot here, stays at 100).
    EXPECT_LT(ball.gameObject().position().y, 50.f);
    (void)b;
}

}  // namespace
