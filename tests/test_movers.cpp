// The level's motion components in real worlds: movers, rotators and the barrel kinds that
// move or aim. Chunk mirroring, snap-backs, looping curves on bodies, start delays, the
// moving barrel's pause after a shot, the interval rotator's steps, the rate factors and the
// cue of a mover.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/DTModifier.h"
#include "gameplay/AutoAimBarrel.h"
#include "gameplay/Balloon.h"
#include "gameplay/Barrel.h"
#include "gameplay/BarrelManager.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/MovementModifier.h"
#include "gameplay/MovingBarrel.h"
#include "gameplay/PivotingBarrel.h"
#include "gameplay/RotateIntervalModifier.h"
#include "gameplay/RotationModifier.h"
#include "platform/Collider2D.h"
#include "platform/Input.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "run/CacheDepot.h"
#include "run/CameraShaker.h"
#include "run/Challenge.h"
#include "run/GameManager.h"
#include "tests/TestScene.h"

using namespace cc;

namespace {

struct Scene : testing_support::TestScene {
    // A ball past its intro, falling slowly at `at` (ball/Ball template).
    CharacterBall& flyingBall(Vec3 at) { return TestScene::flyingBall(at, {0, -1}); }
};

GameObject& child(GameObject& root, const std::string& path) {
    GameObject* o = root.find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
}

// An angle in (-180, 180].
float wrapAngle(float a) {
    a = std::fmod(a, 360.f);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

// Positions along curves, to a thousandth of a unit.
void expectNear(Vec3 a, Vec3 b) {
    testing_support::expectNear(a, b, 1e-3f);
}

void expectAngle(float actual, float expected, float eps = 1e-2f) {
    EXPECT_NEAR(wrapAngle(actual - expected), 0.f, eps) << actual << " vs " << expected;
}

}  // namespace

// --- Chunk mirroring.

TEST(Movers, AMirroredChunkMirrorsEveryMotion) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        Scene s;
        GameObject& chunk = s.place(mirrored ? "movers/MirroredChunk" : "movers/Chunk");
        const float sx = mirrored ? -1.f : 1.f;
        GameObject& mover = child(chunk, "Mover");
        GameObject& spinner = child(chunk, "Spinner");
        GameObject& barrel = child(chunk, "Moving barrel");
        GameObject& stepper = child(chunk, "Stepper");
        EXPECT_EQ(mover.GetComponent<MovementModifier>()->m_currentOffset.x, 2 * sx);
        EXPECT_EQ(spinner.GetComponent<RotationModifier>()->m_currentSpeed.z, 90 * sx);
        EXPECT_EQ(barrel.GetComponent<MovingBarrel>()->m_endPosition, (Vec3{sx, 7, 0}));

        s.step(30);  // 0.5 s: half way along both curves
        expectNear(mover.position(), {sx * (1 + 1), 0.5f, 0});
        expectAngle(spinner.rotation(), 45 * sx);
        expectNear(barrel.position(), {sx * 0.5f, 5.5f, 0});

        s.step(42);  // 1.2 s: at the ends; the stepper has made one quarter turn
        expectNear(mover.position(), {sx * 3, 1, 0});   // moved by (2 sx, 1)
        expectNear(barrel.position(), {sx * 1, 7, 0});  // end offset (1 sx, 3)
        expectAngle(spinner.rotation(), 108 * sx);
        expectAngle(stepper.rotation(), 90 * sx);
    }
}

TEST(RotationModifier, EveryEnableStartsTheSwingFromTheAuthoredAngle) {
    Scene s;
    GameObject& chunk = s.w.CreateObject("Chunk");
    GameObject& arm = s.w.CreateDetached("Arm");
    arm.setLocalEulerAngles({0, 0, 30});
    RotationModifier& r = arm.AddComponent<RotationModifier>();
    r.m_useBothRotations = true;
    r.m_rotationSpeed = {0, 0, 90};
    r.m_rotationDuration = 0.5f;
    r.m_rotation2Speed = {0, 0, -90};
    r.m_rotation2Duration = 0.5f;
    s.w.Attach(arm, &chunk);
    for (int use = 0; use < 3; ++use) {
        SCOPED_TRACE(use);
        expectAngle(arm.rotation(), 30);
        s.step(20);  // a third of a second at 90 degrees a second
        expectAngle(arm.rotation(), 60);
        s.step(17);  // the chunk is recycled mid-swing and placed again
        chunk.SetActive(false);
        chunk.SetActive(true);
    }
}

TEST(RotationModifier, AlternatesBetweenItsTwoRatesMirroredOrNot) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        Scene s;
        GameObject& chunk = s.w.CreateObject("Chunk");
        if (mirrored) chunk.setLocalScale({-1, 1, 1});
        GameObject& o = s.w.CreateObject("Spinner", &chunk);
        RotationModifier& r = o.AddComponent<RotationModifier>();
        r.m_useBothRotations = true;
        r.m_rotationSpeed = {0, 0, 90};
        r.m_rotationDuration = 1;
        r.m_rotation2Speed = {0, 0, -45};
        r.m_rotation2Duration = 2;
        r.OnEnable();  // the fields were set after the first enable
        const float sx = mirrored ? -1.f : 1.f;

        s.step(30);
        expectAngle(o.rotation(), 45 * sx);
        s.step(30);  // the first rate has run for 1 s: the second one takes over
        expectAngle(o.rotation(), 90 * sx, 1.6f);
        s.step(120);  // 2 s at -45
        expectAngle(o.rotation(), 0, 1.6f);
        s.step(30);  // back to the first rate (each switch may come a frame late)
        EXPECT_EQ(r.m_currentSpeed.z, 90 * sx);
        expectAngle(o.rotation(), 45 * sx, 2.5f);
    }
}

// --- Snap-back: the world moves down by 100 in one frame.

TEST(Movers, ASnapBackMovesEveryPathDownWithoutAJump) {
    // Two identical worlds; in the first the world snaps back 100 units at frame 20.
    Scene a, b;
    GameManager& gmA = a.gameManager();
    b.gameManager();
    GameObject& chunkA = a.place("movers/Chunk");
    GameObject& chunkB = b.place("movers/Chunk");
    a.step(20);
    b.step(20);

    a.w.makeCurrent();
    gmA.SnapBack(100);
    chunkA.translate({0, -100, 0});  // the cache depot moves every chunk
    EXPECT_EQ(gmA.m_levelOffset, (Vec3{0, -100, 0}));

    for (int frame = 0; frame < 70; ++frame) {
        a.step();
        b.step();
        for (const char* name : {"Mover", "Moving barrel", "Block"}) {
            SCOPED_TRACE(std::string(name) + " frame " + std::to_string(frame));
            expectNear(child(chunkA, name).position(),
                       child(chunkB, name).position() - Vec3{0, 100, 0});
        }
    }
    EXPECT_EQ(child(chunkA, "Mover").GetComponent<MovementModifier>()->m_startPosition,
              (Vec3{1, 0, 0}));  // level coordinates do not move
}

// --- Bodies: kinematic moves, and a jump where a looping curve wraps.

TEST(MovementModifier, ALoopingCurveJumpsBackInsteadOfSweepingThroughTheBall) {
    Scene s;
    GameObject& block = s.w.CreateObject("Block");
    Rigidbody2D& body = block.AddComponent<Rigidbody2D>();
    body.bodyType = RigidbodyType2D::Kinematic;
    block.AddComponent<BoxCollider2D>().size = {1, 0.5f};
    MovementModifier& m = block.AddComponent<MovementModifier>();
    m.m_offset = {0, 4, 0};
    m.m_animationCurve = Curve({{0, 0}, {1, 1}}, WrapMode::Clamp, WrapMode::Loop);
    m.m_animationCurve.setLinearTangents();

    // On its way up the block travels by kinematic moves: each frame it reaches the goal of
    // the frame before. Where the curve wraps from 1 back to 0 it is put at the bottom in
    // that same frame: no move (which would cross everything in between) is made.
    s.step(50);
    int wraps = 0;
    for (int frame = 50; frame < 70; ++frame) {
        const float before = m.m_lastDx;
        s.step();
        const float a = m.m_lastDx;
        if (a < before) {
            ++wraps;
            EXPECT_NEAR(block.position().y, 4 * a, 1e-5f) << "frame " << frame;
        } else {
            EXPECT_NEAR(block.position().y, 4 * before, 1e-4f) << "frame " << frame;
        }
    }
    EXPECT_EQ(wraps, 1);
}

TEST(MovementModifier, MovesWithABodyPushTheBall) {
    Scene s;
    GameObject& block = s.w.CreateObject("Block");
    block.AddComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
    block.AddComponent<BoxCollider2D>().size = {1, 0.5f};
    MovementModifier& m = block.AddComponent<MovementModifier>();
    m.m_offset = {0, 4, 0};
    m.m_animationCurve = Curve::Linear(0, 0, 1, 1);

    GameObject& ball = s.w.CreateObject("Ball");
    Rigidbody2D& ballBody = ball.AddComponent<Rigidbody2D>();
    ballBody.gravityScale = 0;
    ball.AddComponent<CircleCollider2D>().radius = 0.25f;
    ball.setPosition({0, 1.5f, 0});

    s.step(40);  // the block (4 units per second) has come up under the ball
    EXPECT_GT(ballBody.velocity.y, 1.f);
    EXPECT_GT(ball.position().y, 1.5f);
}

// --- Start delay and respawn.

TEST(MovementModifier, StartDelayHoldsAtTheBaseAfterEveryRespawn) {
    struct Case {
        float worldScale;
        int heldFrames;  // 2 scaled seconds
    };
    for (const Case c : {Case{1, 120}, Case{2, 60}}) {
        SCOPED_TRACE(c.worldScale);
        Scene s;
        s.w.deltaScale = c.worldScale;
        GameObject& o = s.w.CreateObject("Saw");
        o.setPosition({1, 2, 0});
        MovementModifier& m = o.AddComponent<MovementModifier>();
        m.m_offset = {0, 1, 0};
        m.m_animationCurve = Curve::Linear(0, 0, 1, 1);
        m.StartDelay = 2;
        m.OnSpawn();  // the fields were set after the first enable

        auto framesHeld = [&] {
            int n = 0;
            while (n < 400) {
                s.step();
                if (o.position() != Vec3{1, 2, 0}) break;
                ++n;
            }
            return n;
        };
        EXPECT_NEAR(framesHeld(), c.heldFrames, 1);
        s.step(20);
        EXPECT_GT(o.position().y, 2.2f);

        o.SetActive(false);  // the chunk is switched off and reused
        o.SetActive(true);
        EXPECT_EQ(o.position(), (Vec3{1, 2, 0}));  // back at the authored place
        EXPECT_NEAR(framesHeld(), c.heldFrames, 1);

        s.step(20);
        m.OnSpawn();  // the chunk spawner's direct call
        EXPECT_EQ(o.position(), (Vec3{1, 2, 0}));
        EXPECT_NEAR(framesHeld(), c.heldFrames, 1);
    }
}

TEST(MovementModifier, LocalMoversFollowTheirParent) {
    Scene s;
    GameObject& arm = s.w.CreateObject("Arm");
    arm.setPosition({5, 5, 0});
    arm.setRotation(90);
    GameObject& o = s.w.CreateObject("Hammer", &arm);
    o.setLocalPosition({0, 1, 0});
    MovementModifier& m = o.AddComponent<MovementModifier>();
    m.IsLocal = true;
    m.m_offset = {1, 0, 0};
    m.m_animationCurve = Curve::Linear(0, 0, 1, 1);
    s.step(90);
    EXPECT_EQ(m.m_startPosition, (Vec3{0, 1, 0}));
    expectNear(o.localPosition(), {1, 1, 0});
    expectNear(o.position(), {4, 6, 0});  // (1, 1) turned by 90 degrees, from (5, 5)
    arm.translate({0, 3, 0});
    s.step();
    expectNear(o.position(), {4, 9, 0});
}

// --- The cue.

TEST(MovementModifier, TheCueShakesOncePerPassOfTheCurve) {
    struct Case {
        const char* name;
        const char* sfx;
        float cueTime;
        int shakes;  // in 2.33 passes of a 1 s loop
    };
    const Case cases[] = {
        {"mid-pass cue", "SawHit", 0.5f, 2},
        {"cue at the start of a pass: falls across the wrap", "SawHit", 0, 0},
        {"cue at the end of a pass: never reached", "SawHit", 1, 0},
        {"no sound: no cue", "None", 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        GameObject& o = s.w.CreateObject("Crusher");
        CameraShaker& shaker = o.AddComponent<CameraShaker>();
        shaker.duration = 0.1f;
        MovementModifier& m = o.AddComponent<MovementModifier>();
        m.m_offset = {0, 1, 0};
        m.m_animationCurve = Curve({{0, 0}, {1, 1}}, WrapMode::Clamp, WrapMode::Loop);
        m.m_sfx = c.sfx;
        m.m_sfxTime = c.cueTime;
        int shakes = 0;  // frames in which a shake was just triggered
        for (int i = 0; i < 140; ++i) {
            s.step();
            if (shaker.shakeDuration == shaker.duration) ++shakes;
        }
        EXPECT_EQ(m.m_shaker.get(), &shaker);
        EXPECT_EQ(shakes, c.shakes);
    }
}

// --- Rate factors: DtModifier pushed down, the chunk offset, the world time scale.

TEST(Movers, RatesFollowDtModifierChunkOffsetAndWorldScale) {
    struct Case {
        float pushed;       // DTModifier on the chunk
        float chunkOffset;  // Challenge.m_dtAdjust
        float worldScale;
    };
    const Case cases[] = {{2, 0, 1}, {1, -0.5f, 1}, {2, -0.5f, 1.3f}, {1, 0, 1.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pushed << " " << c.chunkOffset << " " << c.worldScale);
        Scene s;
        s.w.deltaScale = c.worldScale;
        GameObject& chunk = s.place("movers/RateChunk");
        chunk.GetComponent<DTModifier>()->DtModifier = c.pushed;  // pushed when first active
        chunk.GetComponent<Challenge>()->m_dtAdjust = c.chunkOffset;
        chunk.SetActive(false);  // respawn: the movers copy the chunk offset
        chunk.SetActive(true);
        s.step(60);  // 1 s of frame time
        const float local = c.pushed + c.chunkOffset;
        const float scaled = local * c.worldScale;
        EXPECT_EQ(child(chunk, "Mover").GetComponent<MovementModifier>()->DtModifier, c.pushed);
        EXPECT_EQ(child(chunk, "Spinner").GetComponent<RotationModifier>()->m_dtAdjust,
                  c.chunkOffset);
        EXPECT_NEAR(child(chunk, "Mover").position().x, scaled, 1e-3f);
        EXPECT_NEAR(child(chunk, "Unscaled mover").position().x, local, 1e-3f);
        expectAngle(child(chunk, "Spinner").rotation(), 90 * scaled, 0.05f);
        EXPECT_NEAR(child(chunk, "Moving barrel").position().x, scaled, 1e-3f);
        expectAngle(child(chunk, "Pivoting barrel").rotation(), 90 * scaled, 0.05f);
    }
}

// --- The interval rotator.

TEST(RotateIntervalModifier, TurnsAQuarterTurnInAQuarterSecondThenRests) {
    Scene s;
    GameObject& o = s.w.CreateObject("Gate");
    RotateIntervalModifier& r = o.AddComponent<RotateIntervalModifier>();
    r.m_rotationAmount = {0, 0, 90};  // interval 0.75, speed 360

    std::vector<float> angle;  // after each frame
    for (int i = 0; i < 150; ++i) {
        s.step();
        angle.push_back(o.rotation());
    }
    // The first step comes after 0.75 s (45 frames, 46 if the frame times sum just short).
    int first = 0;
    while (first < 150 && angle[first] == 0) ++first;
    EXPECT_NEAR(first, 44, 1);  // index of the first turning frame
    for (int k = 0; k < 15; ++k) expectAngle(angle[first + k], 6.f * (k + 1));  // 6 per frame
    // Rests at 90 until the next step, 0.75 s after the first one.
    for (int k = 15; k < 44; ++k) expectAngle(angle[first + k], 90);
    EXPECT_NEAR(wrapAngle(angle[first + 47]), 105, 3.1f);  // 2 or 3 frames into the next turn
    EXPECT_NEAR(r.m_destination.z, 270, 1e-4f);            // three steps in 2.5 s
}

TEST(RotateIntervalModifier, EveryEnableReturnsToTheStartingAngles) {
    struct Case {
        const char* name;
        Vec3 initial;  // m_initialRotation as authored
        float start;   // the angle the gate starts from
    };
    const Case cases[] = {
        {"authored nothing: starts from 0 whatever its placement", {}, 0},
        {"authored 45 degrees", {0, 0, 45}, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        GameObject& o = s.w.CreateDetached("Gate");
        o.setRotation(30);
        RotateIntervalModifier& r = o.AddComponent<RotateIntervalModifier>();
        r.m_rotationAmount = {0, 0, 90};
        r.m_initialRotation = c.initial;
        s.w.Attach(o, nullptr);  // first enable
        expectAngle(o.rotation(), c.start);
        s.step(70);  // one quarter turn, resting
        expectAngle(o.rotation(), c.start + 90);
        o.SetActive(false);
        o.SetActive(true);
        expectAngle(o.rotation(), c.start);
        EXPECT_EQ(r.m_destination.z, c.start);
        s.step(70);
        expectAngle(o.rotation(), c.start + 90);
    }
}

TEST(RotateIntervalModifier, TurnsABodyByKinematicMoves) {
    Scene s;
    GameObject& o = s.w.CreateObject("Paddle");
    Rigidbody2D& body = o.AddComponent<Rigidbody2D>();
    body.bodyType = RigidbodyType2D::Kinematic;
    o.AddComponent<BoxCollider2D>().size = {2, 0.2f};
    RotateIntervalModifier& r = o.AddComponent<RotateIntervalModifier>();
    r.m_rotationAmount = {0, 0, 90};
    s.step(70);  // the quarter turn is over
    EXPECT_EQ(r.m_body.get(), &body);
    expectAngle(o.rotation(), 90, 0.05f);
}

// --- The moving barrel.

TEST(MovingBarrel, StandsStillAfterFiringForItsPauseTimesDtModifier) {
    struct Case {
        const char* name;
        float pause;
        float worldScale;
        float chunkOffset;
        int stillFrames;
    };
    // PauseAfterFireDuration 1 at DtModifier 2: 0.5 s, whatever the world time scale or the
    // chunk offset.
    const Case cases[] = {
        {"rate 1", 1, 1, 0, 30},
        {"world time scale 1.3", 1, 1.3f, 0, 30},
        {"chunk offset -0.5", 1, 1, -0.5f, 30},
        {"no pause", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.w.deltaScale = c.worldScale;
        GameObject& chunk = s.w.CreateObject("Chunk");
        chunk.AddComponent<Challenge>().m_dtAdjust = c.chunkOffset;
        GameObject& o = s.place("movers/MovingBarrel", {0, 0, 0}, &chunk);
        MovingBarrel& b = *o.GetComponent<MovingBarrel>();
        b.DtModifier = 2;
        b.PauseAfterFireDuration = c.pause;
        CharacterBall& ball = s.flyingBall({0, 0.6f, 0});
        s.step(12);
        ASSERT_EQ(ball.CaughtBarrel(), &b);
        EXPECT_GT(o.position().x, 0.f);  // it moves while holding the ball
        expectNear(ball.gameObject().position(), {o.position().x, o.position().y, 0});

        s.tap();
        ASSERT_EQ(ball.CaughtBarrel(), nullptr);
        EXPECT_FLOAT_EQ(b.m_pausedForTimer, c.pause);
        int still = 0;
        for (float x = o.position().x; still < 100; ++still) {
            s.step();
            if (o.position().x != x) break;
        }
        EXPECT_NEAR(still, c.stillFrames, 1);
    }
}

TEST(MovingBarrel, RespawnRestoresTheAuthoredPlaceAndPhase) {
    Scene s;
    GameObject& chunk = s.w.CreateObject("Chunk");
    chunk.setPosition({0, 10, 0});
    GameObject& o = s.place("movers/MovingBarrel", {1, 12, 0}, &chunk);  // local (1, 2)
    MovingBarrel& b = *o.GetComponent<MovingBarrel>();
    EXPECT_EQ(b.m_startPosition, (Vec3{1, 12, 0}));
    EXPECT_EQ(b.m_endPosition, (Vec3{3, 12, 0}));
    s.step(120);  // 2 s of 10: 0.4 along
    expectNear(o.position(), {1.4f, 12, 0});
    b.Fire();
    EXPECT_GT(b.m_pausedForTimer, 0.f);

    // Reused somewhere else: back to its authored local place and phase, pause dropped.
    b.StartTime = 5;
    o.SetActive(false);
    chunk.setPosition({0, 30, 0});
    o.SetActive(true);
    EXPECT_EQ(o.localPosition(), (Vec3{1, 2, 0}));
    EXPECT_EQ(b.m_startPosition, (Vec3{1, 32, 0}));
    EXPECT_EQ(b.m_pausedForTimer, 0.f);
    EXPECT_EQ(b.m_timer, 5.f);
    s.step();
    expectNear(o.position(), {1 + 2 * (5 + 1.f / 60) / 10, 32, 0});
}

// --- The pivoting barrel.

TEST(PivotingBarrel, SwingsAndFiresTheBallAlongItsCurrentAngle) {
    Scene s;
    GameObject& o = s.place("movers/PivotingBarrel", {0, 0, 0});
    PivotingBarrel& b = *o.GetComponent<PivotingBarrel>();
    CharacterBall& ball = s.flyingBall({0, 0.6f, 0});
    s.step(30);  // 0.5 s: 45 degrees
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    EXPECT_NEAR(o.localRotation(), 45, 1e-3f);
    EXPECT_TRUE(b.PredictionVisual->activeSelf());
    EXPECT_NEAR(ball.m_body->rotation(), 45, 1e-3f);  // the ball turns with the barrel

    s.tap();  // frame 31: 46.5 degrees
    ASSERT_EQ(ball.CaughtBarrel(), nullptr);
    const float deg = 46.5f * kDeg2Rad;
    EXPECT_NEAR(ball.m_body->velocity.x, -std::sin(deg) * 10, 1e-3f);
    EXPECT_NEAR(ball.m_body->velocity.y, std::cos(deg) * 10, 1e-3f);

    s.step(60);  // 91/60 s, ping-pong: on its way back, 90 x (2 - 91/60)
    EXPECT_NEAR(o.localRotation(), 43.5f, 1e-2f);

    // Respawn: the swing restarts at StartTime; the aiming line is left alone.
    b.StartTime = 0.5f;
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(b.m_time, 0.5f);
    s.step();
    EXPECT_NEAR(o.localRotation(), 45 + 1.5f, 1e-3f);
}

// --- The auto-aim barrel.

TEST(AutoAimBarrel, PointsItsUpDirectionAtTheNearestBarrelAbove) {
    struct Case {
        const char* name;
        std::vector<Vec3> barrels;  // plain barrels around the hanging one at (0, -1)
        float angle;
    };
    const Case cases[] = {
        {"up and to the right", {{3, 2, 0}, {-1, 6, 0}}, -45},
        {"straight up", {{0, 4, 0}}, 0},
        {"up and to the left", {{-4, 3, 0}}, 45},
        {"one at the same height is ignored", {{1, -1, 0}, {0, 9, 0}}, 0},
        {"nothing above: keeps its angle", {{0, -3, 0}}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.w.CreateObject("Barrels").AddComponent<BarrelManager>();
        GameObject& balloon = s.place("movers/HangingBarrel");
        AutoAimBarrel& aim = *child(balloon, "Barrel").GetComponent<AutoAimBarrel>();
        EXPECT_EQ(aim.m_balloonParent.get(), balloon.GetComponent<Balloon>());
        for (Vec3 at : c.barrels) s.place("ball/Barrel", at);
        s.step();
        expectAngle(aim.gameObject().rotation(), c.angle);
    }
}

TEST(AutoAimBarrel, LeavesItsBalloonOnCatchAndKeepsItsLastAngleWhenTheBalloonIsGone) {
    Scene s;
    GameManager& gm = s.gameManager();
    s.w.CreateObject("Barrels").AddComponent<BarrelManager>();
    GameObject& balloonObj = s.place("movers/HangingBarrel", {0, 5, 0});
    Balloon& balloon = *balloonObj.GetComponent<Balloon>();
    GameObject& barrel = child(balloonObj, "Barrel");
    AutoAimBarrel& aim = *barrel.GetComponent<AutoAimBarrel>();
    GameObject& target = s.place("ball/Barrel", {3, 7, 0});
    s.step();
    expectAngle(barrel.rotation(), -45);

    CharacterBall& ball = s.flyingBall({0, 4.6f, 0});
    s.step();
    ASSERT_EQ(ball.CaughtBarrel(), &aim);
    EXPECT_EQ(barrel.parent(), &gm.gameObject());  // off the balloon, same pose
    expectNear(barrel.position(), {0, 4, 0});
    expectAngle(barrel.rotation(), -45);
    EXPECT_EQ(balloon.Collectible.get(), nullptr);
    EXPECT_TRUE(balloon.IsCarriedObjectGone());  // it floats off faster

    // It aims while the balloon exists, carrying the ball round with it.
    target.setPosition({-3, 7, 0});
    s.step();
    expectAngle(barrel.rotation(), 45);
    EXPECT_NEAR(ball.m_body->rotation(), 45, 1e-3f);

    s.w.Destroy(balloonObj);
    s.step();
    target.setPosition({0, 9, 0});
    s.step(5);
    expectAngle(barrel.rotation(), 45);  // the last angle
    EXPECT_EQ(ball.CaughtBarrel(), &aim);
}

TEST(AutoAimBarrel, OnceOffItsBalloonItMovesWithTheWorldAndGoesAtTheNextRun) {
    Scene s;
    GameManager& gm = s.gameManager();
    s.w.CreateObject("Barrels").AddComponent<BarrelManager>();
    CacheDepot& depot = s.w.CreateObject("Cache Depot").AddComponent<CacheDepot>();
    GameObject& balloonObj = s.place("movers/HangingBarrel", {0, 5, 0});
    GameObject& barrel = child(balloonObj, "Barrel");
    Ref<GameObject> alive = &barrel;
    s.step();
    CharacterBall& ball = s.flyingBall({0, 4.6f, 0});
    s.step();
    ASSERT_EQ(ball.CaughtBarrel(), barrel.GetComponent<AutoAimBarrel>());
    EXPECT_EQ(barrel.parent(), &depot.gameObject());
    expectNear(barrel.position(), {0, 4, 0});

    // The snap-back moves the depot, and the barrel with it.
    depot.gameObject().translate({0, -100, 0});
    expectNear(barrel.position(), {0, -96, 0});

    // Nobody hands it out again: a new run clears it away.
    s.step(3);
    EXPECT_TRUE(alive);
    ++gm.m_gameCount;
    s.step();
    EXPECT_FALSE(alive);
}

// --- Data: every field under its name, with the tabled defaults.

TEST(Movers, FieldsAreRegisteredInDeclarationOrder) {
    struct Case {
        const char* type;
        std::vector<std::string> tail;  // the last fields (all of them for the modifiers)
    };
    const Case cases[] = {
        {"MovingBarrel",
         {"m_dtAdjust", "m_animationCurve", "m_endPositionOffset", "m_endPosition",
          "m_startPosition", "m_timer", "StartTime", "PauseAfterFireDuration", "m_pausedForTimer",
          "m_cachedLocalPosition", "m_cachedLocalPosiitonSet"}},
        {"PivotingBarrel", {"m_dtAdjust", "m_pivot", "m_time", "StartTime"}},
        {"AutoAimBarrel", {"m_dtAdjust", "m_balloonParent"}},
        {"MovementModifier",
         {"DtModifier",
          "DtScaleModifiable",
          "IsLocal",
          "m_animationCurve",
          "m_offset",
          "StartDelay",
          "StartTime",
          "m_startPosition",
          "m_timer",
          "m_delay",
          "m_body",
          "m_dtAdjust",
          "m_cachedLocalPosition",
          "m_cachedLocalPosiitonSet",
          "m_lastDx",
          "m_currentOffset",
          "m_pfx",
          "m_pfxPivot",
          "m_sfx",
          "m_sfxTime",
          "m_shaker"}},
        {"RotationModifier",
         {"DtModifier", "m_rotationSpeed", "m_rotationDuration", "m_useBothRotations",
          "m_rotation2Speed", "m_rotation2Duration", "m_currentSpeed", "m_timer", "m_body",
          "m_dtAdjust"}},
        {"RotateIntervalModifier",
         {"DtModifier", "m_rotationAmount", "m_rotationSpeed", "m_rotationInterval",
          "m_initialRotation", "m_rotation", "m_destination", "m_timer", "m_body", "m_dtAdjust",
          "m_currentRotationSpeed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TypeInfo* info = TypeRegistry::instance().find(c.type);
        ASSERT_NE(info, nullptr);
        ASSERT_GE(info->fields.size(), c.tail.size());
        if (std::string(c.type).find("Barrel") != std::string::npos) {
            EXPECT_EQ(info->fields.front().name, "DtModifier");  // the barrel's fields first
        }
        const size_t first = info->fields.size() - c.tail.size();
        for (size_t i = 0; i < c.tail.size(); ++i)
            EXPECT_EQ(info->fields[first + i].name, c.tail[i]);
    }
    MovingBarrel mb;
    EXPECT_EQ(mb.m_endPositionOffset, (Vec3{0, 2, 0}));
    RotateIntervalModifier ri;
    EXPECT_EQ(ri.m_rotationSpeed, 360.f);
    EXPECT_EQ(ri.m_rotationInterval, 0.75f);
    RotationModifier rm;
    EXPECT_EQ(rm.m_rotationDuration, 2.f);
    MovementModifier mm;
    EXPECT_TRUE(mm.DtScaleModifiable);
    EXPECT_EQ(mm.m_sfx, "None");
}
