// Dressing on the hazards: a saw's or a spike row's picture quivers as the ball comes near while
// its collider stays put, the quiver changes nothing the physics or the camera sees, and a
// recycled hazard comes back with its picture at rest. Walls and bar bumpers give under the
// ball for a moment, as the round bumper does.
#include <gtest/gtest.h>

#include <string>

#include "TestScene.h"
#include "effects/ObjectShaker.h"
#include "gameplay/CharacterBall.h"
#include "platform/Resources.h"

namespace cc {
namespace {

using testing_support::TestScene;

// The game's own hazard templates.
GameObject& PlaceGame(TestScene& s, const std::string& path, Vec3 at) {
    s.w.makeCurrent();
    return Instantiate(s.w, *Resources::shared().LoadPrefab("Templates/" + path), at, 0.f);
}

struct Flight {
    float ballX = 0, ballY = 0;
    bool dead = false;
    float maxPictureOffset = 0;
    float maxRootMove = 0;
    std::uint64_t effectsDraws = 0;
};

// A ball falling past (or onto) the hazard at `hazardAt`, 240 frames.
Flight Fly(const std::string& path, Vec3 hazardAt, bool shakers) {
    TestScene s;
    GameObject& hazard = PlaceGame(s, path, hazardAt);
    if (!shakers)
        for (ObjectShaker* sh : hazard.GetComponentsInChildren<ObjectShaker>(true))
            s.w.DestroyImmediate(*sh);
    CharacterBall& ball = s.flyingBall({0.9f, 4, 0}, {0, 0});
    ball.m_canPlayApex = false;
    const Vec3 rest = hazard.position();
    const std::uint64_t before = s.w.effectsRandom().state();
    Flight r;
    for (int i = 0; i < 240; ++i) {
        s.step();
        for (GameObject* c : hazard.children())
            r.maxPictureOffset = std::max(r.maxPictureOffset, c->localPosition().length());
        r.maxRootMove = std::max(r.maxRootMove, (hazard.position() - rest).length());
    }
    r.ballX = ball.gameObject().position().x;
    r.ballY = ball.gameObject().position().y;
    r.dead = ball.IsDead();
    r.effectsDraws = s.w.effectsRandom().state() != before;
    return r;
}

TEST(DressingHazards, ThePictureQuiversNearTheBallAndThePhysicsNeverNotices) {
    struct Case {
        const char* path;
        Vec3 at;
    };
    const Case cases[] = {
        {"Hazards/Saw", {0, 0, 0}},        // the ball falls onto it
        {"Hazards/SpikeBall", {0, 0, 0}},  // likewise
        {"Hazards/Spikes", {-0.2f, -0.6f, 0}},
        {"Hazards/Saw", {-1.2f, 0, 0}},  // falls past it, close
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " at x " + std::to_string(c.at.x));
        const Flight shaken = Fly(c.path, c.at, true);
        const Flight still = Fly(c.path, c.at, false);
        EXPECT_GT(shaken.maxPictureOffset, 0.005f) << "the picture quivers as the ball nears";
        EXPECT_LT(shaken.maxPictureOffset, 0.07f);
        EXPECT_EQ(still.maxPictureOffset, 0.f);
        EXPECT_EQ(shaken.maxRootMove, 0.f) << "the collider stays where it is";
        EXPECT_EQ(shaken.ballX, still.ballX);
        EXPECT_EQ(shaken.ballY, still.ballY);
        EXPECT_EQ(shaken.dead, still.dead);
        EXPECT_EQ(shaken.effectsDraws, still.effectsDraws)
            << "the world's effects stream (the camera's) is not drawn from";
    }
}

TEST(DressingHazards, ARecycledHazardComesBackWithItsPictureAtRest) {
    TestScene s;
    GameObject& saw = PlaceGame(s, "Hazards/Saw", {0, 0, 0});
    GameObject* picture = saw.children().front();
    const Vec3 rest = picture->localPosition();
    CharacterBall& ball = s.flyingBall({0.5f, 1.2f, 0}, {0, 0});
    ball.m_body->gravityScale = 0;
    for (int round = 0; round < 5; ++round) {
        s.step(7);
        ASSERT_NE(picture->localPosition(), rest) << "shaking, round " << round;
        saw.SetActive(false);  // the chunk is switched off mid-shake
        EXPECT_EQ(picture->localPosition(), rest);
        saw.SetActive(true);
    }
    s.w.DestroyImmediate(ball.gameObject());
    s.step(3);
    EXPECT_EQ(picture->localPosition(), rest) << "no creep after five reuses";
}

TEST(DressingHazards, WallsAndBarBumpersGiveUnderTheBallAndSpringBack) {
    struct Case {
        const char* path;
        bool squashesY;  // a stacked column unit only narrows
    };
    const Case cases[] = {{"Walls/Block", true},
                          {"Walls/Beam", true},
                          {"Walls/Column", false},
                          {"Field/BumperBar", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TestScene s;
        GameObject& wall = PlaceGame(s, c.path, {0, 0, 0});
        GameObject* picture = wall.children().front();
        CharacterBall& ball = s.flyingBall({0, 2, 0}, {0, -6});
        ball.m_canPlayApex = false;
        float minX = 1, minY = 1, maxY = 1;
        bool hit = false;
        for (int i = 0; i < 40; ++i) {
            s.step();
            const Vec3 k = picture->localScale();
            minX = std::min(minX, k.x);
            minY = std::min(minY, k.y);
            maxY = std::max(maxY, k.y);
            hit |= ball.m_body->velocity.y > 0;
            ASSERT_EQ(wall.localScale(), Vec3(1, 1, 1)) << "the collider's object keeps its shape";
        }
        EXPECT_TRUE(hit) << "the ball bounced";
        if (c.squashesY)
            EXPECT_LT(std::min(minY, 2 - maxY), 0.95f) << "the visual gave";
        else
            EXPECT_LT(minX, 0.95f) << "the visual narrowed";
        s.step(30);
        EXPECT_EQ(picture->localScale(), Vec3(1, 1, 1)) << "and sprang back";
    }
}

TEST(DressingHazards, TheOptionalBumperStandsInAboutHalfThePlacements) {
    TestScene s;
    GameObject& slot = PlaceGame(s, "Field/OptionalBumper", {0, 0, 0});
    GameObject* bumper = slot.children().front();
    int shown = 0;
    const int placements = 200;
    for (int i = 0; i < placements; ++i) {
        slot.SetActive(false);  // the chunk leaves the world and comes back
        slot.SetActive(true);
        s.step();
        shown += bumper->activeSelf() ? 1 : 0;
    }
    EXPECT_GT(shown, placements * 35 / 100);
    EXPECT_LT(shown, placements * 65 / 100);
}

}  // namespace
}  // namespace cc
