// Field objects in a real world: flame timing under the world time scale, the shared saw loop,
// the fan's force law, timed and trigger toggles and their restore on re-enable, effects on
// contact, balloons, the finish line, and placeholders that place templates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/DTModifier.h"
#include "gameplay/Balloon.h"
#include "gameplay/Barrel.h"
#include "gameplay/BarrelPrefabInstance.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/FinishLine.h"
#include "gameplay/Flame.h"
#include "gameplay/MovementModifier.h"
#include "gameplay/MovingBarrel.h"
#include "gameplay/PivotingBarrel.h"
#include "gameplay/PrefabInstance.h"
#include "gameplay/RotationModifier.h"
#include "gameplay/Saw.h"
#include "gameplay/SawAudioManager.h"
#include "gameplay/SpawnParticleOnCol.h"
#include "gameplay/TimedToggle.h"
#include "gameplay/TriggerToggle.h"
#include "gameplay/Wind.h"
#include "platform/Collider2D.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "run/CacheDepot.h"
#include "run/Challenge.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"
#include "run/ObjectPooler.h"
#include "run/ParticleManager.h"
#include "tests/TestScene.h"

using namespace cc;

namespace {

// Frame counts expected in these tests are seconds times 60, so they hold only while one scene
// step lasts this long.
constexpr float kFrame = 1.0f / 60.0f;

struct Scene : testing_support::TestScene {
    // A bare "Player" body: a dynamic circle without gravity, moved by the test.
    GameObject& player(Vec3 at, const std::string& tag = CharacterBall::kTagPlayer) {
        // The tag decides whether the field objects take this body for the ball, so tests pass
        // "Untagged" to get the same body as a stranger. Gravity is off so that the body stays
        // where setPosition puts it between steps, and contacts happen only when a test moves it
        // or gives it a velocity.
        GameObject& o = w.CreateObject("Player");
        o.setTag(tag);
        o.setPosition(at);
        o.AddComponent<Rigidbody2D>().gravityScale = 0;
        o.AddComponent<CircleCollider2D>().radius = 0.25f;
        return o;
    }
};

// --- Flame.

struct FlameCase {
    // The only one of the three values that may change the flame's interval; the other two are
    // there to show that they don't.
    float deltaScale;
    float authorDtModifier;  // a DTModifier above the flame
    float chunkOffset;       // the enclosing chunk's rate offset
};
void PrintTo(const FlameCase& c, std::ostream* os) {
    *os << "scale " << c.deltaScale << ", author " << c.authorDtModifier << ", chunk "
        << c.chunkOffset;
}

class FlameTiming : public ::testing::TestWithParam<FlameCase> {};

TEST_P(FlameTiming, SwitchesOnTheWorldRateOnly) {
    const FlameCase c = GetParam();
    Scene s;
    s.w.deltaScale = c.deltaScale;
    GameObject& chunk = s.w.CreateObject("Chunk");
    chunk.AddComponent<Challenge>().m_dtAdjust = c.chunkOffset;
    GameObject& author = s.w.CreateObject("Author", &chunk);
    GameObject& flameObj = s.w.CreateObject("Flame", &author);
    GameObject& fire = s.w.CreateObject("Fire", &flameObj);
    // One child starts off and the other on, so the checks after activation show that the flame
    // really switches its children on and doesn't just leave them as they were. Both children must
    // exist before the Flame component is added, because adding it to a live object activates it
    // at once.
    fire.SetActive(false);
    GameObject& hazard = s.w.CreateObject("Hazard", &flameObj);
    Flame& flame = flameObj.AddComponent<Flame>();
    author.AddComponent<DTModifier>().DtModifier = c.authorDtModifier;

    // First activation turns it on: every direct child shows.
    EXPECT_TRUE(flame.m_on);
    EXPECT_FLOAT_EQ(flame.m_timer, 2);
    EXPECT_TRUE(fire.activeSelf());
    EXPECT_TRUE(hazard.activeSelf());

    // The flame burns 2 s and rests 2 s in scaled time. At scale 1.3 that is 2 / 1.3 * 60, about
    // 92 frames, for the on phase and again for the off phase. An author factor of 3 would cut it
    // to about 31 frames if it counted, far outside the tolerance of one frame.
    const float expectedFrames = 2 / c.deltaScale * 60;
    // The limit of 1000 steps keeps a flame that never switches from hanging the test. It lies
    // well above the longest expected wait, 120 frames at scale 1.
    const int onFrames = s.stepUntil([&] { return !flame.m_on; }, 1000);
    EXPECT_NEAR(onFrames, expectedFrames, 1.0);
    EXPECT_FALSE(fire.activeSelf());
    EXPECT_FALSE(hazard.activeSelf());

    const int offFrames = s.stepUntil([&] { return flame.m_on; }, 1000);
    EXPECT_NEAR(offFrames, expectedFrames, 1.0);
    EXPECT_TRUE(fire.activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Flame, FlameTiming,
                         ::testing::Values(FlameCase{1.0f, 1, 0}, FlameCase{1.3f, 1, 0},
                                           FlameCase{1.3f, 3, 0}, FlameCase{1.3f, 1, -0.5f}));

// --- Saw sound.

struct SawScene : Scene {
    GameObject& follower = w.CreateObject("Camera");
    SawAudioManager& audio = w.CreateObject("SawAudio").AddComponent<SawAudioManager>();

    SawScene() {
        follower.AddComponent<FollowBall>().setEnabled(false);  // stays where it is put
    }
    GameObject& saw(Vec3 at) {
        GameObject& o = w.CreateObject("Saw");
        o.setPosition(at);
        o.AddComponent<Saw>();
        return o;
    }
};

// Walks one SawAudioManager through loudest-wins, a first silence with its delay and a second one
// without. The parts build on each other: the silent time gathered in the first silence is what
// the last check relies on, so the steps can't be reordered or split up.
TEST(SawSound, NearestSawSetsTheLoopAndSilenceStopsItLateThenAtOnce) {
    SawScene s;
    GameObject& a = s.saw({3, 0, 0});
    // With depth counted the distance would be the root of 81 + 16, about 9.85, and the volume
    // about 0.34 instead of the 0.4 checked below, once this saw is the only one in range.
    GameObject& b = s.saw({0, 9, 4});  // depth is ignored: 9 units away
    s.step();
    EXPECT_TRUE(s.audio.IsLoopPlaying());
    // Volume falls linearly over a range of 15: the saw at 3 units asks for 1 - 3/15 = 0.8, the
    // one at 9 for 1 - 9/15 = 0.4. The manager plays the larger request and does not add them up.
    EXPECT_NEAR(s.audio.LoopVolume(), 0.8f, 1e-5);
    // The maximum must be cleared each frame. If it stayed, a saw that moved away would keep the
    // loop at its old volume, and the drop to 0.4 below would not happen.
    EXPECT_FLOAT_EQ(s.audio.m_maxVolume, 0) << "cleared for the next frame";

    a.setPosition({3, 40, 0});  // only b hears the follower now
    s.step();
    EXPECT_NEAR(s.audio.LoopVolume(), 0.4f, 1e-5);

    // Both leave range: 0.1 s (six frames, give or take rounding) of silence stops the loop.
    b.setPosition({0, 40, 0});
    // Five frames are 0.083 s, still under the limit of 0.1 s; two more make 0.117 s. Stopping one
    // frame short of the limit and then one past it keeps rounding in the summed frame times from
    // deciding the result.
    s.step(5);
    EXPECT_TRUE(s.audio.IsLoopPlaying());
    s.step(2);
    EXPECT_FALSE(s.audio.IsLoopPlaying());

    // The silent time is never reset: the next silence stops the loop in its first frame.
    a.setPosition({0, 14, 0});
    s.step();
    EXPECT_TRUE(s.audio.IsLoopPlaying());
    EXPECT_NEAR(s.audio.LoopVolume(), 1 - 14.0f / 15, 1e-5);
    // Just past the range of 15, so no saw asks for sound in this frame. The silent time kept from
    // the first silence is already over 0.1 s, which is why one step is enough here while the
    // first silence took more than five.
    a.setPosition({0, 15.5f, 0});
    s.step();
    EXPECT_FALSE(s.audio.IsLoopPlaying());
}

// The saw sits at the origin next to nothing that could hear it. Without a FollowBall there is no
// point to measure from, so no volume may be requested.
TEST(SawSound, SilentWithoutACameraFollower) {
    Scene s;
    SawAudioManager& audio = s.w.CreateObject("SawAudio").AddComponent<SawAudioManager>();
    s.w.CreateObject("Saw").AddComponent<Saw>();
    s.step(2);
    EXPECT_FALSE(audio.IsLoopPlaying());
}

// Calls the rule on a bare Saw with no object or world, which works because VolumeAt needs nothing
// but the saw's own distance field. A negative result means no request at all, unlike 0, which is
// the volume exactly at the edge of the range.
TEST(SawSound, VolumeRule) {
    Saw saw;
    EXPECT_FLOAT_EQ(saw.VolumeAt(0), 1);
    EXPECT_FLOAT_EQ(saw.VolumeAt(3), 0.8f);
    EXPECT_FLOAT_EQ(saw.VolumeAt(15), 0);
    EXPECT_LT(saw.VolumeAt(15.01f), 0) << "out of range: no request";
    // A range of zero would make the quotient 0 / 0 at distance 0, so it has to be handled before
    // the division.
    saw.distance = 0;
    EXPECT_LT(saw.VolumeAt(0), 0) << "a zero range never hears anything";
}

// --- Wind.

struct WindCase {
    const char* name;
    float fanRotation;
    // Also takes sizes other than 1: the horizontal scale changes the strength of the force at the
    // edge as well as the side the fan faces.
    float parentScaleX;  // -1: the fan sits in a mirrored chunk
    Vec2 zoneSize;
    Vec3 zoneScale;
    Vec3 ballOffset;  // from the fan
    // The larger of the zone's two scaled sides. A 1 x 4 zone gives 4, a 5 x 2 zone gives 5, and a
    // 1 x 3 zone scaled by 2 in height gives 3 * 2 = 6.
    float expectedWidth;
    Vec2 expectedForce;
};
void PrintTo(const WindCase& c, std::ostream* os) {
    *os << c.name;
}

class WindLaw : public ::testing::TestWithParam<WindCase> {};

// The expected forces follow 0.1 * |horizontal scale| + 0.9 * (1 - t), where t is the ball's
// distance over WindWidth, held at 1 beyond the reach. Half way that is 0.1 + 0.45 = 0.55. In a
// chunk of scale 2 it is 0.2 + 0.9 = 1.1 at the fan and 0.2 at the reach.
TEST_P(WindLaw, ForceAlongUpFallsLinearlyToTheEdge) {
    const WindCase c = GetParam();
    Scene s;
    GameObject& chunk = s.w.CreateObject("Chunk");
    chunk.setLocalScale({c.parentScaleX, 1, 1});
    // Fan and zone are built detached, so the fan wakes only at Attach, when its collider,
    // rotation and the scale of its chunk are in place. The test never sets WindWidth itself: it
    // has to come from the collider.
    GameObject& fanObj = s.w.CreateDetached("Fan");
    fanObj.setLocalPosition({1, 2, 0});
    fanObj.setLocalRotation(c.fanRotation);
    GameObject& zone = s.w.CreateDetached("Zone");
    zone.SetParent(&fanObj, false);
    zone.setLocalScale(c.zoneScale);
    zone.setTag(CharacterBall::kTagWind);
    BoxCollider2D& box = zone.AddComponent<BoxCollider2D>();
    box.isTrigger = true;
    box.size = c.zoneSize;
    Wind& wind = fanObj.AddComponent<Wind>();
    wind.WindCollider = &box;
    s.w.Attach(fanObj, &chunk);

    EXPECT_FLOAT_EQ(wind.WindWidth, c.expectedWidth);
    // The distance is measured in every direction, not just along the wind. In the "wide zone"
    // case the ball is 5 units to the side and still gets only the edge force of 0.1, pointing up.
    const Vec2 f = wind.GetWindForce(fanObj.position() + c.ballOffset);
    EXPECT_NEAR(f.x, c.expectedForce.x, 1e-5) << c.name;
    EXPECT_NEAR(f.y, c.expectedForce.y, 1e-5) << c.name;
    EXPECT_EQ(Wind::GetWindFromObject(&zone), &wind) << "found from its zone";
}

// A rotation of 90 turns up to the left, hence {-1, 0}. In "mirrored crosswind" the same rotation
// blows to the right, and the ball 4 units away is at the reach, which leaves 0.1.
INSTANTIATE_TEST_SUITE_P(
    Wind, WindLaw,
    ::testing::Values(
        WindCase{"at the fan", 0, 1, {1, 4}, {1, 1, 1}, {0, 0, 0}, 4, {0, 1}},
        WindCase{"half way", 0, 1, {1, 4}, {1, 1, 1}, {0, 2, 0}, 4, {0, 0.55f}},
        WindCase{"at the reach", 0, 1, {1, 4}, {1, 1, 1}, {0, 4, 0}, 4, {0, 0.1f}},
        WindCase{"beyond the reach", 0, 1, {1, 4}, {1, 1, 1}, {3, 9, 0}, 4, {0, 0.1f}},
        WindCase{"turned to the left", 90, 1, {1, 4}, {1, 1, 1}, {0, 0, 0}, 4, {-1, 0}},
        WindCase{"scaled zone", 0, 1, {1, 3}, {1, 2, 1}, {0, 3, 0}, 6, {0, 0.55f}},
        WindCase{"wide zone", 0, 1, {5, 2}, {1, 1, 1}, {5, 0, 0}, 5, {0, 0.1f}},
        // The edge term grows with the size of the fan's world horizontal scale; a mirror
        // turns the direction with the fan and leaves the strength alone.
        WindCase{"wide chunk", 0, 2, {1, 4}, {1, 1, 1}, {0, 0, 0}, 4, {0, 1.1f}},
        WindCase{"wide chunk, at the reach", 0, 2, {1, 4}, {1, 1, 1}, {0, 4, 0}, 4, {0, 0.2f}},
        WindCase{"mirrored chunk", 0, -1, {1, 4}, {1, 1, 1}, {0, 0, 0}, 4, {0, 1}},
        WindCase{"mirrored, half way", 0, -1, {1, 4}, {1, 1, 1}, {0, 2, 0}, 4, {0, 0.55f}},
        WindCase{"mirrored, at the reach", 0, -1, {1, 4}, {1, 1, 1}, {0, 4, 0}, 4, {0, 0.1f}},
        WindCase{"mirrored wide chunk", 0, -2, {1, 4}, {1, 1, 1}, {0, 4, 0}, 4, {0, 0.2f}},
        WindCase{"mirrored crosswind", 90, -1, {1, 4}, {1, 1, 1}, {4, 0, 0}, 4, {0.1f, 0}}));

// A fan in a mirrored chunk blows as the mirror image of the same fan unmirrored, at every
// angle and distance: x mirrored, y the same.
TEST(WindLaw, AMirroredFanBlowsTheMirrorImage) {
    for (float rotation : {0.f, 30.f, 90.f, -135.f}) {
        for (Vec3 offset : {Vec3{0, 0, 0}, Vec3{0.5f, 1.5f, 0}, Vec3{-1, 3, 0}, Vec3{2, 5, 0}}) {
            SCOPED_TRACE("rotation " + std::to_string(rotation) + ", ball at (" +
                         std::to_string(offset.x) + ", " + std::to_string(offset.y) + ")");
            Vec2 force[2];
            // Pass 0 is the plain fan and pass 1 the mirrored one. Each pass gets its own scene,
            // so the two fans share no state, and the ball's x offset is flipped together with the
            // chunk so that both balls sit at the same place as seen from their fan.
            for (int mirrored = 0; mirrored < 2; ++mirrored) {
                Scene s;
                GameObject& chunk = s.w.CreateObject("Chunk");
                chunk.setLocalScale({mirrored ? -1.f : 1.f, 1, 1});
                GameObject& fanObj = s.w.CreateObject("Fan", &chunk);
                fanObj.setLocalPosition({1, 2, 0});
                fanObj.setLocalRotation(rotation);
                Wind& wind = fanObj.AddComponent<Wind>();
                wind.WindForceRange = {0.5f, 2};
                // Set by hand because this fan has no zone to take a width from. The offset {2, 5}
                // is about 5.4 units away, beyond this reach, so the comparison also covers the
                // part where the force no longer falls.
                wind.WindWidth = 4;
                const Vec3 ball =
                    fanObj.position() + Vec3{mirrored ? -offset.x : offset.x, offset.y, offset.z};
                force[mirrored] = wind.GetWindForce(ball);
            }
            EXPECT_NEAR(force[1].x, -force[0].x, 1e-5);
            EXPECT_NEAR(force[1].y, force[0].y, 1e-5);
            // The chunk's scale has size 1, so the edge force is the plain lower bound of 0.5.
            // Taking the sign of the mirrored scale into the strength would pull the result below
            // it.
            EXPECT_GT(force[1].length(), 0.5f - 1e-5f) << "never weaker than the edge force";
        }
    }
}

TEST(WindPush, ApplyWindPushesTheBallsBody) {
    Scene s;
    // A placed ball has to be brought into a state in which forces act on it: the level counts as
    // started and the body is dynamic. Gravity is removed so that the wind is the main thing left
    // to change its speed.
    auto ballAt = [&](Vec3 at) -> CharacterBall& {
        CharacterBall& b = *s.place("ball/Ball", at).GetComponent<CharacterBall>();
        b.m_levelStarted = true;
        b.m_body->setKinematic(false);
        b.m_body->gravityScale = 0;
        return b;
    };
    CharacterBall& pushed = ballAt({-2, 0, 0});
    // The control ball. Subtracting its velocity cancels whatever else the step does to a ball, so
    // the difference holds the wind alone. It is never handed to ApplyWind, so its distance from
    // the fan doesn't matter.
    CharacterBall& still = ballAt({2, 0, 0});
    GameObject& fanObj = s.w.CreateObject("Fan");
    fanObj.setPosition({-2, 0, 0});
    Wind& wind = fanObj.AddComponent<Wind>();
    wind.WindWidth = 4;

    wind.ApplyWind(pushed);
    s.step();
    const float dv = pushed.m_body->velocity.y - still.m_body->velocity.y;
    // The pushed ball is at the fan, where the force is 1. A force F on mass m over one step
    // changes the speed by F / m * dt, which tells a continuous force from an impulse, where the
    // change would be F / m.
    EXPECT_NEAR(dv, 1 / pushed.m_body->mass() * kFrame, 1e-3) << "a force of 1 for one step";
    EXPECT_NEAR(pushed.m_body->velocity.x, 0, 1e-6);
    EXPECT_EQ(Wind::GetWindFromObject(&pushed.gameObject()), nullptr);
}

// --- Timed toggle.

struct TimedCase {
    float deltaScale;
    float dtModifier;
    float chunkOffset;
    float seconds;  // expected scaled interval in plain seconds
};
void PrintTo(const TimedCase& c, std::ostream* os) {
    *os << "scale " << c.deltaScale << ", factor " << c.dtModifier << ", chunk " << c.chunkOffset;
}

class TimedToggleRate : public ::testing::TestWithParam<TimedCase> {};

// Follows the pair through three swaps and then a re-enable. The factors have to be set before the
// chunk is switched off and on, since the toggle takes the chunk's offset when it is enabled; the
// check on m_dtAdjust confirms that it did.
TEST_P(TimedToggleRate, SwapsThePairEveryScaledIntervalAndRestoresItOnReEnable) {
    const TimedCase c = GetParam();
    Scene s;
    s.w.deltaScale = c.deltaScale;
    GameObject& chunk = s.place("field/Toggles");
    TimedToggle& t = *chunk.find("Timed")->GetComponent<TimedToggle>();
    GameObject& on = *chunk.find("On");
    GameObject& off = *chunk.find("Off");
    // The chunk's offset and the author's factor, taken by a re-enable as a reused chunk would.
    chunk.GetComponent<Challenge>()->m_dtAdjust = c.chunkOffset;
    t.DtModifier = c.dtModifier;
    chunk.SetActive(false);
    chunk.SetActive(true);

    ASSERT_TRUE(t.DefaultStatesSet);
    // One entry for each listed object, in list order: On, Off and one that is missing. Keeping an
    // entry for the missing one keeps the later entries matched to their objects.
    EXPECT_EQ(t.ToggleDefaultStates, (std::vector<bool>{true, false, false}))
        << "a missing object counts as inactive";
    EXPECT_FLOAT_EQ(t.m_dtAdjust, c.chunkOffset);

    const int frames = s.stepUntil([&] { return !on.activeSelf(); }, 2000);
    EXPECT_NEAR(frames, c.seconds * 60, 1.0);
    EXPECT_TRUE(off.activeSelf());
    // The timer restarts from the full interval, so the part of a frame by which it overran is not
    // carried into the next one. The frame counts allow for this with their tolerance of one
    // frame.
    EXPECT_FLOAT_EQ(t.m_timer, t.ToggleInterval);
    const int back = s.stepUntil([&] { return on.activeSelf(); }, 2000);
    EXPECT_NEAR(back, c.seconds * 60, 1.0);
    // An odd number of swaps leaves the pair the wrong way round. Without this third swap it would
    // already be in its authored state and the restore below would prove nothing.
    s.stepUntil([&] { return !on.activeSelf(); }, 2000);  // swapped again

    ASSERT_FALSE(on.activeSelf());
    chunk.SetActive(false);
    chunk.SetActive(true);
    EXPECT_TRUE(on.activeSelf()) << "the authored pair is back";
    EXPECT_FALSE(off.activeSelf());
    EXPECT_FLOAT_EQ(t.m_timer, t.ToggleInterval);
}

// The interval is 2 s. Scale 1.5 gives 2 / 1.5 = 4/3 s and a factor of 2 gives 1 s. The chunk's
// offset changes the rate before the world scale multiplies it: 1.5 * (1 - 0.5) = 0.75, and 2 /
// 0.75 = 8/3 s. Adding it to the scale instead would give 1.5 - 0.5 = 1 and so 2 s.
INSTANTIATE_TEST_SUITE_P(TimedToggle, TimedToggleRate,
                         ::testing::Values(TimedCase{1, 1, 0, 2}, TimedCase{1.5f, 1, 0, 4.0f / 3},
                                           TimedCase{1, 2, 0, 1},
                                           TimedCase{1.5f, 1, -0.5f, 8.0f / 3}));

TEST(TimedToggle, DefaultStatesReadFromData) {
    PlainLoadContext ctx;
    std::vector<bool> v;
    Codec<std::vector<bool>>::read(nlohmann::json::parse("[true, false, true]"), v, ctx);
    EXPECT_EQ(v, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Codec<std::vector<bool>>::write(v), nlohmann::json::parse("[true, false, true]"));
    try {
        // The list starts with a valid flag, so a reader that wrote straight into the field would
        // already have changed it when it met the number. The three old entries must survive, and
        // the error names the bad entry by its index.
        Codec<std::vector<bool>>::read(nlohmann::json::parse("[true, 1]"), v, ctx);
        FAIL() << "a number is not a flag";
    } catch (const DataError& e) {
        EXPECT_EQ(e.pointer(), "/1");
        EXPECT_EQ(v.size(), 3u) << "a refused list leaves the field as it was";
    }
}

// --- Trigger toggle.

struct TriggerCase {
    const char* name;
    bool onEnter, onExit, destroyAfterUse;
    const char* tag;
    // Running totals, not flips per event: {1, 2, 3, 4} means one flip on each move, {1, 1, 2, 2}
    // one on each enter only.
    int flipsAfter[4];  // after enter, exit, enter, exit
};
void PrintTo(const TriggerCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerToggleRule : public ::testing::TestWithParam<TriggerCase> {};

// Moves the body in and out of the zone twice and compares the pair with the expected total after
// each move. With DestroyAfterUse the first flip uses the toggle up, so the total stays at 1 until
// the chunk is enabled again.
TEST_P(TriggerToggleRule, FlipsOnTheChosenEventsAndWorksOncePerEnable) {
    const TriggerCase c = GetParam();
    Scene s;
    GameObject& chunk = s.place("field/Toggles");
    GameObject& zone = *chunk.find("Zone");
    TriggerToggle& t = *zone.GetComponent<TriggerToggle>();
    t.ToggleOnEnter = c.onEnter;
    t.ToggleOnExit = c.onExit;
    t.DestroyAfterUse = c.destroyAfterUse;
    GameObject& door = *chunk.find("Door");
    GameObject& bridge = *chunk.find("Bridge");
    // Flips so far, read from the pair (which always changes together).
    auto flips = [&](int expected) {
        // The door is authored open to view and the bridge hidden, so an even total means the
        // authored states. Parity is enough because the pair is read after every move and the
        // expected total grows by one at most.
        EXPECT_EQ(door.activeSelf(), expected % 2 == 0) << c.name;
        EXPECT_EQ(bridge.activeSelf(), expected % 2 == 1) << c.name;
    };

    GameObject& ball = s.player({0, 3, 0}, c.tag);
    // Lets the world see the body outside the zone first, so that the first move inside counts as
    // an enter.
    s.step();
    const Vec3 inside{0, 0, 0}, outside{0, 3, 0};
    const Vec3 moves[4] = {inside, outside, inside, outside};
    for (int i = 0; i < 4; ++i) {
        ball.setPosition(moves[i]);
        s.step();
        flips(c.flipsAfter[i]);
    }

    // Re-enabling the chunk restores the authored states and rearms the toggle.
    chunk.SetActive(false);
    chunk.SetActive(true);
    // The last move left the body outside, so the re-enable can't set off a new enter, and
    // flips(0) sees nothing but the restored states.
    EXPECT_FALSE(t.IsDisabled);
    flips(0);
}

// In "exit, once" the first enter is ignored and the first exit flips; the second exit finds the
// toggle used up, which gives {0, 1, 1, 1}.
INSTANTIATE_TEST_SUITE_P(
    TriggerToggle, TriggerToggleRule,
    ::testing::Values(TriggerCase{"defaults", true, false, true, "Player", {1, 1, 1, 1}},
                      TriggerCase{"both, reusable", true, true, false, "Player", {1, 2, 3, 4}},
                      TriggerCase{"exit, once", false, true, true, "Player", {0, 1, 1, 1}},
                      TriggerCase{"enter, reusable", true, false, false, "Player", {1, 1, 2, 2}},
                      TriggerCase{"not the ball", true, true, false, "Untagged", {0, 0, 0, 0}}));

TEST(TriggerToggle, UsedUpToggleWorksAgainAfterReEnable) {
    Scene s;
    GameObject& chunk = s.place("field/Toggles");
    GameObject& door = *chunk.find("Door");
    GameObject& ball = s.player({0, 3, 0});
    s.step();
    ball.setPosition({0, 0, 0});
    s.step();
    ASSERT_FALSE(door.activeSelf());

    ball.setPosition({0, 3, 0});
    // The ball has to be out of the zone before the chunk is switched off. Only then is the later
    // move inside a fresh enter that a rearmed toggle can answer.
    s.step();
    chunk.SetActive(false);
    chunk.SetActive(true);
    ASSERT_TRUE(door.activeSelf());
    ball.setPosition({0, 0, 0});
    s.step();
    EXPECT_FALSE(door.activeSelf()) << "rearmed by the enable";
}

// --- Effects on contact.

TEST(SpawnParticleOnCol, ShowsTheEventsEffectAtTheObjectForTheBallOnly) {
    Scene s;
    // The effects come back in the order asked for, one object per template. Separate templates
    // for enter and exit let the test see which of the two events fired.
    const std::vector<GameObject*> sparks = s.effects({"field/SparkEnter", "field/SparkExit"});
    GameObject& enter = *sparks[0];
    GameObject& exit = *sparks[1];

    GameObject& wall = s.w.CreateObject("Wall");
    wall.setPosition({0, 0, 0});
    // A rotation other than zero shows that the effect takes over the object's rotation and not
    // just its position.
    wall.setRotation(20);
    wall.AddComponent<BoxCollider2D>().size = {4, 1};
    SpawnParticleOnCol& fx = wall.AddComponent<SpawnParticleOnCol>();
    fx.ParticleOnCollisionEnter = s.tmpl("field/SparkEnter");
    fx.ParticleOnCollisionExit = s.tmpl("field/SparkExit");

    GameObject& stranger = s.player({0, 2, 0}, "Untagged");
    stranger.GetComponent<Rigidbody2D>()->velocity = {0, -10};
    // On the tilted wall the circle touches at a centre height of about 0.8. It moves 10 / 60 =
    // 0.17 units a frame, so once it is below 1, the five extra steps are more than enough for the
    // contact to happen before the check.
    s.stepUntil([&] { return stranger.position().y < 1; }, 60);
    s.step(5);
    EXPECT_FALSE(enter.activeSelf()) << "only the ball shows effects";
    s.w.Destroy(stranger);
    // Destroyed objects go at the end of the frame. This step clears the stranger out of the path
    // before the ball is dropped from the same place.
    s.step();

    GameObject& ball = s.player({0, 2, 0});
    ball.GetComponent<Rigidbody2D>()->velocity = {0, -10};
    s.stepUntil([&] { return enter.activeSelf(); }, 60);
    ASSERT_TRUE(enter.activeSelf());
    // The effect is placed at the wall's own position, not at the point of contact, which lies on
    // the wall's upper side.
    EXPECT_EQ(enter.position(), wall.position());
    EXPECT_FLOAT_EQ(enter.rotation(), 20);
    EXPECT_FALSE(exit.activeSelf());

    ball.setPosition({0, 5, 0});  // contact ends
    s.step(2);
    EXPECT_TRUE(exit.activeSelf());
}

TEST(SpawnParticleOnCol, ZoneEventsAndNoManager) {
    Scene s;
    GameObject& zone = s.w.CreateObject("Zone");
    BoxCollider2D& box = zone.AddComponent<BoxCollider2D>();
    box.isTrigger = true;
    SpawnParticleOnCol& fx = zone.AddComponent<SpawnParticleOnCol>();
    fx.ParticleOnTriggerEnter = s.tmpl("field/SparkEnter");
    GameObject& ball = s.player({0, 3, 0});
    s.step();
    ball.setPosition({0, 0, 0});
    s.step();  // no particle manager: nothing to show, nothing breaks

    GameObject* spark = s.effects({"field/SparkEnter"})[0];
    // The ball is still inside from the first attempt, so it has to leave and come back for
    // another enter event to be sent.
    ball.setPosition({0, 3, 0});
    s.step();
    ball.setPosition({0, 0, 0});
    s.step();
    EXPECT_TRUE(spark->activeSelf());
}

// --- Balloon.

struct BalloonScene : Scene {
    GameManager& gm = gameManager();

    // Run flags have to be set after this step; set earlier, they would be wiped by the manager's
    // start. That is why startRun is a separate call.
    BalloonScene() { step(); }  // the manager's start resets the run state

    // A balloon with steady speeds (the ranges collapsed), built before it wakes.
    Balloon& balloon(Vec3 at, float rise = 1, float drift = 0, bool carried = true) {
        // Detached until the end of the function, because the balloon draws its speeds when it
        // wakes and the placeholder places its copy then. With both ends of a range equal, any
        // draw gives the same speed, which makes the motion predictable.
        GameObject& o = w.CreateDetached("Balloon");
        o.setLocalPosition(at);
        o.setTag(CharacterBall::kTagBalloon);
        Balloon& b = o.AddComponent<Balloon>();
        b.FloatSpeedRange = {rise, rise};
        b.WindRange = {drift, drift};
        b.XRange = {-2.5f, 2.5f};
        GameObject& visual = w.CreateDetached("Visual");
        visual.SetParent(&o, false);
        b.Visual = &visual;
        if (carried) {
            GameObject& c = w.CreateDetached("Carried");
            c.SetParent(&o, false);
            c.AddComponent<PrefabInstance>().prefab = tmpl("field/Pickup");
            b.Collectible = &c;
        }
        w.Attach(o, nullptr);
        return b;
    }
    void startRun() {
        gm.m_isPlaying = true;
        gm.m_startedGame = true;
    }
};

struct WaitCase {
    const char* name;
    // Negative values put the balloon above the top of the view. The line it has to pass lies
    // between the two values used around it, 3.9 and 4.1 units below the top.
    float belowTop;  // how far below the top of the view the balloon sits
    bool playing, started;
    bool moves;
};
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class BalloonWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(BalloonWait, WaitsAboveTheScreenUntilSeenInAStartedRun) {
    const WaitCase c = GetParam();
    BalloonScene s;
    s.gm.m_isPlaying = c.playing;
    s.gm.m_startedGame = c.started;
    const float top = GameManager::OrthographicBounds().top();
    Balloon& b = s.balloon({0, top - c.belowTop, 0});
    const Vec3 start = b.gameObject().position();
    s.step(10);
    EXPECT_EQ(b.CanMove(), c.moves) << c.name;
    // The rise is 1 and the drift 0, so ten steps would show any movement. The exact comparison
    // demands that a waiting balloon doesn't move at all, whatever CanMove says.
    EXPECT_EQ(b.gameObject().position() != start, c.moves) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Balloon, BalloonWait,
    ::testing::Values(WaitCase{"above the line", 3.9f, true, true, false},
                      WaitCase{"far above the screen", -20, true, true, false},
                      WaitCase{"seen, no run", 4.1f, false, false, false},
                      WaitCase{"seen, run not started", 4.1f, true, false, false},
                      WaitCase{"seen in a started run", 4.1f, true, true, true}));

TEST(Balloon, StartsMovingOnceItComesDownIntoView) {
    BalloonScene s;
    s.startRun();
    const float top = GameManager::OrthographicBounds().top();
    Balloon& b = s.balloon({0, top + 5, 0});
    s.step(5);
    ASSERT_FALSE(b.CanMove());
    // From top + 5 this goes to top - 4.5, past the line at about 4 below the top. The run was
    // going from the start, so height is the only thing that held the balloon back.
    b.gameObject().translate({0, -9.5f, 0});  // the world moved down past the line
    s.step();
    EXPECT_TRUE(b.CanMove());
}

// Takes one balloon through loaded, unloaded and popped. The target speeds are 1, then 1 * 6 = 6,
// then -9.8, and m_velocity eases towards each instead of jumping, which is why 300 steps, or 5 s,
// pass before every speed check.
TEST(Balloon, RisesSixTimesFasterWithoutItsLoadAndDropsWhenPopped) {
    BalloonScene s;
    s.startRun();
    Balloon& b = s.balloon({0, 0, 0});
    b.m_floatTimer = b.m_windTimer = 1e6f;  // keep the drawn speeds
    auto* placed = b.Collectible->GetComponent<PrefabInstance>();
    ASSERT_TRUE(placed->HasInstance());
    EXPECT_FALSE(b.IsCarriedObjectGone());

    s.step(300);
    EXPECT_NEAR(b.m_velocity.y, 1, 1e-3);
    const float y0 = b.gameObject().position().y;
    s.step(60);
    EXPECT_NEAR(b.gameObject().position().y - y0, 1, 1e-2) << "one unit per second";

    s.w.Destroy(*placed->instance);  // the power-up was collected
    // The copy is removed at the end of the frame, so the balloon can only count it as gone after
    // a step.
    s.step();
    EXPECT_TRUE(b.IsCarriedObjectGone());
    s.step(300);
    EXPECT_NEAR(b.m_velocity.y, 6, 1e-2);

    b.PopBalloon();
    EXPECT_TRUE(b.IsPopped());
    EXPECT_FALSE(b.Visual->activeSelf());
    s.step(300);
    EXPECT_NEAR(b.m_velocity.y, -9.8f, 1e-2);
    b.PopBalloon();  // only once
    EXPECT_TRUE(b.IsPopped());
}

// Goes through what counts as a lost load: none assigned, a placeholder whose copy is switched
// off, and a cleared reference. The question is answered from the current state each time, so
// switching the copy back on makes the load present again.
TEST(Balloon, CarriedObjectGoneCases) {
    BalloonScene s;
    Balloon& plain = s.balloon({0, 20, 0}, 1, 0, false);
    EXPECT_TRUE(plain.IsCarriedObjectGone()) << "carries nothing";

    Balloon& b = s.balloon({0, 20, 0});
    auto* placed = b.Collectible->GetComponent<PrefabInstance>();
    placed->instance->SetActive(false);
    EXPECT_TRUE(b.IsCarriedObjectGone()) << "its copy is switched off";
    placed->instance->SetActive(true);
    EXPECT_FALSE(b.IsCarriedObjectGone());
    b.Collectible.reset();  // a hanging barrel caught the ball
    EXPECT_TRUE(b.IsCarriedObjectGone());

    // A carried object that is not a placeholder counts while it exists.
    GameObject& barrel = s.w.CreateObject("Barrel", &b.gameObject());
    b.Collectible = &barrel;
    EXPECT_FALSE(b.IsCarriedObjectGone());
}

TEST(Balloon, DriftStaysInsideTheAllowedRangeAndFarAboveTheScreenItGoes) {
    BalloonScene s;
    s.startRun();
    Balloon& b = s.balloon({2, 0, 0}, 1, 3);
    b.m_floatTimer = b.m_windTimer = 1e6f;
    // Only 0.5 units separate the start at x = 2 from the limit of 2.5, and the drift is 3 units
    // per second, so the balloon is held at the limit for most of these steps.
    s.step(200);
    EXPECT_FLOAT_EQ(b.gameObject().position().x, 2.5f);

    Ref<GameObject> obj = &b.gameObject();
    // Placed 199.99 above the top, it rises about 0.67 units in 40 frames and so passes 200. It
    // goes on moving up there because it was already seen near the middle of the view.
    b.gameObject().setPosition({0, GameManager::OrthographicBounds().top() + 199.99f, 0});
    s.step(40);
    // The reference would be empty if the balloon had been destroyed; it must still exist and only
    // be inactive.
    ASSERT_TRUE(obj);
    EXPECT_FALSE(obj->activeSelf()) << "switched off once more than CleanupDistance above the top";
}

TEST(Balloon, PopShowsItsEffect) {
    BalloonScene s;
    GameObject* spark = s.effects({"field/SparkEnter"})[0];
    Balloon& b = s.balloon({1, 2, 0});
    b.PopPFX = s.tmpl("field/SparkEnter");
    b.PopBalloon();
    EXPECT_TRUE(spark->activeSelf());
    EXPECT_EQ(spark->position(), (Vec3{1, 2, 0}));
}

// Uses a bare balloon with its default ranges, unlike the helper's fixed speeds, and no visual or
// load. The new countdowns are checked in place of the speeds, because a new random speed could
// happen to be close to the old one.
TEST(Balloon, RedrawsItsSpeedsWhenTheirTimersRunOut) {
    BalloonScene s;
    s.startRun();
    GameObject& o = s.w.CreateObject("Balloon");
    Balloon& b = o.AddComponent<Balloon>();
    EXPECT_TRUE(b.m_floatSpeed >= 0.75f && b.m_floatSpeed <= 1.5f);
    EXPECT_TRUE(b.m_floatTimer >= 0.5f && b.m_floatTimer <= 2);
    EXPECT_TRUE(b.m_wind >= -1 && b.m_wind <= 1);
    EXPECT_TRUE(b.m_windTimer >= 0.5f && b.m_windTimer <= 2);
    // Half a frame is left, so both timers run out in the next step. A new countdown is at least
    // 0.5 s, and even with a whole frame taken off it stays near 0.48, above the 0.4 checked.
    b.m_floatTimer = kFrame / 2;
    b.m_windTimer = kFrame / 2;
    s.step();
    EXPECT_GT(b.m_floatTimer, 0.4f) << "a new rise countdown";
    EXPECT_GT(b.m_windTimer, 0.4f) << "a new drift countdown";
}

// --- Finish line.

TEST(FinishLine, TriggerSetsTheAnimationTrigger) {
    Scene s;
    GameObject& line = s.place("field/FinishLine");
    FinishLine& f = *line.GetComponent<FinishLine>();
    Animator& anim = *line.GetComponent<Animator>();
    ASSERT_EQ(f.m_crowd.size(), 3u);
    EXPECT_FALSE(anim.IsTriggerSet("Crossed"));
    f.Trigger();
    EXPECT_TRUE(anim.IsTriggerSet("Crossed"));

    // Without a trigger name or an animation the crossing still goes through.
    anim.ResetTrigger("Crossed");
    f.m_animationTrigger.clear();
    f.Trigger();
    EXPECT_FALSE(anim.IsTriggerSet("Crossed"));
    f.m_animation.reset();
    // The name is put back so that the missing animation is the only gap in this last call, which
    // passes if it returns without trouble.
    f.m_animationTrigger = "Crossed";
    f.Trigger();
}

// --- Placeholders.

TEST(PrefabInstance, PlacesItsTemplateAndPushesRateAndDelay) {
    Scene s;
    GameObject& holder = s.w.CreateDetached("Holder");
    holder.setLocalPosition({3, 4, 0});
    PrefabInstance& pi = holder.AddComponent<PrefabInstance>();
    pi.prefab = s.tmpl("field/Placed");
    pi.DtModifier = 0.5f;
    pi.StartDelay = 1.5f;
    s.w.Attach(holder, nullptr);

    ASSERT_TRUE(pi.HasInstance());
    // There is no pool in this scene, so the copy is the placeholder's own.
    EXPECT_FALSE(pi.m_isPooler);
    GameObject& copy = *pi.instance;
    EXPECT_EQ(copy.parent(), &holder);
    EXPECT_EQ(copy.localPosition(), (Vec3{0, 0, 0})) << "the authored offset is dropped";
    EXPECT_FLOAT_EQ(copy.localRotation(), 30) << "its own rotation is kept";
    EXPECT_EQ(copy.localScale(), (Vec3{2, 2, 2})) << "its own scale is kept";
    EXPECT_TRUE(copy.activeSelf());

    EXPECT_FLOAT_EQ(copy.GetComponent<MovementModifier>()->DtModifier, 0.5f);
    EXPECT_FLOAT_EQ(copy.find("Cannon")->GetComponent<Barrel>()->DtModifier, 0.5f);
    EXPECT_FLOAT_EQ(copy.find("Toggle")->GetComponent<TimedToggle>()->DtModifier, 0.5f);
    EXPECT_FLOAT_EQ(copy.GetComponent<MovementModifier>()->StartDelay, 1.5f);

    // The nested placeholder has placed its own copy and passed both on.
    PrefabInstance& nested = *copy.find("Nested")->GetComponent<PrefabInstance>();
    ASSERT_TRUE(nested.HasInstance());
    EXPECT_FLOAT_EQ(nested.DtModifier, 0.5f);
    EXPECT_FLOAT_EQ(nested.StartDelay, 1.5f);
    EXPECT_FLOAT_EQ(nested.instance->GetComponent<RotationModifier>()->DtModifier, 0.5f);
    EXPECT_FLOAT_EQ(nested.instance->GetComponent<MovementModifier>()->StartDelay, 1.5f);

    // Switched-off parts are left alone.
    GameObject& sleeping = *copy.find("Sleeping");
    EXPECT_FLOAT_EQ(sleeping.GetComponent<MovementModifier>()->DtModifier, 1);
    EXPECT_FLOAT_EQ(sleeping.GetComponent<MovementModifier>()->StartDelay, 0);

    // The pushed delay holds the mover at its base for 1.5 s from its first frame.
    s.step();
    // The delay runs down at the pushed rate of 0.5: one frame takes 1/60 * 0.5 = 0.0083 off,
    // which leaves about 1.4917.
    EXPECT_NEAR(copy.GetComponent<MovementModifier>()->m_delay, 1.5f - kFrame * 0.5f, 1e-4);
}

TEST(PrefabInstance, DefaultRateAndDelayAreNotPushed) {
    Scene s;
    GameObject& holder = s.w.CreateDetached("Holder");
    PrefabInstance& pi = holder.AddComponent<PrefabInstance>();
    pi.prefab = s.tmpl("field/Placed");
    s.w.Attach(holder, nullptr);
    GameObject& copy = *pi.instance;
    copy.GetComponent<MovementModifier>()->DtModifier = 2;  // as authored in the template
    holder.SetActive(false);
    EXPECT_FALSE(pi.HasInstance());

    // Re-enabled: a new copy (the old one is destroyed at the end of the frame).
    Ref<GameObject> old = &copy;
    // Disabling drops the placeholder's reference at once, but the copy itself lives until the end
    // of the frame. This step is what empties the old reference.
    s.step();
    EXPECT_FALSE(old);
    holder.SetActive(true);
    ASSERT_TRUE(pi.HasInstance());
    EXPECT_NE(pi.instance.get(), old.get());
    // 1 is the template's own value: the 2 written to the first copy went away with it.
    EXPECT_FLOAT_EQ(pi.instance->GetComponent<MovementModifier>()->DtModifier, 1);
}

TEST(PrefabInstance, WithoutATemplateNothingIsPlaced) {
    Scene s;
    GameObject& holder = s.w.CreateObject("Holder");
    PrefabInstance& pi = holder.AddComponent<PrefabInstance>();
    EXPECT_FALSE(pi.HasInstance());
    EXPECT_EQ(holder.childCount(), 0);
    holder.SetActive(false);
    holder.SetActive(true);
    EXPECT_FALSE(pi.HasInstance());
}

// The pool holds a single instance, so the pointer comparisons tell whether the placeholder
// borrowed that very object and whether it was free again afterwards.
TEST(PrefabInstance, TakesItsCopyFromThePoolAndGivesItBack) {
    Scene s;
    GameObject& poolObj = s.w.CreateObject("Pool");
    ObjectPooler& pool = poolObj.AddComponent<ObjectPooler>();
    pool.m_pooledObjectsConfig.push_back({s.tmpl("field/Pickup"), 1});
    // The pool needs some frames to fill before the placeholder wakes; the checks that follow make
    // sure it did. Its pools are keyed by the template's name.
    s.step(3);
    ASSERT_EQ(ObjectPooler::Instance(), &pool);
    ASSERT_EQ(pool.m_objectPools.at("Pickup").m_instances.size(), 1u);
    GameObject* pooled = pool.m_objectPools.at("Pickup").m_instances[0].get();

    GameObject& holder = s.w.CreateDetached("Holder");
    holder.setLocalPosition({0, 5, 0});
    PrefabInstance& pi = holder.AddComponent<PrefabInstance>();
    pi.prefab = s.tmpl("field/Pickup");
    s.w.Attach(holder, nullptr);
    ASSERT_TRUE(pi.HasInstance());
    EXPECT_TRUE(pi.m_isPooler);
    EXPECT_EQ(pi.instance.get(), pooled);
    EXPECT_EQ(pooled->parent(), &holder);
    EXPECT_EQ(pooled->position(), (Vec3{0, 5, 0}));
    EXPECT_TRUE(pooled->activeSelf());

    holder.SetActive(false);
    s.step();
    Ref<GameObject> alive = pooled;
    ASSERT_TRUE(alive) << "a pooled copy is returned, not destroyed";
    EXPECT_FALSE(pooled->activeSelf());
    EXPECT_FALSE(pi.HasInstance());
    // The pool hands out this object again only if it counts as free, so getting the same pointer
    // shows that the return went through.
    EXPECT_EQ(pool.GetObjectInstance("Pickup"), pooled) << "free again";
}

struct BarrelScene : Scene {
    // Places a barrel template through a placeholder and returns the copy's component of type T.
    // The settings callback has to run before Attach, because that is when the copy is placed and
    // the settings are passed on. T can be the base Barrel for the other barrel kinds as well, as
    // the pooled test does.
    template <class T>
    T& placeBarrel(const std::string& path, const std::function<void(BarrelPrefabInstance&)>& set,
                   BarrelPrefabInstance** out = nullptr) {
        GameObject& holder = w.CreateDetached("Holder");
        holder.setLocalPosition({1, 2, 0});
        BarrelPrefabInstance& bpi = holder.AddComponent<BarrelPrefabInstance>();
        bpi.prefab = tmpl(path);
        set(bpi);
        w.Attach(holder, nullptr);
        if (out) *out = &bpi;
        return *bpi.instance->GetComponent<T>();
    }
};

TEST(BarrelPrefabInstance, PlainBarrelSettings) {
    BarrelScene s;
    GameObject& target = s.w.CreateObject("Target");
    Barrel& b = s.placeBarrel<Barrel>("field/PlainBarrel", [&](BarrelPrefabInstance& p) {
        p.m_barrelStrength = 1.5f;
        p.m_autoFireDelay = 0.25f;
        p.LockAtAngle = true;
        p.LockedAngle = 45;
        p.m_barrelTarget = &target;
    });
    EXPECT_FLOAT_EQ(b.m_shootingForce, 15) << "strength 1.5 on a force of 10";
    EXPECT_FLOAT_EQ(b.m_autoFireDelay, 0.25f);
    EXPECT_TRUE(b.m_lockAtAngle);
    EXPECT_FLOAT_EQ(b.m_lockedAngle, 45);
    EXPECT_EQ(b.m_barrelTarget.get(), &target);
}

TEST(BarrelPrefabInstance, MovingBarrelTakesPathPhaseAndPause) {
    BarrelScene s;
    BarrelPrefabInstance* bpi = nullptr;
    MovingBarrel& b = s.placeBarrel<MovingBarrel>(
        "field/MovingBarrel",
        [](BarrelPrefabInstance& p) {
            p.m_animationCurve = Curve::Linear(0, 0, 2, 1);
            p.m_endPositionOffset = {1, 3, 0};
            p.m_barrelStrength = 2;
            p.m_autoFireDelay = 0.75f;
            p.StartTime = 1;
            p.PauseAfterFireDuration = 0.5f;
            // Set on purpose to show that a moving barrel ignores it; m_lockAtAngle must stay
            // false below.
            p.LockAtAngle = true;  // plain barrels only
        },
        &bpi);
    EXPECT_FLOAT_EQ(b.m_shootingForce, 20);
    EXPECT_FLOAT_EQ(b.m_autoFireDelay, 0.75f);
    EXPECT_FLOAT_EQ(b.PauseAfterFireDuration, 0.5f);
    EXPECT_FLOAT_EQ(b.StartTime, 1);
    EXPECT_FALSE(b.m_lockAtAngle);
    EXPECT_EQ(b.m_animationCurve, bpi->m_animationCurve);
    // The path starts at the placeholder and runs to the placed offset, from phase 1.
    EXPECT_EQ(b.m_startPosition, (Vec3{1, 2, 0}));
    // The offset is relative to the placeholder: {1, 2} + {1, 3} = {2, 5}.
    EXPECT_EQ(b.m_endPosition, (Vec3{2, 5, 0}));
    EXPECT_FLOAT_EQ(b.m_timer, 1);
    s.step();
    const Vec3 p = b.gameObject().position();
    // The curve runs from 0 to 1 in 2 s, so phase 1 stands at 0.5, or {1.5, 3.5}. The step adds
    // 1/60 s, which moves y by 3 / 120 = 0.025 and x by about 0.008, both within the tolerances.
    EXPECT_NEAR(p.x, 1.5f, 0.02f) << "half way along the placed path";
    EXPECT_NEAR(p.y, 3.5f, 0.05f);
}

TEST(BarrelPrefabInstance, PivotingBarrelTakesCurveAndPhase) {
    BarrelScene s;
    PivotingBarrel& b =
        s.placeBarrel<PivotingBarrel>("field/PivotingBarrel", [](BarrelPrefabInstance& p) {
            p.m_animationCurve = Curve::Linear(0, 0, 1, 90);
            p.StartTime = 0.5f;
            p.m_barrelStrength = 1.5f;
        });
    EXPECT_FLOAT_EQ(b.m_shootingForce, 15);
    EXPECT_FLOAT_EQ(b.StartTime, 0.5f);
    EXPECT_FLOAT_EQ(b.m_time, 0.5f);
    s.step();
    // 90 degrees per second from phase 0.5 gives 45, and the one step adds 1.5 more, hence the
    // tolerance of 2.
    EXPECT_NEAR(b.gameObject().localRotation(), 45, 2);
}

// A copy reused from the pool starts from its template's force at every placement: the
// strength applies once, whatever earlier placements did to the copy.
TEST(BarrelPrefabInstance, PooledCopyTakesTheTemplatesForceTimesStrengthAtEveryPlacement) {
    // Authored forces of 10, and the default force of 10 (ball/Barrel sets none).
    for (const char* path :
         {"field/PlainBarrel", "field/MovingBarrel", "field/PivotingBarrel", "ball/Barrel"}) {
        SCOPED_TRACE(path);
        BarrelScene s;
        ObjectPooler& pool = s.w.CreateObject("Pool").AddComponent<ObjectPooler>();
        pool.m_pooledObjectsConfig.push_back({s.tmpl(path), 1});
        s.step(3);
        const std::string name = s.tmpl(path)->name();
        ASSERT_EQ(pool.m_objectPools.at(name).m_instances.size(), 1u);
        GameObject* pooled = pool.m_objectPools.at(name).m_instances[0].get();

        BarrelPrefabInstance* bpi = nullptr;
        // The pool's only instance is taken, and bpi gives access to the placeholder, so the loop
        // can switch it off and on.
        Barrel& b = s.placeBarrel<Barrel>(
            path, [](BarrelPrefabInstance& p) { p.m_barrelStrength = 1.5f; }, &bpi);
        ASSERT_EQ(&b.gameObject(), pooled);
        GameObject& holder = bpi->gameObject();
        for (int placement = 1; placement <= 3; ++placement) {
            SCOPED_TRACE("placement " + std::to_string(placement));
            ASSERT_EQ(bpi->instance.get(), pooled) << "the same copy each time";
            // 10 * 1.5 = 15 each time. Multiplying the copy's current force instead of the
            // template's would give 22.5 at the second placement and 33.75 at the third.
            EXPECT_FLOAT_EQ(b.m_shootingForce, 15);
            holder.SetActive(false);  // the copy goes back to the pool
            // Gives the return to the pool a frame to finish before the placeholder asks for a
            // copy again.
            s.step();
            holder.SetActive(true);
        }

        // Another placement with its own strength, and one after the copy was freed while its
        // placeholder stayed (a barrel that exploded switches itself off).
        holder.SetActive(false);
        s.step();
        // A second placeholder takes the copy with a strength of 2; from the template's 10 that is
        // 20, while building on the last 15 would give 30.
        Barrel& again = s.placeBarrel<Barrel>(
            path, [](BarrelPrefabInstance& p) { p.m_barrelStrength = 2; }, &bpi);
        ASSERT_EQ(&again, &b);
        EXPECT_FLOAT_EQ(again.m_shootingForce, 20);
        // Only the copy is switched off; its placeholder stays active. The pool counts an inactive
        // instance as free, so the next placeholder gets the same object, and with no settings its
        // strength stays at 1.
        pooled->SetActive(false);
        Barrel& third = s.placeBarrel<Barrel>(path, [](BarrelPrefabInstance&) {});
        ASSERT_EQ(&third, &b);
        EXPECT_FLOAT_EQ(third.m_shootingForce, 10) << "strength 1: the template's force";
    }
}

}  // namespace
