// The aiming line of a held ball: the arc under twice the physics gravity, its length from the
// barrel's force and GameManager's length factor, the guided shot's straight line, the dash
// scroll, and a line that follows its turning barrel.
#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/PredictionLine.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "platform/render/LineRenderer.h"
#include "run/GameManager.h"

using namespace cc;

namespace {

struct Scene {
    World w;
    Resources res{CC_TEST_DATA_DIR};
    GameManager* gm = nullptr;

    explicit Scene(bool withGameManager = true) {
        w.makeCurrent();
        if (withGameManager) {
            gm = &w.CreateObject("GameManager").AddComponent<GameManager>();
            gm->AutoRestart = false;
        }
    }
    Barrel& barrel(Vec3 at, float rotation = 0) {
        GameObject& o = Instantiate(w, *res.LoadPrefab("ball/Barrel"), at, rotation);
        return *o.GetComponent<Barrel>();
    }
    // Drops a ball into the barrel and lets the catch glide finish.
    CharacterBall& catchIn(Barrel& b) {
        const Vec3 at = b.gameObject().position();
        GameObject& o = Instantiate(w, *res.LoadPrefab("ball/Ball"), at + Vec3(0, 0.6f, 0), 0.f);
        auto& ball = *o.GetComponent<CharacterBall>();
        ball.m_levelStarted = true;
        ball.m_body->setKinematic(false);
        ball.m_body->velocity = {0, -1};
        for (int i = 0; i < 11; ++i) w.Step();
        EXPECT_EQ(ball.CaughtBarrel(), &b);
        return ball;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) w.Step();
    }
};

PredictionLine& lineOf(Barrel& b) {
    return *b.PredictionVisual->GetComponent<PredictionLine>();
}
LineRenderer& rendererOf(Barrel& b) {
    return *b.PredictionVisual->GetComponent<LineRenderer>();
}

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(PredictionLine, ArcAtForce10IsAbout4_94UnitsLong) {
    Scene s;
    Barrel& b = s.barrel({0, 0, 0}, 180);  // straight down: the arc is a straight line
    EXPECT_FALSE(b.PredictionVisual->activeSelf());
    s.catchIn(b);
    EXPECT_TRUE(b.PredictionVisual->activeSelf());
    EXPECT_NEAR(lineOf(b).m_distance, 8 * 10 / 16.2f, 1e-5f);  // 4.938

    // Steps of (10 + 19.62 k / 60) / 60 reach 4.938 on the 22nd: points at steps 0, 4, ...,
    // 20, plus the end point.
    const LineRenderer& line = rendererOf(b);
    ASSERT_EQ(line.positionCount(), 7);
    expectNear(line.GetPosition(0), {0, 0, 0});
    expectNear(line.GetPosition(1), {0, -(40 + 19.62f * 10 / 60) / 60, 0});
    expectNear(line.GetPosition(6), {0, -8 * 10 / 16.2f, 0});
}

TEST(PredictionLine, UpwardArcSlowsUnderDoubleGravity) {
    Scene s;
    Barrel& b = s.barrel({1, 2, 0});
    s.catchIn(b);
    const LineRenderer& line = rendererOf(b);
    // After 4 steps: (40 - 19.62 x (1 + 2 + 3 + 4) / 60) / 60 = 0.61217 above the barrel.
    expectNear(line.GetPosition(1), {1, 2 + 0.612167f, 0});
    // The arc is measured along the path: it rises 2.55 and turns back down.
    float pathLength = 0;
    for (int i = 1; i < line.positionCount(); ++i)
        pathLength += Vec3::distance(line.GetPosition(i), line.GetPosition(i - 1));
    EXPECT_LE(pathLength, 4.9383f);
    EXPECT_GT(pathLength, 4.5f);
}

TEST(PredictionLine, Force16_2PredictsTheFullMaximumDistance) {
    Scene s;
    Barrel& b = s.barrel({0, 0, 0});
    b.m_shootingForce = 16.2f;
    s.catchIn(b);
    EXPECT_FLOAT_EQ(lineOf(b).m_distance, 8.f);
}

TEST(PredictionLine, CountedCatchesShortenTheLineUntilNothingShowsAfter20) {
    Scene s;
    Barrel& first = s.barrel({0, 0, 0});
    s.catchIn(first);
    EXPECT_NEAR(lineOf(first).m_distance, 4.938272f, 1e-5f);  // factor 1 at the first catch

    Barrel& second = s.barrel({0, 5, 0});
    s.catchIn(second);
    EXPECT_NEAR(lineOf(second).m_distance, 4.938272f * 0.95f, 1e-5f);

    for (int i = 0; i < 18; ++i) s.gm->BarrelCaught(true);  // 20 counted catches in all
    EXPECT_EQ(s.gm->PredictionDistance(), 0.f);
    Barrel& late = s.barrel({0, 10, 0});
    s.catchIn(late);
    EXPECT_EQ(lineOf(late).m_distance, 0.f);
    ASSERT_EQ(rendererOf(late).positionCount(), 1);  // a single point draws nothing

    // A guided shot's straight line ignores the length.
    Barrel& guided = s.barrel({0, 15, 0});
    GameObject& target = s.w.CreateObject("Target");
    target.setPosition({2, 19, 0});
    guided.m_barrelTarget = &target;
    s.catchIn(guided);
    const LineRenderer& line = rendererOf(guided);
    ASSERT_EQ(line.positionCount(), 2);
    expectNear(line.GetPosition(0), {0, 15, 0});
    expectNear(line.GetPosition(1), {2, 19, 0});
}

TEST(PredictionLine, DashesScrollAtTheirSpeedAndTheLineHidesAfterTheShot) {
    Scene s;
    Barrel& b = s.barrel({0, 0, 0});
    s.catchIn(b);
    PredictionLine& pl = lineOf(b);
    pl.speed = 1;
    const float before = pl.m_offset;
    s.step(30);  // half a texture width
    EXPECT_NEAR(std::fmod(pl.m_offset - before + 1, 1.f), 0.5f, 1e-4f);
    EXPECT_LT(pl.m_offset, 1.f);
    const Vec2 offset = rendererOf(b).material().GetTextureOffset("_MainTex");
    EXPECT_NEAR(offset.x, 1 - pl.m_offset, 1e-6f);
    EXPECT_EQ(offset.y, 0.f);

    s.w.input().apply({0, InputEvent::Type::KeyDown, 0, {}, Key::Space});
    s.step(2);
    EXPECT_FALSE(b.PredictionVisual->activeSelf());
}

TEST(PredictionLine, FollowsTheBarrelAsItTurns) {
    Scene s;
    Barrel& b = s.barrel({0, 0, 0});
    s.catchIn(b);
    b.gameObject().setRotation(90);  // now aiming left
    s.step();
    const LineRenderer& line = rendererOf(b);
    // (-10, 0) for 4 steps: x = -40 / 60; y = -19.62 x (1 + 2 + 3 + 4) / 3600.
    expectNear(line.GetPosition(1), {-40.f / 60, -19.62f * 10 / 3600, 0});
}

TEST(PredictionLine, SetupWithoutALineRendererDoesNothing) {
    Scene s(false);
    GameObject& o = s.w.CreateObject("Aim");
    PredictionLine& pl = o.AddComponent<PredictionLine>();
    pl.SetupDistance(10, 0.5f, nullptr);
    EXPECT_FLOAT_EQ(pl.m_distance, 4.f);
    s.step(3);
    EXPECT_NEAR(pl.m_offset, 3.f / 60, 1e-6f);
}

}  // namespace
