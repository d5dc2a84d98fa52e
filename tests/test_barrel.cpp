// Barrels in a real world: the catch glide, tap and auto-fire, drop barrels and their blinking,
// the chunk rate offset, combo counting, guided shots, the registry and the locked angle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gameplay/Barrel.h"
#include "gameplay/BarrelManager.h"
#include "gameplay/CharacterBall.h"
#include "platform/Collider2D.h"
#include "platform/Input.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "run/Challenge.h"
#include "run/GameManager.h"
#include "tests/TestScene.h"

using namespace cc;

namespace {

// A world with the test templates of the ball and the barrel (tests/data/ball).
using Scene = testing_support::TestScene;

using testing_support::expectNear;

TEST(Barrel, CatchGlidesTheBallIntoTheMouthOverAnEighthOfASecond) {
    Scene s;
    s.w.deltaScale = 2;  // the glide runs on plain frame time
    Barrel& b = s.barrel({1, 2, 0});
    CharacterBall& ball = s.flyingBall({1.3f, 2.6f, 0.5f}, {0, -1});
    s.step();
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    EXPECT_TRUE(ball.m_body->isKinematic());
    EXPECT_EQ(b.m_lerpingDuration, 0.125f);
    const Vec3 start = b.m_lerpStartPos;
    const Vec3 target{1, 2, 0.5f};  // the ball keeps its depth
    EXPECT_EQ(start.z, 0.5f);

    // The catching frame already glides 1/60 s: t = (1/60) / 0.125.
    expectNear(ball.gameObject().position(), start + (target - start) * (8.f / 60.f));
    s.step(6);  // 7 frames: t = 0.9333
    EXPECT_TRUE(b.m_lerping);
    expectNear(ball.gameObject().position(), start + (target - start) * (56.f / 60.f));
    s.step();  // 8 frames = 0.1333 s >= 0.125 s: in the mouth
    EXPECT_FALSE(b.m_lerping);
    expectNear(ball.gameObject().position(), target);
    s.step(5);
    expectNear(ball.gameObject().position(), target);
    EXPECT_EQ(ball.m_body->velocity, Vec2{});
}

TEST(Barrel, FiredBallLeavesTheZoneWithoutBeingCaughtAgain) {
    Scene s;
    Barrel& b = s.barrel({0, 0, 0});
    CharacterBall& ball = s.caughtBall(b);
    s.tap();
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);
    s.step(3);
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);
    EXPECT_GT(ball.gameObject().position().y, 0.3f);
}

TEST(Barrel, FirePressesTable) {
    enum class Press { Pointer, Touch, Space, PointerOverUI, TouchOverUI, None };
    struct Case {
        const char* name;
        Press press;
        bool fires;
    };
    const Case cases[] = {
        {"pointer", Press::Pointer, true},
        {"touch", Press::Touch, true},
        {"space key", Press::Space, true},
        {"pointer over UI", Press::PointerOverUI, false},
        {"touch over UI", Press::TouchOverUI, false},
        {"nothing", Press::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        Barrel& b = s.barrel({0, 0, 0}, 30);
        CharacterBall& ball = s.caughtBall(b);
        Input& in = s.w.input();
        if (c.press == Press::PointerOverUI || c.press == Press::TouchOverUI)
            in.uiHitTest = [](Vec2) { return true; };
        switch (c.press) {
            case Press::Pointer:
            case Press::PointerOverUI:
                in.apply({0, InputEvent::Type::PointerDown, 0, {100, 100}});
                break;
            case Press::Touch:
            case Press::TouchOverUI:
                in.apply({0, InputEvent::Type::TouchDown, 3, {100, 100}});
                break;
            case Press::Space:
                in.apply({0, InputEvent::Type::KeyDown, 0, {}, Key::Space});
                break;
            case Press::None:
                break;
        }
        s.step();
        if (c.fires) {
            EXPECT_EQ(ball.CaughtBarrel(), nullptr);
            EXPECT_FALSE(ball.m_body->isKinematic());
            // Along the barrel's up axis at 30 degrees: (-sin 30, cos 30) x 10.
            EXPECT_NEAR(ball.m_body->velocity.x, -5.f, 1e-4f);
            EXPECT_NEAR(ball.m_body->velocity.y, 8.660254f, 1e-4f);
        } else {
            EXPECT_EQ(ball.CaughtBarrel(), &b);
        }
    }
}

TEST(Barrel, ATapDuringTheCatchGlideFiresAndReportsTheFirstFire) {
    Scene s;
    GameManager& gm = s.gameManager();
    Barrel& b = s.barrel({0, 0, 0});
    CharacterBall& ball = s.flyingBall({0, 0.6f, 0}, {0, -1});
    s.step();
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    ASSERT_TRUE(b.m_lerping);
    EXPECT_FALSE(gm.HasGameStarted());
    s.tap();
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);
    EXPECT_NEAR(ball.m_body->velocity.y, 10.f, 1e-4f);
    EXPECT_TRUE(gm.HasGameStarted());
    EXPECT_TRUE(gm.m_firedBarrel);
}

TEST(Barrel, AutoFireWaitsItsScaledDelay) {
    Scene s;
    GameManager& gm = s.gameManager();
    Barrel& b = s.barrel({0, 0, 0});
    b.m_autoFire = true;  // m_autoFireDelay 0.5
    CharacterBall& ball = s.flyingBall({0, 0.6f, 0}, {0, -1});
    s.step();
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    // 0.5 s = 30 frames of countdown (31 if the sum of frame times falls just short).
    const int frames = 1 + s.stepUntil([&] { return ball.CaughtBarrel() == nullptr; }, 60);
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    EXPECT_NEAR(ball.m_body->velocity.y, 10.f, 1e-4f);
    EXPECT_TRUE(gm.HasGameStarted());
    EXPECT_FALSE(gm.m_firedBarrel);  // not fired by a tap
    // An auto-fire barrel is no revive point.
    EXPECT_EQ(ball.m_lastBarrel.get(), nullptr);
}

TEST(Barrel, AutoFireNeverFiresBeforeTheCatchGlideEnds) {
    Scene s;
    Barrel& b = s.barrel({0, 0, 0});
    b.m_autoFire = true;
    b.m_autoFireDelay = 0.05f;  // runs out after 3 frames; the glide takes 8
    CharacterBall& ball = s.flyingBall({0, 0.6f, 0}, {0, -1});
    s.step();
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    s.step(6);  // 7 frames
    EXPECT_LE(b.m_autoFireTimer, 0.f);
    EXPECT_EQ(ball.CaughtBarrel(), &b);
    s.step();  // 8th frame: the glide ends and the barrel fires
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);
}

TEST(Barrel, AutoFireOnlyBarrelIgnoresTapsAndDoesNotBlink) {
    Scene s;
    Barrel& b = s.barrel({0, 0, 0});
    b.m_autoFireOnly = true;
    b.m_autoFire = true;
    b.m_autoFireDelay = 1;
    CharacterBall& ball = s.caughtBall(b);  // 11 frames in
    s.tap();
    s.w.input().apply({0, InputEvent::Type::KeyDown, 0, {}, Key::Space});
    s.step();
    EXPECT_EQ(ball.CaughtBarrel(), &b);
    int hiddenFrames = 0;
    const int n = s.stepUntil(
        [&] {
            hiddenFrames += b.m_visualChild->activeSelf() ? 0 : 1;
            return ball.CaughtBarrel() == nullptr;
        },
        120);
    EXPECT_EQ(hiddenFrames, 0);
    EXPECT_TRUE(b.m_visualChild->activeSelf());
    EXPECT_NEAR(13 + n, 60, 2);  // fired about 1 s after the catch
}

TEST(Barrel, DropBarrelHoldsBlinksDropsAndStaysDisabled) {
    Scene s;
    Barrel& b = s.barrel({0, 0, 0});
    b.m_dropsPlayer = true;  // m_dropDelay 6
    b.m_disableForDuration = 3;
    CharacterBall& ball = s.flyingBall({0, 0.6f, 0}, {0, -1});
    s.step();
    ASSERT_EQ(ball.CaughtBarrel(), &b);

    // Frame by frame: is the visual shown, and is the warning look the opposite?
    std::vector<bool> shown;
    int held = 1;
    while (ball.CaughtBarrel() == &b && held < 400) {
        shown.push_back(b.m_visualChild->activeSelf());
        EXPECT_NE(b.m_visualChild->activeSelf(), b.m_warningCannon->activeSelf());
        s.step();
        ++held;
    }
    EXPECT_NEAR(held, 360, 1);                                             // 6 s
    for (int i = 0; i < 238; ++i) ASSERT_TRUE(shown[i]) << "frame " << i;  // > 2 s left

    // The last 2 s blink, faster as the end approaches: gaps of 16, then 8, then 4 frames.
    std::vector<int> flips;
    for (size_t i = 1; i < shown.size(); ++i)
        if (shown[i] != shown[i - 1]) flips.push_back(static_cast<int>(i));
    ASSERT_GE(flips.size(), 8u);
    EXPECT_NEAR(flips[1] - flips[0], 16, 1);
    EXPECT_NEAR(flips[flips.size() - 1] - flips[flips.size() - 2], 4, 1);

    // Dropped: free, dynamic, resting, the barrel disabled and invisible for 3 s.
    EXPECT_FALSE(ball.m_body->isKinematic());
    EXPECT_TRUE(ball.m_canInfluence);
    EXPECT_TRUE(b.IsDisabled());
    EXPECT_NEAR(b.m_disabledTimer, 3.f, 0.02f);
    s.step();
    EXPECT_FALSE(b.m_visualChild->activeSelf());
    EXPECT_FALSE(b.m_warningCannon->activeSelf());
    const int disabledFrames = s.stepUntil([&] { return !b.IsDisabled(); }, 400);
    EXPECT_NEAR(disabledFrames + 1, 180, 1);
    s.step();
    EXPECT_TRUE(b.m_visualChild->activeSelf());
    EXPECT_EQ(ball.CaughtBarrel(), nullptr);
}

TEST(Barrel, ChunkOffsetAndWorldScaleSetTheCountdownRate) {
    Scene s;
    s.w.deltaScale = 1.3f;
    GameObject& chunk = s.w.CreateObject("Chunk");
    chunk.AddComponent<Challenge>().m_dtAdjust = -0.3f;
    Barrel& b = s.barrel({0, 0, 0}, 0, &chunk);
    EXPECT_FLOAT_EQ(b.m_dtAdjust, -0.3f);
    EXPECT_NEAR(b.GetDtModifier(), 1.3f * 0.7f, 1e-6f);
    b.m_dropsPlayer = true;  // 6 s at 0.91 of the plain rate: 6.59 s = 395.6 frames
    CharacterBall& ball = s.flyingBall({0, 0.6f, 0}, {0, -1});
    s.step();
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    const int held = s.stepUntil([&] { return ball.CaughtBarrel() != &b; }, 500);
    EXPECT_NEAR(held, 396, 1);
}

TEST(Barrel, RepeatedCatchInTheSameBarrelFeedsTheComboOnce) {
    Scene s;
    GameManager& gm = s.gameManager();
    Barrel& b = s.barrel({0, 0, 0});
    b.m_shootingForce = 6;  // rises about 0.9 and falls back into the same barrel
    CharacterBall& ball = s.caughtBall(b);
    EXPECT_EQ(gm.MultiplierSegment(), 1);
    EXPECT_FLOAT_EQ(gm.PredictionDistance(), 0.95f);
    EXPECT_FALSE(b.m_canMultiply);

    s.tap();
    ASSERT_EQ(ball.CaughtBarrel(), nullptr);
    ASSERT_LT(s.stepUntil([&] { return ball.CaughtBarrel() == &b; }, 120), 120);
    EXPECT_EQ(gm.MultiplierSegment(), 1);             // not counted again
    EXPECT_FLOAT_EQ(gm.PredictionDistance(), 0.90f);  // the line still shrinks

    // Registering again (switched off and on) makes the next catch count.
    b.DropBall();
    b.gameObject().SetActive(false);
    b.gameObject().SetActive(true);
    EXPECT_TRUE(b.m_canMultiply);
    ASSERT_LT(s.stepUntil([&] { return ball.CaughtBarrel() == &b; }, 10), 10);
    EXPECT_EQ(gm.MultiplierSegment(), 2);
}

TEST(Barrel, BarrelWithoutAimingLineNeverCountsForTheCombo) {
    Scene s;
    GameManager& gm = s.gameManager();
    Barrel& b = s.barrel({0, 0, 0});
    b.PredictionVisual.reset();
    s.caughtBall(b);
    EXPECT_EQ(gm.MultiplierSegment(), 0);
    EXPECT_FLOAT_EQ(gm.PredictionDistance(), 1.f);
    EXPECT_TRUE(b.m_canMultiply);
}

TEST(Barrel, GuidedShotGlidesIntoTheTargetOverDistanceOverForce) {
    Scene s;
    Barrel& from = s.barrel({0, 0, 0});
    Barrel& to = s.barrel({0, 5, 0});
    from.m_barrelTarget = &to.gameObject();
    CharacterBall& ball = s.caughtBall(from);
    s.tap();  // the frame of the shot glides 1/60 s already
    ASSERT_EQ(ball.CaughtBarrel(), nullptr);
    EXPECT_EQ(ball.m_lerpingBarrel.get(), &to);
    EXPECT_EQ(to.m_lerpingDuration, 0.5f);  // 5 units / force 10
    EXPECT_EQ(ball.m_body->constraints(), RigidbodyConstraints2D::all());
    s.step(14);  // 15 frames = 0.25 s: half way, whatever gravity says
    expectNear(ball.gameObject().position(), {0, 2.5f, 0});
    s.step(5);  // 20 frames
    expectNear(ball.gameObject().position(), {0, 5.f * 20 / 30, 0});

    // The ball meets the target's zone on the way: caught, glide over, constraints back.
    ASSERT_LT(s.stepUntil([&] { return ball.CaughtBarrel() == &to; }, 30), 30);
    EXPECT_EQ(ball.m_lerpingBarrel.get(), nullptr);
    EXPECT_EQ(ball.m_body->constraints(), RigidbodyConstraints2D::none());
    s.step(10);
    expectNear(ball.gameObject().position(), {0, 5, 0});
}

TEST(Barrel, DisabledBarrelsIntroBallsAndBoostingBallsPassThrough) {
    struct Case {
        const char* name;
        Vec3 from;
        Vec2 velocity;
        std::function<void(Barrel&, CharacterBall&)> arrange;
    };
    const Case cases[] = {
        {"disabled barrel",
         {0, 1.2f, 0},
         {0, -3},
         [](Barrel& b, CharacterBall&) { b.DisableFor(3); }},
        {"ball in its intro",
         {0, 1.2f, 0},
         {0, -3},
         [](Barrel&, CharacterBall& ball) { ball.m_levelStarted = false; }},
        {"boosting ball",
         {0, -1.2f, 0},
         {0, 0},
         [](Barrel&, CharacterBall& ball) { ball.Boost(3, 2); }},
        {"ball in boost grace",
         {0, 1.2f, 0},
         {0, -3},
         [](Barrel&, CharacterBall& ball) { ball.m_boostGraceTimer = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        Barrel& b = s.barrel({0, 0, 0});
        CharacterBall& ball = s.flyingBall(c.from, c.velocity);
        c.arrange(b, ball);
        s.step(50);
        EXPECT_EQ(ball.CaughtBarrel(), nullptr);
        EXPECT_GT(std::abs(ball.gameObject().position().y), 0.8f);  // through the zone
        EXPECT_LT(ball.gameObject().position().y * c.from.y, 0.f);
    }
}

TEST(Barrel, ClosestNextBarrelIsTheNearestStrictlyAbove) {
    Scene s;
    BarrelManager& bm = s.w.CreateObject("Barrels").AddComponent<BarrelManager>();
    Barrel& ref = s.barrel({0, 0, 0});
    Barrel& sameHeight = s.barrel({0.5f, 0, 0});  // nearest of all, but not above
    s.barrel({0, -1, 0});                         // below
    Barrel& far = s.barrel({0, 3, 0});            // 3 away
    Barrel& near = s.barrel({2, 2, 0});           // 2.83 away
    EXPECT_EQ(bm.ActiveBarrels.size(), 5u);
    EXPECT_EQ(bm.GetClosestNextBarrel(&ref), &near);
    EXPECT_EQ(bm.GetClosestNextBarrel(&sameHeight), &near);  // (2,2) is 2.5 away, (0,3) 3.04
    EXPECT_EQ(bm.GetClosestNextBarrel(&far), nullptr);

    // Equal distances: the later one in the list wins.
    Barrel& twinA = s.barrel({-1, 1, 0});
    Barrel& twinB = s.barrel({1, 1, 0});
    EXPECT_EQ(bm.GetClosestNextBarrel(&ref), &twinB);
    // Registering again moves a barrel to the end, without duplicates.
    twinA.gameObject().SetActive(false);
    twinA.gameObject().SetActive(true);
    EXPECT_EQ(bm.ActiveBarrels.size(), 7u);
    EXPECT_EQ(bm.GetClosestNextBarrel(&ref), &twinA);
    // Switched-off barrels leave the registry.
    twinA.gameObject().SetActive(false);
    twinB.gameObject().SetActive(false);
    EXPECT_EQ(bm.GetClosestNextBarrel(&ref), &near);
}

TEST(Barrel, LockedAngleOverridesMoversAfterTheFrame) {
    struct Spinner : Component {
        void Update() override { gameObject().setRotation(gameObject().rotation() + 10); }
    };
    Scene s;
    Barrel& b = s.barrel({0, 0, 0});
    b.gameObject().AddComponent<Spinner>();
    b.m_lockAtAngle = true;
    b.m_lockedAngle = 45;
    s.step(3);
    EXPECT_NEAR(b.gameObject().rotation(), 45.f, 1e-4f);
}

TEST(Barrel, ExplodingBarrelIsGoneAfterFiringAndNoRevivePoint) {
    Scene s;
    Barrel& b = s.barrel({0, 0, 0});
    b.m_explodesOnFire = true;
    CharacterBall& ball = s.caughtBall(b);
    EXPECT_TRUE(ball.CanOfferRevive());
    s.tap();
    EXPECT_FALSE(b.gameObject().activeSelf());
    EXPECT_EQ(ball.m_lastBarrel.get(), &b);
    EXPECT_FALSE(ball.CanOfferRevive());
}

}  // namespace
