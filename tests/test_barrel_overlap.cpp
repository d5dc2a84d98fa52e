// Barrels whose catch zones overlap (a balloon's barrel drifting onto a chunk barrel): a tap must
// always send the ball out along the firing barrel, never straight into the other barrel and back.
#include <gtest/gtest.h>

#include <algorithm>

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "tests/TestScene.h"

using namespace cc;

namespace {

struct Scene : testing_support::TestScene {
    // Taps and steps `frames` more frames; the highest point the ball reached meanwhile and
    // whether any barrel caught it.
    struct Flight {
        float apex = -1e9f;
        Barrel* caughtBy = nullptr;
    };
    Flight tapAndWatch(CharacterBall& ball, int frames) {
        Flight f;
        tap();
        for (int i = 0; i < frames && !f.caughtBy; ++i) {
            f.apex = std::max(f.apex, ball.gameObject().position().y);
            step();
            f.caughtBy = ball.CaughtBarrel();
        }
        return f;
    }
};

// Each barrel's mouth lies inside the other's zone (zones of radius 0.5, a ball of 0.25): the
// shot leaves both zones upwards, whichever barrel fires and however often the player taps.
TEST(BarrelOverlap, ShotFromInsideAnotherZoneLeavesAlongTheFiringBarrel) {
    struct Case {
        const char* name;
        float upperRotation;  // the upper barrel fires up (0) or down into the lower one (180)
    };
    for (const Case& c : {Case{"both up", 0}, Case{"upper aims down", 180}}) {
        SCOPED_TRACE(c.name);
        Scene s;
        Barrel& lower = s.barrel({0, 0, 0});
        Barrel& upper = s.barrel({0, 0.5f, 0}, c.upperRotation);
        CharacterBall& ball = s.caughtBall(lower);
        ASSERT_EQ(ball.CaughtBarrel(), &lower);

        s.tap();
        EXPECT_EQ(ball.CaughtBarrel(), nullptr);
        s.step(3);
        EXPECT_EQ(ball.CaughtBarrel(), nullptr) << "caught again inside the zone it was fired in";
        EXPECT_FALSE(ball.m_body->isKinematic());
        // Out of both zones, upwards.
        s.stepUntil([&] { return ball.gameObject().position().y > 1.3f || ball.CaughtBarrel(); },
                    30);
        EXPECT_EQ(ball.CaughtBarrel(), nullptr);
        EXPECT_GT(ball.gameObject().position().y, 1.3f);
        (void)upper;
    }
}

// Left and come back, the ball is caught as usual: here the shot rises about 2.5 units and
// falls back into the upper barrel's zone first.
TEST(BarrelOverlap, BallThatLeftTheOverlapAndFellBackIsCaught) {
    Scene s;
    Barrel& lower = s.barrel({0, 0, 0});
    Barrel& upper = s.barrel({0, 0.5f, 0});
    CharacterBall& ball = s.caughtBall(lower);
    const Scene::Flight f = s.tapAndWatch(ball, 120);
    EXPECT_GT(f.apex, 2.f);
    EXPECT_EQ(f.caughtBy, &upper);

    // Held by the upper barrel, still inside the lower one's zone: a tap sends it up again.
    ASSERT_EQ(ball.CaughtBarrel(), &upper);
    s.step(10);
    const Scene::Flight again = s.tapAndWatch(ball, 120);
    EXPECT_GT(again.apex, 2.f);
    EXPECT_EQ(again.caughtBy, &upper);
}

// A guided shot into an overlapping target is still taken by the target it glides into.
TEST(BarrelOverlap, GuidedShotIntoAnOverlappingTargetIsCaughtThere) {
    Scene s;
    Barrel& lower = s.barrel({0, 0, 0});
    Barrel& upper = s.barrel({0, 0.5f, 0});
    lower.m_barrelTarget = &upper.gameObject();
    CharacterBall& ball = s.caughtBall(lower);
    const Scene::Flight f = s.tapAndWatch(ball, 30);
    EXPECT_EQ(f.caughtBy, &upper);
    EXPECT_LT(f.apex, 1.f);
}

// Barrels apart: a shot from one flies into the other and is caught there at once.
TEST(BarrelOverlap, ShotIntoASeparateBarrelIsStillCaught) {
    Scene s;
    Barrel& a = s.barrel({0, 0, 0});
    Barrel& b = s.barrel({0, 2, 0});
    CharacterBall& ball = s.caughtBall(a);
    const Scene::Flight f = s.tapAndWatch(ball, 60);
    EXPECT_EQ(f.caughtBy, &b);
    EXPECT_LT(f.apex, 2.f);  // caught on the way up, on entering the zone
}

}  // namespace
