// The camera: the rig's follow and its limits, the shake and its sources, the fixed visible
// width and the start zoom, parallax scenery, the skybox camera, screen pins and mirror undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/sdl/GameArea.h"
#include "platform/sdl/SdlInput.h"
#include "run/AlwaysScaledCorrectly.h"
#include "run/BackgroundScroll.h"
#include "run/CameraShake.h"
#include "run/CameraShaker.h"
#include "run/FixedWidthCamera.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"
#include "run/LockToScreenPoint.h"
#include "run/ScrollWithCamera.h"
#include "run/SkyboxCamera.h"

using namespace cc;

namespace {

constexpr float kDt = Time::kFrameSeconds;
constexpr float kViewHeight = 2 * 8.888889f;  // the camera's default view on a 540 x 960 screen

void expectVec(Vec3 got, Vec3 want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

// A run manager (menus' stand-in off), the camera rig (follower, shake and the main camera as
// its child) and, unless said otherwise, a ball past its intro that is moved by hand.
struct CameraScene {
    std::unique_ptr<World> world = std::make_unique<World>();
    World& w = *world;
    GameManager* gm = nullptr;
    GameObject* rig = nullptr;
    FollowBall* follow = nullptr;
    CameraShake* shake = nullptr;
    Camera* cam = nullptr;
    CharacterBall* ball = nullptr;

    explicit CameraScene(bool withBall = true, Vec3 rigAt = {0, 5, -10}) {
        gm = &w.CreateObject("GameManager").AddComponent<GameManager>();
        gm->AutoRestart = false;
        rig = &w.CreateObject("CameraRig");
        rig->setPosition(rigAt);
        follow = &rig->AddComponent<FollowBall>();
        shake = &rig->AddComponent<CameraShake>();
        GameObject& camObj = w.CreateObject("Main Camera", rig);
        camObj.setTag(Camera::kMainCameraTag);
        cam = &camObj.AddComponent<Camera>();
        if (withBall) addBall({0, rigAt.y, 1});  // on screen from the first frame
        w.Step();
    }

    CharacterBall& addBall(Vec3 at) {
        GameObject& b = w.CreateObject("Ball");
        b.setPosition(at);
        ball = &b.AddComponent<CharacterBall>();
        ball->m_levelStarted = true;
        return *ball;
    }
    // The first fire of the run.
    void startRun() { gm->GameStarted(); }
    // Keeps the ball alive below the screen.
    void invulnerable() { ball->m_invulnerableTimer = 1e9f; }
    void ballAt(float y) { ball->gameObject().setPosition({0, y, 1}); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) w.Step();
    }
    float rigY() const { return rig->position().y; }
};

}  // namespace

// ------------------------------------------------------------------ follow

TEST(FollowBallStart, HoldsTheDroppingViewBeforeTheFirstFireOnlyWhileABallExists) {
    CameraScene noBall(false);
    EXPECT_FLOAT_EQ(noBall.follow->m_highestPoint, 10);
    expectVec(noBall.follow->m_startPosition, {0, 5, -10});
    noBall.steps(5);
    expectVec(noBall.rig->position(), {0, 5, -10});  // nothing to show yet: untouched

    CameraScene s;
    s.ballAt(30);  // even a ball far above does not move the start view
    s.steps(10);
    expectVec(s.rig->position(), {0, 1, -40});
    expectVec(s.follow->m_destination, {0, 5, -10});
    EXPECT_FLOAT_EQ(s.follow->m_highestPoint, 10);

    // The first fire: the follow starts from the target that Reset left (the start position).
    s.ballAt(0);
    s.startRun();
    s.steps(1);
    const float h = 5 + 10 * (0 - 5) * kDt;
    expectVec(s.rig->position(), {0, h, -10});
    EXPECT_FLOAT_EQ(s.follow->m_highestPoint, 10);
}

TEST(FollowBallFollow, ApproachesTheBallAtTheRateOfItsDirection) {
    struct Case {
        float followSpeed, fallSpeed, yOffset, ball;
    };
    // The run starts with the target at 15 and the highest point 15, so the floor is at 5 and is
    // never reached: each frame closes rate x dt of the gap to ball + YOffset.
    const Case cases[] = {
        {10, 10, 0, 40},  // rising: a sixth of the gap per frame
        {5, 10, 2, 40},   // slower rise, aim 2 above the ball
        {10, 3, 0, 12},   // below the camera: the fall rate
        {10, 20, -1, 8},  // fast fall, aim below the ball
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "follow " << c.followSpeed << " fall " << c.fallSpeed
                                        << " offset " << c.yOffset << " ball " << c.ball);
        CameraScene s(true, {0, 15, -10});
        s.follow->m_followSpeed = c.followSpeed;
        s.follow->m_fallSpeed = c.fallSpeed;
        s.follow->YOffset = c.yOffset;
        s.follow->m_highestPoint = 15;
        s.invulnerable();
        s.ballAt(c.ball);
        s.startRun();
        float want = 15;
        for (int f = 0; f < 30; ++f) {
            const float gap = c.ball + c.yOffset - want;
            want += (gap < 0 ? c.fallSpeed : c.followSpeed) * gap * kDt;
            want = std::max(want, 15.f - 10.f);
            s.steps(1);
            ASSERT_NEAR(s.rigY(), want, 1e-3) << "frame " << f;
        }
        // The closed form after 30 frames of the first-order approach.
        const float rate = c.ball + c.yOffset < 15 ? c.fallSpeed : c.followSpeed;
        const float target = c.ball + c.yOffset;
        EXPECT_NEAR(s.rigY(), target + (15 - target) * std::pow(1 - rate * kDt, 30), 1e-3);
        EXPECT_NEAR(s.follow->m_destination.y, s.rigY(), 1e-6);
    }
}

TEST(FollowBallFollow, NeverSinksMoreThanTheFallAllowanceBelowItsHighestHeight) {
    CameraScene s;
    s.invulnerable();
    s.startRun();
    s.ballAt(30);
    s.steps(180);
    EXPECT_NEAR(s.rigY(), 30, 1e-3);
    const float highest = s.follow->m_highestPoint;
    EXPECT_NEAR(highest, s.rigY(), 1e-6);
    EXPECT_FLOAT_EQ(s.follow->GetHeighestPoint(), highest);

    s.ballAt(-100);
    s.steps(120);
    EXPECT_FLOAT_EQ(s.rigY(), highest - 10);  // stopped exactly at the allowance
    EXPECT_FLOAT_EQ(s.follow->m_highestPoint, highest);
    s.w.makeCurrent();
    EXPECT_NEAR(s.follow->GetLowestPossibleHeight(), highest - 10 - kViewHeight / 2, 1e-3);

    // Rising again lifts the highest point and the floor with it.
    s.ballAt(60);
    s.steps(180);
    EXPECT_NEAR(s.follow->m_highestPoint, 60, 1e-3);
}

TEST(FollowBallFollow, ABallFallingPastTheLowestViewLeavesTheScreenAndDies) {
    CameraScene s;
    s.startRun();
    s.ballAt(30);
    s.steps(180);
    const float highest = s.follow->m_highestPoint;

    // The ball sinks at 6 units per second; the camera keeps up until it hits its floor.
    float y = 30;
    while (!s.ball->IsDead() && y > -50) {
        y -= 0.1f;
        s.ballAt(y);
        s.steps(1);
    }
    ASSERT_TRUE(s.ball->IsDead());
    EXPECT_FLOAT_EQ(s.rigY(), highest - 10);
    EXPECT_LT(y, highest - 10 - kViewHeight / 2);
    EXPECT_GT(y, highest - 10 - kViewHeight / 2 - 0.15f);

    // Dead: the camera holds its target whatever the ball does (once the death shake is over).
    s.ballAt(100);
    s.steps(40);
    EXPECT_FLOAT_EQ(s.rigY(), highest - 10);
}

TEST(FollowBallFollow, DeadZoneModeMovesOnlyForABallOutsideTheBand) {
    struct Case {
        float ball;
        bool heldByPlayerBarrel, heldByAutoFire;
        float d, rate;  // expected step: towards c + d at rate
    };
    const float c = 20;  // the camera; band 17..23
    const Case cases[] = {
        {21, false, false, 0, 10},   // inside the band: stays
        {26, false, false, 3, 10},   // above: the band's top edge comes to the ball
        {15, false, false, -2, 10},  // below: the bottom edge comes down to it
        {26, false, true, 3, 10},    // an auto-fire barrel counts as flying
        {21, true, false, 4, 4},     // a player barrel: its ball goes to the bottom edge
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "ball " << k.ball << " held " << k.heldByPlayerBarrel
                                        << " auto " << k.heldByAutoFire);
        CameraScene s(true, {0, c, -10});
        s.follow->YoshiCam = true;
        s.follow->m_highestPoint = c;
        s.invulnerable();
        if (k.heldByPlayerBarrel || k.heldByAutoFire) {
            Barrel& b = s.w.CreateObject("Barrel").AddComponent<Barrel>();
            b.m_autoFire = k.heldByAutoFire;
            s.ball->m_caughtBarrel = &b;
        }
        s.ballAt(k.ball);
        s.startRun();
        s.rig->setPosition({0, c, -10});  // from the dropping view to the run's camera height
        s.steps(1);
        EXPECT_NEAR(s.rigY(), cc::lerp(c, c + k.d, k.rate * kDt), 1e-4);
    }
}

TEST(FollowBallFollow, ResetAndSnapToPlaceTheTargetAtOnce) {
    CameraScene s;
    s.invulnerable();
    s.startRun();
    s.ballAt(30);
    s.steps(120);

    // Revive: the target jumps onto the ball (plus the aim offset).
    s.follow->YOffset = 1.5f;
    s.ballAt(12);
    s.follow->SnapTo();
    EXPECT_FLOAT_EQ(s.follow->m_destination.y, 13.5f);
    EXPECT_FLOAT_EQ(s.follow->m_highestPoint, 13.5f);
    s.steps(1);
    EXPECT_FLOAT_EQ(s.rigY(), 13.5f);

    s.follow->Reset();
    expectVec(s.rig->position(), {0, 5, -10});
    expectVec(s.follow->m_destination, {0, 5, -10});
    EXPECT_FLOAT_EQ(s.follow->m_highestPoint, 10);
    // The start position stays the first one, wherever the rig is when reset again.
    s.rig->setPosition({7, 7, 7});
    s.follow->Reset();
    expectVec(s.rig->position(), {0, 5, -10});
}

TEST(FollowBallSnapBack, MovesEverythingDownByExactlyTheHeightWithoutAJump) {
    // Two identical runs; one snaps back 100 in the middle of a climb.
    struct Run {
        CameraScene s;
        ScrollWithCamera* scroll = nullptr;
        BackgroundScroll* backdrop = nullptr;
        Run() {
            s.invulnerable();
            GameObject& a = s.w.CreateObject("Hills");
            a.setPosition({1, 2, 30});
            scroll = &a.AddComponent<ScrollWithCamera>();
            GameObject& b = s.w.CreateObject("Clouds");
            b.setPosition({0, 0, 40});
            backdrop = &b.AddComponent<BackgroundScroll>();
            s.startRun();
        }
        void frame(float ballY) {
            s.ballAt(ballY);
            s.steps(1);
        }
    };
    Run plain, snapped;
    float y = 0;
    for (int f = 0; f < 200; ++f, y += 0.6f) {
        plain.frame(y);
        snapped.frame(y);
    }
    const Vec3 rigBefore = snapped.s.rig->position();
    const float highestBefore = snapped.s.follow->m_highestPoint;

    // The ball's snap-back, in its order: the run's level offset, the follower, the ball.
    snapped.s.gm->SnapBack(100);
    snapped.s.follow->SnapBack(100);
    snapped.s.ball->gameObject().translate({0, -100, 0});
    expectVec(snapped.s.rig->position(), rigBefore - Vec3{0, 100, 0}, 1e-6f);
    EXPECT_FLOAT_EQ(snapped.s.follow->m_highestPoint, highestBefore - 100);
    EXPECT_FLOAT_EQ(snapped.s.follow->m_destination.y, rigBefore.y - 100);

    for (int f = 0; f < 60; ++f, y += 0.6f) {
        plain.frame(y);
        snapped.frame(y - 100);
        SCOPED_TRACE(f);
        // The ball's place on screen, the parallax and the backdrop carry on as if nothing
        // happened (the backdrop is not moved by anything else here, so it matches exactly).
        const float plainGap = y - plain.s.rigY();
        const float snappedGap = (y - 100) - snapped.s.rigY();
        ASSERT_NEAR(snappedGap, plainGap, 1e-3);
        expectVec(snapped.s.rig->position(), plain.s.rig->position() - Vec3{0, 100, 0}, 2e-3f);
        expectVec(snapped.scroll->gameObject().position(),
                  plain.scroll->gameObject().position() - Vec3{0, 100, 0}, 2e-3f);
        expectVec(snapped.backdrop->gameObject().position(),
                  plain.backdrop->gameObject().position(), 2e-3f);
    }
}

TEST(FollowBallSnapBack, DoesNothingWithoutABall) {
    CameraScene s(false);
    s.follow->SnapBack(100);
    expectVec(s.rig->position(), {0, 5, -10});
    EXPECT_FLOAT_EQ(s.follow->m_highestPoint, 10);
}

// ------------------------------------------------------------------ shake

TEST(CameraShakeBump, DecaysByItsFrictionEachFrameAlongItsDirection) {
    struct Case {
        float amplitude, friction;
        Vec3 dir;
        int frames;  // frames with an offset until the size is cleared at 0.01 or less
    };
    const Case cases[] = {
        {1, 0.8f, {0, 1, 0}, 21},  // 0.8^20 = 0.0115 shown, 0.8^21 = 0.009 cleared
        {0.5f, 0.5f, {0.6f, 0.8f, 0}, 6},
        {0.02f, 0.8f, {-1, 0, 0}, 4},  // the ball's shot bump
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amplitude << " x " << c.friction);
        CameraScene s;
        s.ballAt(5);  // level with the camera's target: the follow stands still
        s.startRun();
        s.steps(1);
        const Vec3 still = s.rig->position();
        ASSERT_EQ(still, (Vec3{0, 5, -10}));
        s.shake->ShakeCamera(1, 0.3f);  // a bump takes precedence over the timed shake
        s.shake->BumpCamera(c.amplitude, c.friction, c.dir);
        float size = c.amplitude;
        for (int f = 0; f < c.frames; ++f) {
            s.steps(1);
            expectVec(s.shake->ShakeOffset, c.dir * size, 1e-6f);
            // The follower puts the rig at its (unchanged) target plus the offset.
            expectVec(s.rig->position(), still + c.dir * size, 1e-5f);
            size *= c.friction;
        }
        EXPECT_FLOAT_EQ(s.shake->bumpAmount, 0);
        s.steps(1);  // the timed shake takes over: random, not along the bump
        EXPECT_NE(s.shake->ShakeOffset, c.dir * size);
        EXPECT_GT(s.shake->ShakeOffset.length(), 0);
    }
}

TEST(CameraShakeTimed, FollowsTheCurveOverTheRemainingFractionAndEnds) {
    // Same seed, same draws: the ratio to a flat-curve shake is the curve value alone.
    CameraScene fading, flat;
    fading.shake->ShakeCurve = Curve::Linear(0, 0, 1, 1);
    flat.shake->ShakeCurve = Curve::Constant(1);
    for (CameraScene* s : {&fading, &flat}) s->shake->ShakeCamera(0.5f, 0.2f);
    float left = 0.5f;
    int shaken = 0;
    for (int f = 0; f < 40; ++f) {
        fading.steps(1);
        flat.steps(1);
        const Vec3 a = fading.shake->ShakeOffset, b = flat.shake->ShakeOffset;
        EXPECT_EQ(a.z, 0);  // no shake in depth by default
        EXPECT_LE(b.length(), 0.2f + 1e-6f);
        if (left > 0) {
            ++shaken;
            ASSERT_GT(b.length(), 0) << f;
            EXPECT_NEAR(a.x, b.x * left / 0.5f, 1e-5) << f;
            EXPECT_NEAR(a.y, b.y * left / 0.5f, 1e-5) << f;
        } else {
            EXPECT_EQ(a, (Vec3{0, 0, 0})) << f;
        }
        left -= kDt;
    }
    EXPECT_NEAR(shaken, 30, 1);
    EXPECT_EQ(fading.shake->shakeDuration, 0);
}

TEST(CameraShakeTimed, StandsStillWhilePaused) {
    CameraScene s;
    s.shake->ShakeCamera(0.5f, 0.2f);
    s.steps(3);
    const float left = s.shake->shakeDuration;
    EXPECT_NEAR(left, 0.5f - 3 * kDt, 1e-6);
    s.w.time().timeScale = 0;
    s.steps(10);
    EXPECT_EQ(s.shake->ShakeOffset, (Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(s.shake->shakeDuration, left);
    s.w.time().timeScale = 1;
    s.steps(1);
    EXPECT_GT(s.shake->ShakeOffset.length(), 0);
    EXPECT_NEAR(s.shake->shakeDuration, left - kDt, 1e-6);
}

TEST(CameraShakeSources, ContributionsOfTheLastFrameAreSummedIntoTheOffset) {
    CameraScene s;
    std::vector<CameraShaker*> shakers;
    for (float x : {1.f, -2.f}) {
        GameObject& o = s.w.CreateObject("Shaker");
        o.setPosition({x, 0, 1});
        auto& k = o.AddComponent<CameraShaker>();
        k.shakeByDistanceOnly = true;
        k.ShakeCurve = Curve::Constant(1);
        shakers.push_back(&k);
    }
    s.steps(1);
    for (int f = 0; f < 5; ++f) {
        const Vec3 sum = shakers[0]->ShakeOffset + shakers[1]->ShakeOffset;
        ASSERT_GT(sum.length(), 0);
        s.steps(1);  // the shake reads what the sources added since its last frame
        expectVec(s.shake->ShakeOffset, sum, 1e-6f);
        EXPECT_EQ(s.shake->ExternalShakeOffset, shakers[0]->ShakeOffset + shakers[1]->ShakeOffset);
    }
    EXPECT_NEAR(shakers[0]->timer, 6 * kDt, 1e-6);
}

TEST(CameraShakeSources, DistanceWeakensTheShakeLinearly) {
    struct Case {
        bool proximity;  // shakeByDistanceOnly; else a triggered shake weighed by distance
        float dist;      // from the ball
        float ratio;     // of the offset of the same source at the ball
    };
    const Case cases[] = {
        {true, 7.5f, 0.5f},  {true, 15, 0},  {true, 20, 0},  {true, 3, 0.8f},
        {false, 7.5f, 0.5f}, {false, 15, 0}, {false, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "proximity " << c.proximity << " at " << c.dist);
        auto make = [&](CameraScene& s, float dist) {
            GameObject& o = s.w.CreateObject("Shaker");
            o.setPosition(s.ball->gameObject().position() + Vec3{dist, 0, 0});
            auto& k = o.AddComponent<CameraShaker>();
            k.ShakeCurve = Curve::Constant(0.5f);
            k.amplitude = 0.3f;
            if (c.proximity) {
                k.shakeByDistanceOnly = true;
            } else {
                k.shakeByDistance = true;
                k.TriggerShake();
            }
            return &k;
        };
        CameraScene near, far;
        CameraShaker* atBall = make(near, 0);
        CameraShaker* away = make(far, c.dist);
        near.steps(1);
        far.steps(1);
        const Vec3 full = atBall->ShakeOffset;
        ASSERT_GT(full.length(), 0);
        EXPECT_LE(full.length(), 0.3f * 0.5f + 1e-6f);
        expectVec(away->ShakeOffset, full * c.ratio, 1e-6f);
        // Nothing reaches the camera shake from a source out of range.
        if (c.ratio == 0) {
            far.steps(1);
            EXPECT_EQ(far.shake->ShakeOffset, (Vec3{0, 0, 0}));
        }
    }
}

TEST(CameraShakeSources, ATriggeredShakeRunsForItsDurationWithoutABall) {
    CameraScene s(false);
    auto& k = s.w.CreateObject("Shaker").AddComponent<CameraShaker>();
    k.duration = 0.25f;
    k.amplitude = 0.4f;
    k.shakeByDistanceOnly = true;  // proximity needs a ball: without one it is a timed source
    s.steps(2);
    EXPECT_EQ(k.ShakeOffset, (Vec3{0, 0, 0}));
    k.TriggerShake();
    EXPECT_FLOAT_EQ(k.shakeTotalDuration, 0.25f);
    EXPECT_FLOAT_EQ(k.shakeAmount, 0.4f);
    s.steps(1);
    EXPECT_GT(k.ShakeOffset.length(), 0);
    s.steps(20);
    EXPECT_EQ(k.ShakeOffset, (Vec3{0, 0, 0}));
    EXPECT_EQ(k.shakeDuration, 0);
}

// ------------------------------------------------------------------ width and zoom

TEST(CameraFixedWidth, KeepsTheWidthOnEveryScreenAndMovesToThePlayingSizeOnceTheRunStarts) {
    struct Case {
        int pixelsWide, pixelsHigh;
        float screenWidth;  // hundredths of a unit across
        float zoomed;       // the authored start view
        float size;         // the playing orthographic size
    };
    const Case cases[] = {
        {540, 960, 1000, 2, 8.888889f},    // the game's 10 units on a 9:16 phone
        {540, 960, 1000, 8, 8.888889f},    // a start view closer than that is not taken
        {540, 720, 1000, 8, 6.666667f},    // a wider start view on 3:4 is
        {1200, 900, 1000, 2, 3.75f},       // 10 units on a wide screen
        {300, 1000, 1000, 2, 16.666667f},  // 10 units on a very narrow one
        {900, 1600, 600, 2, 5.333333f},    // default width: 6 units on 9:16
        {3, 4, 600, 2, 4},                 // default width on 3:4
        {3, 4, 600, 5, 4},                 // a start view wider than the playing one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pixelsWide << " x " << c.pixelsHigh << " zoomed " << c.zoomed);
        CameraScene s(true, {0, 5, -10});
        s.w.screenWidth = c.pixelsWide;
        s.w.screenHeight = c.pixelsHigh;
        s.cam->gameObject().SetActive(false);
        auto* fixed = &s.cam->gameObject().AddComponent<FixedWidthCamera>();
        fixed->screenWidth = c.screenWidth;
        fixed->m_zoomedValue = c.zoomed;
        s.cam->gameObject().SetActive(true);  // created with the authored width
        EXPECT_NEAR(s.cam->orthographicSize, c.size, 1e-4);
        Vec2 lo, hi;
        s.cam->viewBounds(lo, hi);
        EXPECT_NEAR(hi.x - lo.x, c.screenWidth / 100, 1e-3);

        s.steps(3);
        const float start = std::max(c.zoomed, c.size);
        EXPECT_NEAR(s.cam->orthographicSize, start, 1e-4);  // the start view
        s.cam->viewBounds(lo, hi);
        EXPECT_GE(hi.x - lo.x, c.screenWidth / 100 - 1e-3) << "the start view shows the width";

        s.startRun();
        s.steps(1);
        const float first =
            std::fabs(c.size - start) >= 0.1f ? start + 0.1f * (c.size - start) : c.size;
        EXPECT_NEAR(s.cam->orthographicSize, first, 1e-4);
        int frames = 1;
        while (s.cam->orthographicSize != fixed->size && frames < 200) {
            const float before = s.cam->orthographicSize;
            s.steps(1);
            ++frames;
            if (s.cam->orthographicSize != fixed->size) {
                EXPECT_NEAR(s.cam->orthographicSize - before, 0.1f * (c.size - before), 1e-4);
            }
        }
        EXPECT_FLOAT_EQ(s.cam->orthographicSize, fixed->size);  // the last tenth snaps
        EXPECT_LT(frames, 200);
        s.cam->viewBounds(lo, hi);
        EXPECT_NEAR(hi.x - lo.x, c.screenWidth / 100, 1e-3);
        EXPECT_NEAR(fixed->ratio, static_cast<float>(c.pixelsHigh) / c.pixelsWide, 1e-6);
    }
}

TEST(CameraFixedWidth, FollowsAChangeOfScreenShape) {
    CameraScene s;
    auto& fixed = s.cam->gameObject().AddComponent<FixedWidthCamera>();
    fixed.screenWidth = 1000;
    s.startRun();
    s.steps(120);
    EXPECT_NEAR(s.cam->orthographicSize, 8.888889f, 1e-4);
    s.w.screenWidth = 960;  // turned sideways
    s.w.screenHeight = 540;
    s.steps(120);
    EXPECT_NEAR(s.cam->orthographicSize, 2.8125f, 1e-4);
}

namespace {
// The x range a wall's collider covers in the world.
std::pair<float, float> wallSpan(const GameObject& wall) {
    const float half =
        0.5f * wall.GetComponent<BoxCollider2D>()->size.x * std::fabs(wall.lossyScale().x);
    return {wall.position().x - half, wall.position().x + half};
}
}  // namespace

TEST(CameraGameArea, EveryWindowShapeShowsBothWallsBeforeAndAfterTheFirstShot) {
    struct Case {
        int windowW, windowH;
        bool bars;  // beyond the 3:4 to 9:21 range: letterboxed
    };
    const Case cases[] = {
        {540, 960, false}, {500, 1100, false},  {450, 1000, false}, {540, 1170, false},
        {450, 975, false}, {1080, 2400, false}, {540, 1260, false}, {600, 800, false},
        {1000, 700, true}, {1920, 1080, true},  {400, 1200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.windowW << " x " << c.windowH);
        const GameArea area = GameArea::forWindow(c.windowW, c.windowH);
        EXPECT_EQ(area.width, GameArea::kGameWidth);
        const Letterbox box =
            fitLetterbox(static_cast<float>(c.windowW), static_cast<float>(c.windowH),
                         static_cast<float>(area.width), static_cast<float>(area.height));
        const bool barred = box.w < c.windowW - 1.5f || box.h < c.windowH - 1.5f;
        EXPECT_EQ(barred, c.bars);

        World w(1);
        w.makeCurrent();
        Resources::shared().LoadScene(w, "Game");
        // As the window does: the scene is built, then its screen event comes at frame 0.
        w.screenWidth = area.width;
        w.screenHeight = area.height;
        GameObject* start = nullptr;
        for (GameObject* root : w.roots())
            if (root->name() == "Start Chunk") start = root;
        ASSERT_NE(start, nullptr);
        const GameObject* walls[] = {start->find("Left Wall"), start->find("Right Wall")};
        ASSERT_TRUE(walls[0] && walls[1]);

        auto showsBothWalls = [&](const char* when) {
            SCOPED_TRACE(when);
            const Camera* cam = Camera::main(w);
            ASSERT_NE(cam, nullptr);
            Vec2 lo, hi;
            cam->viewBounds(lo, hi);
            for (const GameObject* wall : walls) {
                const auto [left, right] = wallSpan(*wall);
                EXPECT_GE(left, lo.x - 1e-3f) << wall->name();
                EXPECT_LE(right, hi.x + 1e-3f) << wall->name();
            }
        };
        for (int i = 0; i < 200; ++i) w.Step();  // the ball waits in the start barrel
        ASSERT_TRUE(CharacterBall::InstanceIn(w) && CharacterBall::InstanceIn(w)->CaughtBarrel());
        showsBothWalls("before the first shot");
        w.input().apply({0, InputEvent::Type::PointerDown, 0, {270, 400}});
        w.Step();
        w.input().apply({0, InputEvent::Type::PointerUp, 0, {270, 400}});
        for (int i = 0; i < 30; ++i) w.Step();
        ASSERT_TRUE(GameManager::InstanceIn(w)->m_startedGame);
        showsBothWalls("in play");
    }
}

// ------------------------------------------------------------------ scenery

TEST(CameraParallax, ScrollWithCameraSitsItsFractionOfTheWayToTheRig) {
    struct Case {
        float factor;
        Vec3 rig;
    };
    const Case cases[] = {
        {0.1f, {0, 30, -10}}, {0.5f, {4, -6, -10}}, {0, {3, 50, 0}}, {1, {2, 8, -10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        CameraScene s(false);  // no ball: the rig stays where it is put
        GameObject& o = s.w.CreateObject("Hills");
        o.setPosition({2, 10, 5});
        auto& scroll = o.AddComponent<ScrollWithCamera>();
        scroll.ScrollFactor = c.factor;
        s.rig->setPosition(c.rig);
        s.steps(1);
        expectVec(o.position(), {2 + (c.rig.x - 2) * c.factor, 10 + (c.rig.y - 10) * c.factor, 5});
        expectVec(scroll.m_startPosition, {2, 10, 5});
    }
}

TEST(CameraParallax, ScrollWithCameraKeepsItsStartInLevelCoordinates) {
    CameraScene s(false);
    s.gm->m_levelOffset = {0, -100, 0};  // after one snap-back
    GameObject& o = s.w.CreateObject("Hills");
    o.setPosition({0, -90, 5});
    auto& scroll = o.AddComponent<ScrollWithCamera>();
    scroll.ResetsWhenEnabled = true;
    s.steps(1);
    expectVec(scroll.m_startPosition, {0, 10, 5});
    s.rig->setPosition({0, -60, -10});
    s.steps(1);
    expectVec(o.position(), {0, -90 + 30 * 0.1f, 5});

    // Enabling again puts it back at the recorded start, which is not recorded anew.
    o.SetActive(false);
    o.SetActive(true);
    expectVec(o.position(), {0, 10, 5});
    expectVec(scroll.m_startPosition, {0, 10, 5});
    s.steps(1);
    expectVec(o.position(), {0, -90 + 30 * 0.1f, 5});

    // Without the reset flag enabling records the current place as the new start.
    scroll.ResetsWhenEnabled = false;
    o.SetActive(false);
    o.setPosition({4, -80, 5});
    o.SetActive(true);
    expectVec(scroll.m_startPosition, {4, 20, 5});
}

TEST(CameraParallax, BackgroundScrollMovesByItsFractionOfTheRigsMotion) {
    CameraScene s(false);
    GameObject& o = s.w.CreateObject("Clouds");
    o.setPosition({1, 1, 50});
    auto& bg = o.AddComponent<BackgroundScroll>();
    bg.ScrollFactor = 0.25f;
    expectVec(bg.m_lastPosition, {0, 5, -10});
    s.steps(1);
    expectVec(o.position(), {1, 1, 50});
    s.rig->setPosition({2, 25, -10});
    s.steps(1);
    expectVec(o.position(), {1.5f, 6, 50});
    // A snap-back moves the rig and the level offset together: no motion in level coordinates.
    s.rig->setPosition({2, -75, -10});
    s.gm->m_levelOffset = {0, -100, 0};
    s.steps(1);
    expectVec(o.position(), {1.5f, 6, 50});
    s.rig->setPosition({2, -71, -10});
    s.steps(1);
    expectVec(o.position(), {1.5f, 7, 50});
    expectVec(bg.m_lastPosition, {2, 29, -10});
}

TEST(CameraParallax, SkyboxCameraFollowsThePlayerCameraScaledDown) {
    CameraScene s(false);
    GameObject& sky = s.w.CreateObject("Skybox Camera");
    auto& box = sky.AddComponent<SkyboxCamera>();
    box.playerCamera = &s.cam->gameObject();
    box.skyboxScale = 10;
    s.rig->setPosition({3, 60, -10});
    s.rig->setRotation(15);
    s.steps(1);
    expectVec(sky.localPosition(), {0.3f, 6, -1});
    EXPECT_NEAR(sky.rotation(), 15, 1e-4);
}

// ------------------------------------------------------------------ screen pin and mirror

TEST(CameraScreenPin, LockToScreenPointStaysOnItsScreenPointAsTheCameraMoves) {
    CameraScene s(false, {0, 20, -10});
    GameObject& fx = s.w.CreateObject("Coin Arrival");
    auto& pin = fx.AddComponent<LockToScreenPoint>();
    pin.ScreenPosition = {270, 480, 0};  // the middle of 540 x 960
    pin.ZPosition = -2;
    s.steps(1);
    expectVec(fx.position(), {0, 20, -2});

    pin.ScreenPosition = {0, 0, 0};
    s.rig->setPosition({1, 40, -10});
    s.steps(1);
    expectVec(fx.position(), {1 - 5, 40 - 8.888889f, -2});
    const Vec2 back = s.cam->WorldToScreenPoint(fx.position());
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST(CameraMirror, AlwaysScaledCorrectlyUndoesAnInheritedMirror) {
    struct Case {
        float chunkX, groupX, ownX;
        float wantOwnX;
    };
    const Case cases[] = {
        {-1, 1, 1, -1},  // mirrored chunk: the sign flips back
        {-1, 1, 2, -2},  // its own size is kept
        {1, 1, 1, 1},    // not mirrored: untouched
        {-1, -1, 1, 1},  // mirrored twice: shown the right way already
        {1, 1, -1, 1},   // its own mirror is undone too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chunkX << " " << c.groupX << " " << c.ownX);
        World w;
        GameObject& chunk = w.CreateObject("Chunk");
        chunk.setLocalScale({c.chunkX, 1, 1});
        GameObject& group = w.CreateObject("Sign Group", &chunk);
        group.setLocalScale({c.groupX, 1, 1});
        GameObject& sign = w.CreateObject("Sign", &group);
        sign.setLocalScale({c.ownX, 1, 1});
        sign.AddComponent<AlwaysScaledCorrectly>();
        w.Step();
        EXPECT_FLOAT_EQ(sign.localScale().x, c.wantOwnX);
        EXPECT_GT(sign.lossyScale().x, 0);
    }
}

TEST(CameraMirror, AlwaysScaledCorrectlyChecksAgainWhenEnabled) {
    World w;
    GameObject& chunk = w.CreateObject("Chunk");
    GameObject& sign = w.CreateObject("Sign", &chunk);
    sign.AddComponent<AlwaysScaledCorrectly>();
    w.Step();
    EXPECT_FLOAT_EQ(sign.localScale().x, 1);
    // The chunk is respawned mirrored: switched off, mirrored, switched on.
    chunk.SetActive(false);
    chunk.setLocalScale({-1, 1, 1});
    chunk.SetActive(true);
    EXPECT_FLOAT_EQ(sign.localScale().x, -1);
    EXPECT_FLOAT_EQ(sign.lossyScale().x, 1);
    // And unmirrored again.
    chunk.SetActive(false);
    chunk.setLocalScale({1, 1, 1});
    chunk.SetActive(true);
    EXPECT_FLOAT_EQ(sign.localScale().x, 1);
}
