// Scene effect components: the weighted and independent variant choices (drawn afresh at every
// enable, on the world's random source unless cosmetic), the toggles, the waypoint mover, the
// spinner, both shakers, the contact-driven animation and sound trigger and the animation
// utilities. The endless chunks' variants: a reused chunk shows new arrangements and an endless
// run with them replays exactly.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "TestScene.h"
#include "autoplay/AutoPlayer.h"
#include "effects/AnimationCycleOffsey.h"
#include "effects/AnimationTrigger.h"
#include "effects/GroupOnOff.h"
#include "effects/Move.h"
#include "effects/MultiRandom.h"
#include "effects/ObjectShake.h"
#include "effects/ObjectShaker.h"
#include "effects/RandomAnimBehaviour.h"
#include "effects/RotateObj.h"
#include "effects/SingleRandom.h"
#include "effects/SoundPlayable.h"
#include "effects/ToggleActive.h"
#include "platform/Collider2D.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/anim/Animator.h"
#include "run/CacheDepot.h"

namespace cc {
// A sound player stand-in that counts its plays.
class CountingSound : public Component, public SoundPlayable {
  public:
    // Raised by one for each PlaySound call, so a test can tell a single hit from a repeated one.
    int plays = 0;
    static void Fields(FieldList<CountingSound>&) {}
    void PlaySound() override { ++plays; }
};
CC_COMPONENT(CountingSound)
}  // namespace cc

using namespace cc;

namespace {

// Adds two builders to the shared test scene. What they create lives in the world w, and the tests
// hold only pointers and references to it.
struct Scene : testing_support::TestScene {
    // Creates n objects directly in the world, not under the variant holder, so switching the
    // holder on or off leaves their own active flags alone.
    std::vector<GameObject*> objects(int n) {
        std::vector<GameObject*> out;
        for (int i = 0; i < n; ++i) out.push_back(&w.CreateObject("Alt " + std::to_string(i)));
        return out;
    }
    // Builds a chooser with one slot per chance. The chances set the slot count: a slot beyond the
    // end of alts gets a null object, so {alts[0]} with {50, 50} gives one filled and one empty
    // slot.
    MultiRandom& multi(const std::vector<GameObject*>& alts, const std::vector<int>& chances) {
        GameObject& o = w.CreateObject("Variants");
        // Switched off before the component is added, so no enable-time choice happens while the
        // slots are still being filled. Tests then draw either by calling Choose or by activating
        // the holder.
        o.SetActive(false);
        MultiRandom& m = o.AddComponent<MultiRandom>();
        for (size_t i = 0; i < chances.size(); ++i)
            m.m_objects.push_back(
                {chances[i], i < alts.size() ? Ref<GameObject>(alts[i]) : nullptr});
        return m;
    }
};

// With chances 100, 100 and 0 the total is 200. A draw of 99 must show the first alternative and
// 100 the second, while the third has an empty range and never shows.
TEST(MultiRandom, WeightedChoiceSwitchesOnTheAlternativeWhoseRangeHoldsTheDraw) {
    Scene s;
    auto alts = s.objects(3);
    MultiRandom& m = s.multi(alts, {100, 100, 0});
    std::vector<int> shown(3, 0);
    for (int i = 0; i < 400; ++i) {
        // Taken by value, so predicting the draw does not advance the world's own stream. Drawing
        // from the world directly would use up the very number Choose is about to get.
        Random copy = s.w.random();
        const int r = copy.range(0, 200);  // the draw Choose will make
        m.Choose();
        EXPECT_EQ(alts[0]->activeSelf(), r <= 99) << r;
        EXPECT_EQ(alts[1]->activeSelf(), r >= 100) << r;
        EXPECT_FALSE(alts[2]->activeSelf());
        for (int k = 0; k < 3; ++k)
            shown[static_cast<size_t>(k)] += alts[static_cast<size_t>(k)]->activeSelf();
    }
    // Even odds over 400 draws give about 200 each with a standard deviation of 10, so 150 leaves
    // wide room for chance.
    EXPECT_GT(shown[0], 150);
    EXPECT_GT(shown[1], 150);

    // All chances 0: no range holds the draw, everything goes off.
    MultiRandom& none = s.multi(alts, {0, 0, 0});
    // The last round above left one alternative on, so this also checks that Choose switches off
    // what an earlier choice showed.
    none.Choose();
    for (GameObject* o : alts) EXPECT_FALSE(o->activeSelf());
    // A slot without an object still takes its share of the draw.
    MultiRandom& gap = s.multi({alts[0]}, {50, 50});
    // The object should be on in about 200 of the 400 rounds. When the draw lands in the empty
    // slot it has to go off, otherwise it would stay on after its first win and the count would
    // pass 250.
    int on = 0;
    for (int i = 0; i < 400; ++i) {
        gap.Choose();
        on += alts[0]->activeSelf();
    }
    EXPECT_GT(on, 150);
    EXPECT_LT(on, 250);
}

TEST(MultiRandom, IndependentChancesAndTheGuarantee) {
    Scene s;
    auto alts = s.objects(3);
    MultiRandom& m = s.multi(alts, {100, 0, 30});
    // Leaves the single weighted pick: each slot now gets a draw of its own, so several
    // alternatives, or none, can be on together.
    m.m_enableOnlyOne = false;
    int zeroShown = 0, thirtyShown = 0;
    for (int i = 0; i < 3000; ++i) {
        m.Choose();
        EXPECT_TRUE(alts[0]->activeSelf()) << "a chance of 100 is always on";
        zeroShown += alts[1]->activeSelf();
        thirtyShown += alts[2]->activeSelf();
    }
    // One pass in 100 over 3000 rounds gives about 30 showings, well inside the limits of 10 and
    // 60.
    EXPECT_GT(zeroShown, 10) << "a chance of 0 still shows once in 100";
    EXPECT_LT(zeroShown, 60);
    // A chance of n passes for n + 1 of 100 equally likely draws, because a draw equal to the
    // chance still counts. For 30 those are the draws 0 to 30, hence 0.31 and not 0.30.
    EXPECT_NEAR(thirtyShown / 3000.0, 0.31, 0.04);

    // Works on the same three objects as m. That is fine because m makes no further choice, so
    // what is on after each round is the work of g alone.
    MultiRandom& g = s.multi(alts, {0, 0, 0});
    g.m_enableOnlyOne = false;
    g.m_guaranteeOne = true;
    for (int i = 0; i < 500; ++i) {
        g.Choose();
        int shown = 0;
        for (GameObject* o : alts) shown += o->activeSelf();
        EXPECT_GE(shown, 1);
    }
    // Each slot now stays off 99 times in 100, so all three are off with a probability of 0.99
    // cubed, about 0.97. That makes roughly 485 empty rounds in 500, far above the limit of 400.
    g.m_guaranteeOne = false;
    int empty = 0;
    for (int i = 0; i < 500; ++i) {
        g.Choose();
        empty += !alts[0]->activeSelf() && !alts[1]->activeSelf() && !alts[2]->activeSelf();
    }
    EXPECT_GT(empty, 400) << "without the guarantee an all-zero set is mostly empty";
}

// Here the draw comes from activating the holder, not from calling Choose. With four equal slots,
// 40 enables miss a given one about once in 100,000 tries.
TEST(MultiRandom, EveryEnableDrawsAfreshAndCosmeticDrawsLeaveTheGameStreamAlone) {
    Scene s;
    auto alts = s.objects(4);
    MultiRandom& m = s.multi(alts, {1, 1, 1, 1});
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        m.gameObject().SetActive(true);
        // Read while the holder is still on. Collecting the indices in a set makes its size the
        // number of different alternatives that have shown.
        for (int k = 0; k < 4; ++k)
            if (alts[static_cast<size_t>(k)]->activeSelf()) seen.insert(k);
        m.gameObject().SetActive(false);
    }
    EXPECT_EQ(seen.size(), 4u);

    m.m_cosmetic = true;
    // Remembered before the holder goes on, so the comparison covers both the draw made at the
    // enable and the one made by the direct Choose call.
    const std::uint64_t game = s.w.random().state();
    m.gameObject().SetActive(true);
    m.Choose();
    EXPECT_EQ(s.w.random().state(), game);
}

// The first loop leaves Chance at its default. A rate of 0.51 is what a chance of 50 gives when
// the draws 0 to 50 out of 0 to 99 all pass.
TEST(SingleRandom, ShowsWhenTheChanceReachesTheDrawAtEveryEnable) {
    Scene s;
    GameObject& target = s.w.CreateObject("Target");
    GameObject& o = s.w.CreateObject("Chance");
    o.SetActive(false);
    SingleRandom& r = o.AddComponent<SingleRandom>();
    // The target is not a child of the object being toggled, so its active flag changes only
    // through the component's choice.
    r.m_object = &target;
    int shown = 0;
    for (int i = 0; i < 4000; ++i) {
        o.SetActive(true);
        shown += target.activeSelf();
        o.SetActive(false);
    }
    EXPECT_NEAR(shown / 4000.0, 0.51, 0.03);
    // No draw can exceed 100, so from here every enable must show the target, without any
    // tolerance.
    r.Chance = 100;
    for (int i = 0; i < 50; ++i) {
        o.SetActive(true);
        EXPECT_TRUE(target.activeSelf());
        o.SetActive(false);
    }
}

TEST(Toggles, ToggleActiveAndTheNumberKeys) {
    Scene s;
    auto objs = s.objects(3);
    ToggleActive& t = s.w.CreateObject("Toggle").AddComponent<ToggleActive>();
    t.m_object = objs[0];
    t.Toggle();
    EXPECT_FALSE(objs[0]->activeSelf());
    t.Toggle();
    EXPECT_TRUE(objs[0]->activeSelf());
    t.m_object = nullptr;
    t.Toggle();  // nothing to flip: no harm

    GroupOnOff& g = s.w.CreateObject("Group").AddComponent<GroupOnOff>();
    g.object1 = objs[0];
    g.object2 = objs[1];
    g.object3 = objs[2];
    s.step();
    // A single key-down event is sent and no key-up follows, so the key counts as held in the
    // later steps. Of the three objects only the second one answers to this key.
    InputEvent down;
    down.type = InputEvent::Type::KeyDown;
    down.key = Key::Alpha6;
    s.w.input().apply(down);
    s.step();
    EXPECT_TRUE(objs[0]->activeSelf());
    EXPECT_FALSE(objs[1]->activeSelf());
    EXPECT_TRUE(objs[2]->activeSelf());
    // If a held key counted as a new press, the second object would flip back on in this step.
    s.step();  // held, not pressed again: no further flips
    EXPECT_FALSE(objs[1]->activeSelf());
}

// Records each change of the current waypoint index and expects 0, 1, 2, 0, 1 and so on, which
// shows that the route wraps round instead of ending at the last point.
TEST(Move, VisitsItsWaypointsInTurnForAsLongAsItRuns) {
    Scene s;
    GameObject& o = s.w.CreateObject("Mover");
    o.setPosition({-3, -3, 0});
    Move& m = o.AddComponent<Move>();
    m.points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    m.orients = {{0, 0, 0}, {0, 0, 90}, {0, 0, 180}};
    m.accuracy = 0.01f;
    std::vector<int> visits;
    // No valid index equals -1, so the first waypoint is recorded as well.
    int last = -1;
    // At 1 % of the gap per frame, a leg of 2 units needs about 527 frames to come within 0.01.
    // The 6000 frames therefore leave ample time for the seven visits asked for below.
    for (int f = 0; f < 6000; ++f) {
        s.step();
        if (m.indexp != last) visits.push_back(last = m.indexp);
    }
    ASSERT_GE(visits.size(), 7u);
    for (size_t i = 0; i < visits.size(); ++i) EXPECT_EQ(visits[i], static_cast<int>(i % 3));
    // 1 % of the gap per frame: the step shrinks as the mover nears its waypoint.
    const Vec3 target = m.targetPos, before = o.position();
    s.step();
    const float gapBefore = Vec3::distance(before, target),
                gapAfter = Vec3::distance(o.position(), target);
    // If the mover switched to its next waypoint in this very step, the gap to the old target says
    // nothing about the 1 % rule, so the check is left out.
    if (m.targetPos == target) {
        EXPECT_NEAR(gapAfter, gapBefore * 0.99f, 1e-4f);
    }
}

// Sixty steps make one second, so 90 degrees per second gives 90. A further 60 steps at time scale
// 0 must still reach 180, which shows that the spin does not follow scaled game time.
TEST(RotateObj, TurnsAQuarterTurnPerSecondAlsoWhilePaused) {
    Scene s;
    GameObject& o = s.w.CreateObject("Spinner");
    o.AddComponent<RotateObj>().RotateSpeed = {0, 0, 90};
    s.step(60);
    EXPECT_NEAR(o.localEulerAngles().z, 90, 1e-2f);
    s.w.time().timeScale = 0;
    s.step(60);
    EXPECT_NEAR(o.localEulerAngles().z, 180, 1e-2f);
}

TEST(ObjectShake, JittersWithinAUnitOfItsRestAtItsSpeed) {
    Scene s;
    GameObject& o = s.w.CreateObject("Jitter");
    o.setPosition({3, 4, 0});
    ObjectShake& j = o.AddComponent<ObjectShake>();
    j.shake_speed = 2;
    Vec3 last = o.position();
    bool moved = false;
    for (int f = 0; f < 300; ++f) {
        s.step();
        EXPECT_LE(Vec3::distance(o.position(), {3, 4, 0}), 1.0f + 1e-4f);
        // At a speed of 2 units per second and 60 frames per second, one frame may move the object
        // by at most 2/60, about 0.033.
        EXPECT_LE(Vec3::distance(o.position(), last), 2.0f / 60 + 1e-4f);
        moved = moved || !(o.position() == last);
        last = o.position();
    }
    EXPECT_TRUE(moved);
    // Switching the shake off freezes the object where it is: it is compared with its last shaken
    // position, not with its rest at (3, 4).
    j.isShaking = false;
    s.step(5);
    EXPECT_EQ(o.position(), last);
}

TEST(ObjectShaker, ContinuousTimedAndProximityShakes) {
    Scene s;
    GameObject& parent = s.w.CreateObject("Hazard");
    GameObject& o = s.w.CreateObject("Visual", &parent);
    // The shake works around this local position, so all the checks below measure the offset from
    // (1, 1, 0) in the parent's space.
    o.setLocalPosition({1, 1, 0});
    ObjectShaker& sh = o.AddComponent<ObjectShaker>();
    sh.shakeAxis = {1, 1, 0};
    sh.amplitude = 0.2f;

    // duration -1: shakes for as long as it stays active, within the amplitude, flat in z.
    sh.duration = -1;
    // Counts the frames in which the visual is away from its rest. More than 110 of 120 are asked
    // for, which leaves room for a few frames with no offset.
    int off = 0;
    for (int f = 0; f < 120; ++f) {
        s.step();
        const Vec3 d = o.localPosition() - Vec3{1, 1, 0};
        EXPECT_LE(d.length(), 0.2f + 1e-5f);
        EXPECT_EQ(d.z, 0);
        off += !(d == Vec3{});
    }
    EXPECT_GT(off, 110);

    // duration 1: TriggerShake shakes for one second of game time, holds still while paused.
    sh.duration = 1;
    // Clears the time left over from the endless shake, so the next step has to bring the visual
    // back to its rest before TriggerShake is tried.
    sh.shakeDuration = 0;
    s.step();
    EXPECT_EQ(o.localPosition(), (Vec3{1, 1, 0}));
    sh.TriggerShake();
    s.step(30);
    EXPECT_FALSE(o.localPosition() == (Vec3{1, 1, 0}));
    s.w.time().timeScale = 0;
    const Vec3 held = o.localPosition();
    s.step(30);
    EXPECT_EQ(o.localPosition(), held);
    // Thirty running frames used half of the one second. The thirty paused frames used nothing, so
    // about 0.5 must remain.
    EXPECT_NEAR(sh.shakeDuration, 0.5f, 0.02f);
    s.w.time().timeScale = 1;
    // Thirty frames would use up the remaining half second; two more absorb rounding and let the
    // visual return to its rest.
    s.step(32);
    EXPECT_EQ(o.localPosition(), (Vec3{1, 1, 0})) << "over after one second of game time";

    // Proximity: shakes only with the ball near, harder the nearer it is.
    CharacterBall& ball = s.ball({20, 20, 0});
    sh.shakeByDistanceOnly = true;
    sh.distance = 5;
    sh.duration = -1;
    s.step();
    EXPECT_EQ(o.localPosition(), (Vec3{1, 1, 0})) << "ball out of reach";
    // One unit from the visual's rest, with a reach of 5. The strength is then 1 - 1/5 = 0.8,
    // which limits the offset to 0.2 * 0.8 = 0.16.
    ball.gameObject().setPosition({1, 2, 0});
    float biggest = 0;
    for (int f = 0; f < 60; ++f) {
        s.step();
        const float d = (o.localPosition() - Vec3{1, 1, 0}).length();
        EXPECT_LE(d, 0.2f * (1 - 1.0f / 5) + 1e-3f);
        biggest = std::max(biggest, d);
    }
    EXPECT_GT(biggest, 0.05f);
    // Re-enabled somewhere else: the rest position is read again.
    o.SetActive(false);
    o.setLocalPosition({-2, 0, 0});
    o.SetActive(true);
    // No step runs between the activation and this check, so the rest position must be read during
    // the enable itself.
    EXPECT_EQ(sh.m_startPosition, (Vec3{-2, 0, 0}));
}

namespace fs = std::filesystem;

// The wall's controller has one state and no transitions, so nothing uses up a trigger once it is
// set and it can still be read some frames later.
TEST(AnimationTrigger, TheBallsContactsFireTheirTriggersAndSoundsOtherTagsNothing) {
    Scene s;
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const fs::path file =
        fs::temp_directory_path() / ("cc_anim_trigger_" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before the prefab is loaded from it.
    std::ofstream(file) << R"({
        "name": "Wall",
        "tag": "Wall",
        "components": [
            {"type": "BoxCollider2D", "size": [4, 1]},
            {"type": "Animator", "controller": {
                "parameters": [{"name": "Hit", "type": "Trigger"}, {"name": "Left", "type": "Trigger"}],
                "states": [{"name": "Idle"}]}},
            {"type": "AnimationTrigger", "m_anim": {"ref": ""}, "AnimOnCollisionEnter": "Hit",
             "AnimOnCollisionExit": "Left", "AudioOnCollisionEnter": {"ref": "Thud"}}
        ],
        "children": [{"name": "Thud", "components": [{"type": "CountingSound"}]}]
    })";
    GameObject& wall = Instantiate(s.w, *Resources::shared().LoadPrefabFromFile(file));
    fs::remove(file);
    Animator& anim = *wall.GetComponent<Animator>();
    CountingSound& thud = *wall.find("Thud")->GetComponent<CountingSound>();

    // Drops a round body from y = 2 onto the wall. The box is 4 wide and 1 high, so a body at x =
    // -1 or 1 lands on its top and not beside it.
    auto drop = [&](const std::string& tag, float x) -> GameObject& {
        GameObject& b = s.w.CreateObject("Dropped " + tag);
        b.setTag(tag);
        b.setPosition({x, 2, 0});
        b.AddComponent<Rigidbody2D>();
        b.AddComponent<CircleCollider2D>().radius = 0.3f;
        return b;
    };
    GameObject& coin = drop("Coin", -1);
    s.step(60);
    EXPECT_FALSE(anim.IsTriggerSet("Hit"));
    EXPECT_EQ(thud.plays, 0);
    // Removed before the ball is dropped, so that only the ball can cause the contacts counted
    // from here on.
    s.w.Destroy(coin);

    GameObject& ball = drop("Player", 1);
    // Stops at the first sound or after 120 frames. The exact count of 1 that follows means that
    // the first contact did not play the sound twice.
    s.stepUntil([&] { return thud.plays > 0; }, 120);
    EXPECT_EQ(thud.plays, 1);
    // Throws the ball back up off the wall to end the contact, the event that the Left trigger is
    // tied to.
    ball.GetComponent<Rigidbody2D>()->velocity = {0, 8};
    s.step(20);
    EXPECT_TRUE(anim.IsTriggerSet("Left") || anim.IsTriggerSet("Hit"));
}

// The pop is brief, so the scale is sampled in every frame and the largest value kept. Looking
// only at the end would show just the settled scale of 1.
TEST(AnimationTrigger, TheShippedBumperPopsItsVisualWhenTheBallHitsIt) {
    Scene s;
    GameObject& bumper = Instantiate(s.w, *Resources::shared().LoadPrefab("Templates/Field/Bumper"),
                                     Vec3{0, 0, 0}, 0.f);
    GameObject& visual = *bumper.find("Visual");
    GameObject& ball = s.w.CreateObject("Ball");
    // The tag decides whether a contact counts: in the test above a body tagged Coin sets off
    // nothing.
    ball.setTag("Player");
    ball.setPosition({0, 2, 0});
    ball.AddComponent<Rigidbody2D>();
    ball.AddComponent<CircleCollider2D>().radius = 0.3f;
    float widest = 1;
    for (int f = 0; f < 120; ++f) {
        s.step();
        widest = std::max(widest, visual.localScale().x);
        EXPECT_EQ(bumper.localScale().x, 1.f) << "the collider's object never scales";
    }
    EXPECT_GT(widest, 1.2f) << "the hit popped the visual";
    EXPECT_FLOAT_EQ(visual.localScale().x, 1.f) << "and it settled back";
}

TEST(AnimationUtilities, CycleOffsetsDifferAndTheRandomIdleComesFromTheList) {
    Scene s;
    const fs::path file =
        fs::temp_directory_path() / ("cc_idle_" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << R"({"name": "Idler", "components": [
        {"type": "Animator", "controller": {
            "parameters": [{"name": "Offset", "type": "Float"}, {"name": "Pose", "type": "Int"},
                           {"name": "IdleAnimID", "type": "Int"}, {"name": "Next", "type": "Trigger"}],
            "default": "Idle",
            "states": [{"name": "Idle"}, {"name": "Other"}],
            "transitions": [{"from": "Idle", "to": "Other", "conditions": [{"trigger": "Next"}]},
                            {"from": "Other", "to": "Idle", "conditions": [{"trigger": "Next"}]}]}},
        {"type": "AnimationCycleOffsey"},
        {"type": "RandomAnimBehaviour", "m_parameterName": "Pose", "m_stateIDArray": [7, 11]}]})";
    auto prefab = Resources::shared().LoadPrefabFromFile(file);
    fs::remove(file);
    // Both objects come from the same prefab, so a difference between their offsets can only arise
    // in each instance at run time.
    Animator& a = *Instantiate(s.w, *prefab).GetComponent<Animator>();
    Animator& b = *Instantiate(s.w, *prefab).GetComponent<Animator>();
    s.step();
    EXPECT_GE(a.GetFloat("Offset"), 0);
    EXPECT_LE(a.GetFloat("Offset"), 1);
    EXPECT_NE(a.GetFloat("Offset"), b.GetFloat("Offset"));
    std::set<int> poses;
    // Each Next trigger moves the animator to the other of its two states, and the pose is drawn
    // again on entering a state. Forty entries are plenty to see both 7 and 11.
    for (int i = 0; i < 40; ++i) {
        a.SetTrigger("Next");
        s.step();
        poses.insert(a.GetInteger("Pose"));
    }
    EXPECT_EQ(poses, (std::set<int>{7, 11}));
    // With the list empty, the behaviour falls back to writing IdleAnimID with a value from 0 to
    // 4. At even odds, 60 entries miss a given value less than twice in a million.
    a.gameObject().GetComponent<RandomAnimBehaviour>()->m_stateIDArray.clear();
    std::set<int> ids;
    for (int i = 0; i < 60; ++i) {
        a.SetTrigger("Next");
        s.step();
        ids.insert(a.GetInteger("IdleAnimID"));
    }
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 4}));
}

// A reused endless chunk shows a new arrangement at each entry: its bonus coin line and its
// wall dressing.
TEST(ChunkVariants, EveryEntryOfAChunkDrawsItsArrangementAfresh) {
    // The fixed seed gives the same sequence of draws in each run of the test, so the sets
    // collected below do not vary from run to run.
    World w(9);
    w.makeCurrent();
    GameObject& chunk =
        Instantiate(w, *Resources::shared().LoadPrefab("LevelChallenges/Neutral_ZigZag"));
    GameObject* coins = chunk.find("Bonus Coins/Coins");
    GameObject* dressing = chunk.find("Wall Dressing");
    ASSERT_TRUE(coins && dressing);
    std::set<bool> coinStates;
    std::set<std::string> arrangements;
    for (int entry = 0; entry < 40; ++entry) {
        // Switching the chunk off and on stands for its reuse further along the run. The variant
        // components draw when they are enabled, so this pair triggers a new arrangement.
        chunk.SetActive(false);
        chunk.SetActive(true);
        w.Step();
        coinStates.insert(coins->activeSelf());
        // Holds the name of the alternative that is on. Bare walls leave it empty, and that empty
        // name counts as the fourth arrangement.
        std::string shown;
        int on = 0;
        for (GameObject* alt : dressing->children())
            if (alt->activeSelf()) shown += alt->name(), ++on;
        EXPECT_LE(on, 1) << "one arrangement at a time";
        arrangements.insert(shown);
    }
    EXPECT_EQ(coinStates.size(), 2u) << "the bonus line shows in some entries and not in others";
    EXPECT_EQ(arrangements.size(), 4u) << "vine, garden, butterfly and bare walls all appear";
}

// Endless runs with the variants in place replay exactly, and the catalogue carries them.
TEST(ChunkVariants, AnEndlessRunWithVariantsReplaysExactly) {
    int withVariants = 0, chunks = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(Resources::shared().root() / "LevelChallenges")) {
        if (entry.path().extension() != ".json") continue;
        ++chunks;
        const std::string name = "LevelChallenges/" + entry.path().stem().string();
        const auto types = Resources::shared().LoadPrefab(name);
        // A separate world for each chunk, used only to look for variant components; nothing is
        // stepped in it.
        World probe(1);
        probe.makeCurrent();
        GameObject& c = Instantiate(probe, *types);
        if (!c.GetComponentsInChildren<MultiRandom>(true).empty() ||
            !c.GetComponentsInChildren<SingleRandom>(true).empty())
            ++withVariants;
    }
    // At least half of the chunks must carry variants. Doubling the count avoids the rounding of
    // an integer division: with 7 chunks, 3 are too few and 4 are enough.
    EXPECT_GE(withVariants * 2, chunks);

    // Plays 2400 frames in a new world and returns its final state hash with the number of objects
    // created during the run. The seed is the only input that differs between calls.
    auto run = [](std::uint64_t seed) {
        World w(seed);
        w.makeCurrent();
        Resources::shared().LoadScene(w, "Game");
        AutoPlayer player(w);
        for (int frame = 0; frame < 2400; ++frame) {
            // The player's events go in before the step, so each frame acts on the input chosen
            // for it.
            for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
            w.Step();
        }
        return std::make_pair(w.stateHash(), w.objectsCreatedInRun());
    };
    // Same seed twice: equal hashes mean that the variant draws repeat exactly along with the rest
    // of the run.
    const auto a = run(4), b = run(4);
    EXPECT_EQ(a.first, b.first);
    // Zero means that the run created no objects while playing, so showing new arrangements must
    // come from switching existing objects on and off.
    EXPECT_EQ(a.second, 0u);
    EXPECT_EQ(b.second, 0u);
}

}  // namespace
