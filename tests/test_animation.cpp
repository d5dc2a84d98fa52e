// Animation: clips driving transforms, active flags and component fields,
// controller states and transitions, events, name hashes, update modes and
// the strict checking of clip and controller files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "platform/anim/AnimationAssets.h"
#include "platform/anim/Animator.h"

using namespace cc;
using nlohmann::json;

namespace {

// A component with fields that clips may drive.
class AnimTestTint : public Component {
  public:
    // The starting values matter to the tests: white with full alpha and zeroes elsewhere, so a
    // value changed by a clip stands out from one left alone.
    Color color{1, 1, 1, 1};
    float amount = 0;
    int steps = 0;
    Vec3 offset{};
    std::string label;
    // The names given here are the ones a clip channel writes in "field", with an element suffix
    // such as "color.a" or "offset.z" for compound values. The string `label` is listed on
    // purpose: it is a registered field that has no animated setter, which the refusal cases rely
    // on.
    static void Fields(FieldList<AnimTestTint>& f) {
        f.add("color", &AnimTestTint::color)
            .add("amount", &AnimTestTint::amount)
            .add("steps", &AnimTestTint::steps)
            .add("offset", &AnimTestTint::offset)
            .add("label", &AnimTestTint::label);
    }
};
// Clips and templates name the component by this string, and the tests look it up in
// `TypeRegistry` the same way, so renaming the class means changing the JSON texts too.
CC_COMPONENT(AnimTestTint)

// Records the animation events and state entries it receives.
class AnimTestListener : public Component,
                         public AnimationEventReceiver,
                         public AnimatorStateListener {
  public:
    // The three lists only ever grow. A test that runs in several phases therefore compares
    // against the whole history since the listener was added.
    std::vector<std::string> events;
    std::vector<int> eventFrames;
    std::vector<std::int32_t> entered;
    // Optional hooks that let a test react from inside a callback, for instance by switching the
    // object off in the middle of a frame. An empty function is skipped.
    std::function<void(const AnimationEvent&)> onEvent;
    std::function<void(Animator&, const AnimatorStateInfo&)> onEnter;

    // Flattens an event to "function:string:int:float", leaving out parameters that are empty or
    // zero. An event "Half" with string "s" and int 3 becomes "Half:s:3". A float goes through
    // `std::to_string`, which prints six decimals, so 0.5 becomes "0.500000".
    void OnAnimationEvent(const AnimationEvent& e) override {
        std::string s = e.function;
        if (!e.stringParameter.empty()) s += ":" + e.stringParameter;
        if (e.intParameter) s += ":" + std::to_string(e.intParameter);
        if (e.floatParameter != 0) s += ":" + std::to_string(e.floatParameter);
        events.push_back(s);
        eventFrames.push_back(world().time().frameCount);
        // The hook runs after the event is recorded, so an event whose hook deactivates the object
        // still appears in the list.
        if (onEvent) onEvent(e);
    }
    void OnAnimatorStateEnter(Animator& a, const AnimatorStateInfo& info) override {
        // Recorded before the hook runs, so the entry order stays right even if the hook changes
        // the animator's parameters.
        entered.push_back(info.shortNameHash);
        if (onEnter) onEnter(a, info);
    }
};

// Goes through the same strict parser as controller files. A rule broken in the controller
// surfaces as a `DataError`, while text that is not JSON at all already fails in `json::parse`
// with that library's own exception.
std::shared_ptr<const AnimatorController> controllerFrom(const std::string& text) {
    PlainLoadContext ctx;
    return AnimatorController::parse(json::parse(text), ctx);
}

// One state playing one inline clip.
std::shared_ptr<const AnimatorController> singleClip(const std::string& clip) {
    // The text is pasted in as it stands, so `clip` must be one complete JSON value. The state is
    // the only one and therefore the default, and with no transitions the animator stays in it.
    return controllerFrom(R"({"states": [{"name": "Play", "clip": )" + clip + "}]}");
}

class AnimFixture : public ::testing::Test {
  protected:
    // `world` must stay declared before `obj`: members are initialised in declaration order, and
    // `obj` is a reference to something `world` creates.
    World world;
    GameObject& obj = world.CreateObject("Actor");

    // Puts a new Animator on `obj` at each call, so a test calls it once and keeps the reference.
    Animator& animate(std::shared_ptr<const AnimatorController> c) {
        auto& a = obj.AddComponent<Animator>();
        a.setController(std::move(c));
        return a;
    }
    // The frame arithmetic in these tests rests on a step being 1/60 s: 30 steps are half a
    // second.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
    // Returns the hash of the bare state name, to be compared with `StringToHash("Idle")` and not
    // with the hash of the layer-qualified name.
    std::int32_t state(const Animator& a) const { return a.GetCurrentStateInfo().shortNameHash; }
};

// Shared by several tests, whose frame counts depend on these lengths. Shoot leaves by itself
// after one pass, 0.5 s or 30 frames. Reload has no way out, and is reached from any state only
// when the trigger and the bool hold together. Idle comes first and is the default.
const char* kIdleShoot = R"({
    "states": [
        {"name": "Idle", "clip": {"length": 1, "wrap": "Loop"}},
        {"name": "Shoot", "clip": {"length": 0.5}},
        {"name": "Reload", "clip": {"length": 0.5}}
    ],
    "transitions": [
        {"from": "Idle", "to": "Shoot", "conditions": [{"trigger": "Shoot"}]},
        {"from": "Shoot", "to": "Idle", "exitTime": 1},
        {"from": "any", "to": "Reload", "conditions": [{"trigger": "Reload"}, {"bool": "Armed"}]}
    ]
})";

}  // namespace

// ---------------------------------------------------------------- clips

TEST_F(AnimFixture, ClipMovesAndScalesAlongItsCurves) {
    // The odd starting position gives each axis its own value, so a channel that wrote to the
    // wrong axis, or reset the others to zero, would be caught.
    GameObject& visual = world.CreateObject("Visual", &obj);
    visual.setLocalPosition({5, 6, 7});
    // Channels without a path act on the Animator's own object, the others on a descendant found
    // by name. "Missing/Child" matches nothing, and the other channels must still play.
    animate(singleClip(R"({"length": 1, "channels": [
        {"property": "position.x", "curve": [[0, 0], [1, 2]]},
        {"property": "scale.y", "curve": [[0, 1], [1, 3]]},
        {"path": "Visual", "property": "rotation.z", "curve": [[0, 0], [1, 90]]},
        {"path": "Visual", "property": "position.y", "curve": [[0, 10], [1, 20]]},
        {"path": "Missing/Child", "property": "position.x", "curve": [[0, 1]]}
    ]})"));

    steps(30);  // t = 0.5 s
    // Half way along each curve: x goes 0 to 2 and gives 1, scale goes 1 to 3 and gives 2,
    // rotation 0 to 90 gives 45, and the child's y goes 10 to 20 and gives 15.
    EXPECT_NEAR(obj.localPosition().x, 1.0f, 1e-4);
    EXPECT_NEAR(obj.localScale().y, 2.0f, 1e-4);
    EXPECT_FLOAT_EQ(obj.localScale().x, 1.0f);  // not animated: untouched
    EXPECT_NEAR(visual.localRotation(), 45.0f, 1e-3);
    EXPECT_NEAR(visual.localPosition().y, 15.0f, 1e-3);
    EXPECT_FLOAT_EQ(visual.localPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(visual.localPosition().z, 7.0f);

    steps(60);  // past the end of a once clip: held at the last keys
    EXPECT_NEAR(obj.localPosition().x, 2.0f, 1e-5);
    EXPECT_NEAR(visual.localRotation(), 90.0f, 1e-4);
    // The values are clamped at the end but the normalized time is not: 90 steps are 1.5 s of a 1
    // s clip, so it stands near 1.5.
    EXPECT_GT(obj.GetComponent<Animator>()->GetCurrentStateInfo().normalizedTime, 1.4f);
}

TEST_F(AnimFixture, LoopingClipWrapsTheChannels) {
    animate(singleClip(R"({"length": 0.5, "wrap": "Loop", "channels": [
        {"property": "position.x", "curve": [[0, 0], [0.5, 1]]}]})"));
    steps(45);  // 0.75 s = half way through the second pass
    // 0.75 s divided by the 0.5 s length is 1.5 passes. The fraction 0.5 picks the curve point,
    // while the reported normalized time keeps the whole passes as well.
    EXPECT_NEAR(obj.localPosition().x, 0.5f, 1e-3);
    EXPECT_NEAR(obj.GetComponent<Animator>()->GetCurrentStateInfo().normalizedTime, 1.5f, 1e-4);
}

TEST_F(AnimFixture, ActiveChannelSwitchesAChildOffAndOn) {
    // The animated object is a grandchild, so switching it off leaves the Animator on `obj`
    // running and able to switch it on again.
    GameObject& mouth = world.CreateObject("Mouth", &world.CreateObject("Visual", &obj));
    auto& probe = mouth.AddComponent<AnimTestTint>();
    // Steps, not ramps: off from 0.25 s, back on from 0.5 s.
    animate(singleClip(R"({"length": 1, "channels": [
        {"path": "Visual/Mouth", "property": "active",
         "curve": [[0, 1], [0.25, 0], [0.5, 1]]}]})"));

    struct Case {
        int frame;
        bool on;
    };
    // Counts the frames already run. Each case advances only by the difference, so the cases must
    // stay in rising frame order.
    int at = 0;
    // The pairs sit on both sides of each key: frame 14 is 0.233 s and still on, frame 15 is 0.25
    // s and off, frame 30 is 0.5 s and on again. A ramp between the keys would switch at other
    // frames.
    for (Case c : {Case{1, true}, {14, true}, {15, false}, {29, false}, {30, true}, {50, true}}) {
        steps(c.frame - at);
        at = c.frame;
        EXPECT_EQ(mouth.activeSelf(), c.on) << "frame " << c.frame;
        // The component's effective state has to follow its object, not just the object's own
        // flag.
        EXPECT_EQ(probe.isActiveAndEnabled(), c.on) << "frame " << c.frame;
    }
}

TEST_F(AnimFixture, FieldChannelsDriveAComponentsColourAndNumbers) {
    GameObject& sprite = world.CreateObject("Sprite", &obj);
    auto& tint = sprite.AddComponent<AnimTestTint>();
    // Set before the clip runs, so the green and blue checks below can tell "left alone" from
    // "reset to the default of 1".
    tint.color = {0.2f, 0.3f, 0.4f, 1};
    animate(singleClip(R"({"length": 1, "channels": [
        {"path": "Sprite", "component": "AnimTestTint",
         "field": "color.a", "curve": [[0, 1], [1, 0]]},
        {"path": "Sprite", "component": "AnimTestTint",
         "field": "color.r", "curve": [[0, 0], [1, 1]]},
        {"path": "Sprite", "component": "AnimTestTint",
         "field": "amount", "curve": [[0, 0], [1, 10]]},
        {"path": "Sprite", "component": "AnimTestTint",
         "field": "steps", "curve": [[0, 0], [1, 4]]},
        {"path": "Sprite", "component": "AnimTestTint",
         "field": "offset.z", "curve": [[0, -1], [1, 1]]}
    ]})"));

    steps(45);  // 0.75 s
    // At three quarters of the clip: alpha is 1 - 0.75, red is 0.75, `amount` is 10 * 0.75,
    // `steps` is 4 * 0.75 and `offset.z` is -1 + 2 * 0.75.
    EXPECT_NEAR(tint.color.a, 0.25f, 1e-4);
    EXPECT_NEAR(tint.color.r, 0.75f, 1e-4);
    EXPECT_FLOAT_EQ(tint.color.g, 0.3f);  // channels not in the clip keep their values
    EXPECT_FLOAT_EQ(tint.color.b, 0.4f);
    EXPECT_NEAR(tint.amount, 7.5f, 1e-3);
    EXPECT_EQ(tint.steps, 3);  // whole numbers round
    EXPECT_NEAR(tint.offset.z, 0.5f, 1e-4);
}

namespace {
// One field of every type a clip may drive.
class AnimTestGauge : public Component {
  public:
    float level = 0;
    double total = 0;
    int count = 0;
    bool lit = false;
    Vec2 size{};
    Vec3 at{};
    Color tint{};
    // Each field listed here needs a matching row in the `fields` table of the test below, or its
    // setter goes unchecked.
    static void Fields(FieldList<AnimTestGauge>& f) {
        f.add("level", &AnimTestGauge::level)
            .add("total", &AnimTestGauge::total)
            .add("count", &AnimTestGauge::count)
            .add("lit", &AnimTestGauge::lit)
            .add("size", &AnimTestGauge::size)
            .add("at", &AnimTestGauge::at)
            .add("tint", &AnimTestGauge::tint);
    }
};
CC_COMPONENT(AnimTestGauge)
}  // namespace

// The typed setters a clip writes through set what reading the number as data would.
TEST(AnimFields, AnimatedValuesLandAsTheyWouldFromData) {
    World world;
    GameObject& o = world.CreateObject("o");
    auto& typed = o.AddComponent<AnimTestGauge>();
    auto& viaData = o.AddComponent<AnimTestGauge>();
    const TypeInfo* type = TypeRegistry::instance().find("AnimTestGauge");
    ASSERT_NE(type, nullptr);
    // The numbers are the element indices to drive: -1 stands for a field without elements, 0 to 3
    // for the parts of a vector or colour.
    const std::vector<std::pair<std::string, std::vector<int>>> fields = {
        {"level", {-1}},  {"total", {-1}},   {"count", {-1}},       {"lit", {-1}},
        {"size", {0, 1}}, {"at", {0, 1, 2}}, {"tint", {0, 1, 2, 3}}};
    // 0.49 and 0.5 sit on either side of the threshold for a bool, 2.5 and -2.5 are rounding ties,
    // and 3.4e9 lies beyond what a 32-bit int can hold.
    for (float v : {0.0f, -0.0f, 0.49f, 0.5f, 2.5f, -2.5f, 1e-7f, 123456.79f, 3.4e9f}) {
        for (const auto& [name, elements] : fields) {
            const FieldInfo* f = type->field(name);
            ASSERT_NE(f, nullptr);
            // Checked before the call, because a field that cannot be animated has an empty
            // `animate`.
            ASSERT_TRUE(f->animate) << name;
            for (int e : elements) {
                // Data refuses an int beyond the int range, so there is nothing to compare.
                if (e < 0 && f->write(viaData).is_number_integer() && std::fabs(v) > 2.1e9f)
                    continue;
                f->animate(typed, e, v);
                // Starts from the field's present data, so replacing one element keeps the others
                // and the JSON keeps its type, which the branches below use to choose the
                // conversion.
                json value = f->write(viaData);
                // The expected conversion by kind: an element takes the number as it is, a bool is
                // true from 0.5 up, and an int is rounded with ties away from zero, so 2.5 gives 3
                // and -2.5 gives -3.
                if (e >= 0)
                    value[static_cast<size_t>(e)] = v;
                else if (value.is_boolean())
                    value = v >= 0.5f;
                else if (value.is_number_integer())
                    value = static_cast<long long>(std::lround(v));
                else
                    value = v;
                PlainLoadContext ctx;
                f->read(viaData, value, ctx);
                // Both sides are compared in written form, so one line serves every field type.
                EXPECT_EQ(f->write(typed), f->write(viaData)) << name << "." << e << " = " << v;
            }
        }
    }
    // An unknown field name gives null, whereas a known field of a type that clips cannot drive is
    // found but has no setter.
    EXPECT_FALSE(type->field("nonexistent"));
    EXPECT_FALSE(TypeRegistry::instance().find("AnimTestTint")->field("label")->animate);
}

// Each state drives its own targets; a state entered again binds afresh.
TEST_F(AnimFixture, StatesWithDifferentTargetsEachDriveOnlyTheirOwn) {
    // State A touches only Left and state B only Right, so any write that leaks from the inactive
    // state shows up on the other object.
    GameObject& left = world.CreateObject("Left", &obj);
    GameObject& right = world.CreateObject("Right", &obj);
    auto& gl = left.AddComponent<AnimTestGauge>();
    auto& gr = right.AddComponent<AnimTestGauge>();
    Animator& a = animate(controllerFrom(R"({
        "states": [
            {"name": "A", "clip": {"length": 1, "wrap": "Loop", "channels": [
                {"path": "Left", "component": "AnimTestGauge", "field": "level",
                 "curve": [[0, 0], [1, 1]]},
                {"path": "Left", "component": "AnimTestGauge", "field": "tint.g",
                 "curve": [[0, 0], [1, 1]]},
                {"path": "Left", "property": "position.x", "curve": [[0, 0], [1, 1]]}]}},
            {"name": "B", "clip": {"length": 1, "wrap": "Loop", "channels": [
                {"path": "Right", "component": "AnimTestGauge", "field": "count",
                 "curve": [[0, 0], [1, 10]]},
                {"path": "Right", "property": "scale.y", "curve": [[0, 1], [1, 3]]},
                {"path": "Right", "component": "AnimTestGauge", "field": "lit",
                 "curve": [[0, 0], [1, 1]]}]}}
        ],
        "transitions": [
            {"from": "A", "to": "B", "conditions": [{"trigger": "Flip"}]},
            {"from": "B", "to": "A", "conditions": [{"trigger": "Flip"}]}
        ]
    })"));
    steps(30);  // 0.5 s into A
    EXPECT_NEAR(gl.level, 0.5f, 1e-4f);
    EXPECT_NEAR(gl.tint.g, 0.5f, 1e-4f);
    EXPECT_NEAR(left.localPosition().x, 0.5f, 1e-4f);
    // B's clip has not run yet, so its target still holds the default.
    EXPECT_EQ(gr.count, 0);

    a.SetTrigger("Flip");
    // The first step takes the transition and B begins at time 0; the other 45 steps are 0.75 s of
    // play.
    steps(1 + 45);  // 0.75 s into B
    EXPECT_EQ(state(a), Animator::StringToHash("B"));
    // Kept as a snapshot rather than a fixed number, since what counts is only that the level
    // stays the same from here on.
    float levelThen = gl.level;
    // 10 * 0.75 is 7.5, which rounds up to 8. The bool reads 0.75 as true, and the scale is 1 + 2
    // * 0.75 = 2.5.
    EXPECT_EQ(gr.count, 8);
    EXPECT_TRUE(gr.lit);
    EXPECT_NEAR(right.localScale().y, 2.5f, 1e-3f);
    steps(5);
    EXPECT_EQ(gl.level, levelThen);  // A's targets are left alone

    // Only the component goes; its object stays. B's `count` and `lit` channels lose their target
    // while the `scale.y` channel still has one.
    world.Destroy(gr);  // a target gone between bindings is skipped
    // Goes to A and back to B, so that B has to look up its targets again with the component gone.
    a.SetTrigger("Flip");
    steps(2);
    a.SetTrigger("Flip");
    steps(2);
    EXPECT_EQ(state(a), Animator::StringToHash("B"));
    // Of the last two steps the first enters B at time 0 and the second plays 1/60 s, so the scale
    // is 1 + 2/60. It also shows that B restarted instead of going on from where it was left.
    EXPECT_NEAR(right.localScale().y, 1 + 2 * (1.0f / 60), 1e-3f);
}

// ---------------------------------------------------------------- states and transitions

TEST_F(AnimFixture, TriggerMovesBetweenStatesAndIsConsumed) {
    Animator& a = animate(controllerFrom(kIdleShoot));
    steps(3);
    EXPECT_EQ(state(a), Animator::StringToHash("Idle"));

    a.SetTrigger("Shoot");
    // Setting a trigger only stores it. Transitions are decided in the next step.
    EXPECT_TRUE(a.IsTriggerSet("Shoot"));
    steps(1);
    EXPECT_EQ(state(a), Animator::StringToHash("Shoot"));
    EXPECT_FALSE(a.IsTriggerSet("Shoot")) << "a trigger is used up by the transition it fires";

    // Set while no transition from Shoot uses it: it waits until back in Idle.
    a.SetTrigger("Shoot");
    // 29 of the 30 frames of Shoot: the normalized time is 29/30, just short of the exit time of
    // 1.
    steps(29);
    EXPECT_EQ(state(a), Animator::StringToHash("Shoot"));
    EXPECT_TRUE(a.IsTriggerSet("Shoot"));
    steps(1);  // exit time: back to Idle
    EXPECT_EQ(state(a), Animator::StringToHash("Idle"));
    // The waiting trigger needs a step of its own, because the step that left Shoot ended in Idle.
    steps(1);  // the waiting trigger fires at once
    EXPECT_EQ(state(a), Animator::StringToHash("Shoot"));
    EXPECT_FALSE(a.IsTriggerSet("Shoot"));

    // A reset trigger fires nothing.
    steps(40);
    // The 40 steps before this let Shoot run out its 30 frames, so the animator is in Idle, where
    // the trigger would fire if the reset failed.
    a.SetTrigger("Shoot");
    a.ResetTrigger("Shoot");
    steps(5);
    EXPECT_EQ(state(a), Animator::StringToHash("Idle"));
}

TEST_F(AnimFixture, AnyStateTransitionNeedsAllItsConditions) {
    Animator& a = animate(controllerFrom(kIdleShoot));
    steps(1);
    a.SetTrigger("Reload");
    // Several steps with only one of the two conditions met: the trigger must neither fire nor be
    // lost while it waits for the bool.
    steps(3);
    EXPECT_EQ(state(a), Animator::StringToHash("Idle")) << "Armed is false";
    EXPECT_TRUE(a.IsTriggerSet("Reload"));
    a.SetBool("Armed", true);
    steps(1);
    EXPECT_EQ(state(a), Animator::StringToHash("Reload"));
    EXPECT_FALSE(a.IsTriggerSet("Reload"));
    EXPECT_TRUE(a.GetBool("Armed")) << "only triggers are used up";
    // Not into itself again while Armed stays set.
    a.SetTrigger("Reload");
    steps(2);
    // Two frames of a 30-frame clip since Reload was entered. Entering it again would have set the
    // time back.
    EXPECT_NEAR(a.GetCurrentStateInfo().normalizedTime, 2.0f / 30, 1e-4);
}

// The expected frame is exitTime * 30 / (stateSpeed * animatorSpeed). An exit time of 0.5 gives
// 15, an animator speed of 0.5 gives 60, and an exit time of 2 means two whole passes of the loop,
// also 60. Exit time 0 still needs one step, since nothing is decided before that.
TEST_F(AnimFixture, ExitTimeTransitionFiresOnTheRightFrame) {
    struct Case {
        float exitTime;
        float stateSpeed;
        float animatorSpeed;
        int frame;  // first frame in B
    };
    // Clip A lasts 0.5 s = 30 frames at speed 1.
    for (Case c : {Case{1, 1, 1, 30},
                   {0.5f, 1, 1, 15},
                   {1, 2, 1, 15},
                   {1, 1, 0.5f, 60},
                   {2, 1, 1, 60},
                   {0, 1, 1, 1}}) {
        // A world for each case, so no time or state carries over from the one before.
        World w;
        GameObject& o = w.CreateObject("o");
        auto& a = o.AddComponent<Animator>();
        a.speed = c.animatorSpeed;
        a.setController(controllerFrom(R"({"states": [
            {"name": "A", "speed": )" + std::to_string(c.stateSpeed) +
                                       R"(, "clip": {"length": 0.5, "wrap": "Loop"}},
            {"name": "B"}],
            "transitions": [{"from": "A", "to": "B", "exitTime": )" +
                                       std::to_string(c.exitTime) + "}]}"));
        int frame = 0;
        // The bound ends the loop if the transition never fires; the frame count then misses the
        // expected value and the test fails instead of hanging.
        while (frame < 200 &&
               a.GetCurrentStateInfo().shortNameHash != Animator::StringToHash("B")) {
            w.Step();
            ++frame;
        }
        EXPECT_EQ(frame, c.frame) << "exit time " << c.exitTime << ", state speed " << c.stateSpeed
                                  << ", animator speed " << c.animatorSpeed;
    }
}

TEST_F(AnimFixture, PlayJumpsToAStateAndTransitionDurationIsReported) {
    Animator& a = animate(controllerFrom(R"({"states": [
        {"name": "Idle", "clip": {"length": 1}},
        {"name": "Open", "clip": {"length": 1, "channels": [
            {"property": "position.x", "curve": [[0, 0], [1, 1]]}]}}],
        "transitions": [
            {"from": "Idle", "to": "Open", "conditions": [{"trigger": "Go"}], "duration": 0.25},
                        {"from": "Open", "to": "Idle", "conditions": [{"trigger": "Back"}]}]})"));
    // An unknown name is reported by the return value, without an exception.
    EXPECT_FALSE(a.Play("Nowhere"));
    // The second argument is a normalized start time. With a clip of 1 s, 0.5 is also half a
    // second, and the step that follows adds its own 1/60 s.
    EXPECT_TRUE(a.Play("Open", 0.5f));
    steps(1);
    EXPECT_EQ(state(a), Animator::StringToHash("Open"));
    EXPECT_NEAR(obj.localPosition().x, 0.5f + 1.0f / 60, 1e-4);
    EXPECT_FALSE(a.IsInTransition());

    a.Play(Animator::StringToHash("Idle"));
    a.SetTrigger("Go");
    // The switch happens on this step and the 0.25 s duration starts to run, which is 15 frames.
    steps(1);
    EXPECT_EQ(state(a), Animator::StringToHash("Open")) << "a crossfade switches at once";
    EXPECT_TRUE(a.IsInTransition());
    a.SetTrigger("Back");  // waits: no transition is taken during one
    // Frame 14 of 15: the blend is still reported and holds back the "Back" trigger, although its
    // condition is already met.
    steps(14);
    EXPECT_TRUE(a.IsInTransition());
    EXPECT_EQ(state(a), Animator::StringToHash("Open"));
    steps(1);  // 0.25 s after the switch: over, and the waiting trigger fires
    EXPECT_FALSE(a.IsInTransition());
    EXPECT_EQ(state(a), Animator::StringToHash("Idle"));
}

TEST_F(AnimFixture, StateEnterListenerPicksAnIntegerVariant) {
    Animator& a = animate(controllerFrom(R"({"states": [
        {"name": "Pick"}, {"name": "Idle0"}, {"name": "Idle1"}, {"name": "Idle2"}],
        "transitions": [
            {"from": "Pick", "to": "Idle0", "conditions": [{"int": "IdleAnimID", "equals": 0}]},
            {"from": "Pick", "to": "Idle1", "conditions": [{"int": "IdleAnimID", "equals": 1}]},
            {"from": "Pick", "to": "Idle2",
             "conditions": [{"int": "IdleAnimID", "greater": 1}]}]})"));
    // Added after the controller is set but before the first step. The default state is entered
    // during that step, so the listener still hears of it.
    auto& listener = obj.AddComponent<AnimTestListener>();
    listener.onEnter = [](Animator& an, const AnimatorStateInfo& info) {
        // The parameter is set while Pick is being entered, before its transitions are tested.
        // Left at 0 it would lead to Idle0; the value 2 satisfies "greater than 1" and leads to
        // Idle2, all within one step.
        if (info.IsName("Pick")) an.SetInteger("IdleAnimID", 2);
    };
    steps(1);
    EXPECT_EQ(state(a), Animator::StringToHash("Idle2"));
    EXPECT_EQ(listener.entered, (std::vector<std::int32_t>{Animator::StringToHash("Pick"),
                                                           Animator::StringToHash("Idle2")}));
    EXPECT_EQ(a.GetInteger("IdleAnimID"), 2);
}

TEST_F(AnimFixture, StateNameHashesAreStableFnv1a) {
    // The constants are 32-bit FNV-1a results. They have the top bit set, so they are cast to the
    // signed type in which hashes are held.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<std::int32_t>(0x811c9dc5u));
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<std::int32_t>(0xe40c292cu));
    EXPECT_EQ(Animator::StringToHash("foobar"), static_cast<std::int32_t>(0xbf9cf968u));

    Animator& a = animate(controllerFrom(kIdleShoot));
    // Before the first frame the default state is reported.
    AnimatorStateInfo info = a.GetCurrentStateInfo();
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Idle"));
    // Two hashes exist for a state: the bare name, and the name with the "Base Layer." prefix.
    // `IsName` accepts either spelling.
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.Idle"));
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_TRUE(info.IsName("Base Layer.Idle"));
    EXPECT_FALSE(info.IsName("Shoot"));
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    EXPECT_TRUE(info.loop);
    EXPECT_TRUE(a.HasState(Animator::StringToHash("Reload")));
    EXPECT_FALSE(a.HasState(Animator::StringToHash("Jump")));
    EXPECT_EQ(a.GetCurrentStateInfo(1).shortNameHash, 0) << "only layer 0 exists";
}

// ---------------------------------------------------------------- events

TEST_F(AnimFixture, EventFiresOnceAtItsTime) {
    auto& listener = obj.AddComponent<AnimTestListener>();
    // Listed out of time order on purpose: delivery has to follow the event times, not the order
    // in the data.
    Animator& a = animate(singleClip(R"({"length": 1, "events": [
        {"time": 0.5, "function": "Half", "string": "s", "int": 3},
        {"time": 0, "function": "Start"},
        {"time": 1, "function": "End", "float": 0.5}]})"));
    int handled = 0;
    // A handler registered by name is called in addition to the receiver component, so "Half"
    // shows up both in the list and in this count.
    a.onEvent("Half", [&](const AnimationEvent& e) {
        ++handled;
        EXPECT_EQ(e.stringParameter, "s");
        EXPECT_EQ(e.intParameter, 3);
    });
    // Twice the clip's length, to show that holding a finished clip does not repeat its events.
    steps(120);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"Start", "Half:s:3", "End:0.500000"}));
    // An event at time 0 belongs to the first frame, 0.5 s falls on frame 30, and one placed
    // exactly at the end still fires on frame 60.
    EXPECT_EQ(listener.eventFrames, (std::vector<int>{1, 30, 60}));
    EXPECT_EQ(handled, 1);
}

TEST_F(AnimFixture, EventFiresWhenAFrameStepJumpsOverIt) {
    auto& listener = obj.AddComponent<AnimTestListener>();
    Animator& a = animate(singleClip(R"({"length": 1, "events": [
        {"time": 0.1, "function": "A"}, {"time": 0.11, "function": "B"}]})"));
    a.speed = 12;  // 0.2 s of clip per frame
    steps(10);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"A", "B"}));
    // The first frame covers 0 to 0.2 s, so both events fall inside it and come out in time order.
    EXPECT_EQ(listener.eventFrames, (std::vector<int>{1, 1}));
}

TEST_F(AnimFixture, LoopingClipFiresItsEventsOnEveryPass) {
    struct Case {
        float speed;
        int frames;
        int passes;
    };
    // A 0.5 s loop with events at its start and middle; at speed 40 each frame
    // covers 1.33 passes, so events of skipped-over passes must still fire.
    for (Case c : {Case{1, 120, 4}, {40, 3, 4}}) {
        World w;
        GameObject& o = w.CreateObject("o");
        auto& listener = o.AddComponent<AnimTestListener>();
        auto& a = o.AddComponent<Animator>();
        a.speed = c.speed;
        a.setController(singleClip(R"({"length": 0.5, "wrap": "Loop", "events": [
            {"time": 0.25, "function": "Mid"}, {"time": 0, "function": "Top"}]})"));
        for (int i = 0; i < c.frames; ++i) w.Step();
        int tops = 0, mids = 0;
        for (auto& e : listener.events) (e == "Top" ? tops : mids)++;
        EXPECT_EQ(mids, c.passes) << "speed " << c.speed;
        // The start is reached at 0, 0.5, 1, 1.5 and 2 s, the last being the top of the fifth
        // pass, so it counts one more than the middle.
        EXPECT_EQ(tops, c.passes + 1) << "speed " << c.speed << ": once per pass and at the next";
    }
}

TEST_F(AnimFixture, HandlerThatSwitchesTheObjectOffStopsTheFrame) {
    auto& listener = obj.AddComponent<AnimTestListener>();
    Animator& a = animate(singleClip(R"({"length": 1, "events": [
        {"time": 0.1, "function": "Close"}, {"time": 0.1, "function": "After"}]})"));
    // Both events share the same time and are due in the same frame, so "After" is missing only if
    // delivery stops as soon as the object is inactive.
    listener.onEvent = [&](const AnimationEvent& e) {
        if (e.function == "Close") obj.SetActive(false);
    };
    steps(10);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"Close"}));
    // Switched back on, the machine restarts from its default state.
    listener.onEvent = nullptr;
    obj.SetActive(true);
    // Ten steps are 0.167 s, enough to pass 0.1 s again when counted from the start. With the hook
    // removed, both events arrive this time.
    steps(10);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"Close", "Close", "After"}));
    EXPECT_EQ(state(a), Animator::StringToHash("Play"));

    // Destroying the object from a handler is safe too.
    a.onEvent("Close", [&](const AnimationEvent&) { world.DestroyImmediate(obj); });
    // Starts the state over so that "Close" comes up again within the next ten steps.
    a.Play("Play");
    steps(10);
    // The check goes through `world` because `obj`, `a` and `listener` now refer to destroyed
    // objects and must not be used.
    EXPECT_EQ(world.Find("Actor"), nullptr);
}

// ---------------------------------------------------------------- time

TEST_F(AnimFixture, UnscaledModeRunsWhileTheGameIsPaused) {
    const char* clip =
        R"({"length": 1, "channels": [{"property": "position.x", "curve": [[0, 0], [1, 1]]}]})";
    GameObject& menu = world.CreateObject("Menu");
    auto& scaled = obj.AddComponent<Animator>();
    scaled.setController(singleClip(clip));
    auto& unscaled = menu.AddComponent<Animator>();
    unscaled.setController(singleClip(clip));
    PlainLoadContext ctx;
    // Set through the registered field rather than directly, which also checks that the mode is
    // read from its name as it would be in a data file.
    TypeRegistry::instance()
        .find("Animator")
        ->field("updateMode")
        ->read(unscaled, "UnscaledTime", ctx);
    ASSERT_EQ(unscaled.updateMode, AnimatorUpdateMode::UnscaledTime);

    world.time().timeScale = 0;
    steps(30);
    // With the time scale at 0 the scaled clip has not moved, while the other has played 30 real
    // frames.
    EXPECT_FLOAT_EQ(obj.localPosition().x, 0.0f);
    EXPECT_NEAR(menu.localPosition().x, 0.5f, 1e-4);
    world.time().timeScale = 0.5f;
    steps(30);
    // At half scale, 30 frames add 0.25 s to the scaled clip. The unscaled one reaches 0.5 + 0.5 =
    // 1 s, the end of its curve.
    EXPECT_NEAR(obj.localPosition().x, 0.25f, 1e-4);
    EXPECT_NEAR(menu.localPosition().x, 1.0f, 1e-4);
}

TEST_F(AnimFixture, SameRunGivesTheSameWorldHash) {
    // Captures nothing and builds its own world, so the two runs share no state through the
    // fixture. The trigger is set on the same frame in both, making any difference in the hash a
    // result of the simulation.
    auto run = [] {
        World w(7);
        GameObject& o = w.CreateObject("o");
        auto& a = o.AddComponent<Animator>();
        a.setController(controllerFrom(kIdleShoot));
        for (int i = 0; i < 50; ++i) {
            if (i == 10) a.SetTrigger("Shoot");
            w.Step();
        }
        return w.stateHash();
    };
    EXPECT_EQ(run(), run());
}

// ---------------------------------------------------------------- data

TEST_F(AnimFixture, ControllerFieldReadsInlineDataAndWritesItBack) {
    const TypeInfo* type = TypeRegistry::instance().find("Animator");
    ASSERT_NE(type, nullptr);
    for (const char* name : {"controller", "speed", "updateMode"})
        EXPECT_NE(type->field(name), nullptr) << name;
    auto& a = obj.AddComponent<Animator>();
    json data = json::parse(kIdleShoot);
    PlainLoadContext ctx;
    type->field("controller")->read(a, data, ctx);
    steps(1);
    a.SetTrigger("Shoot");
    steps(1);
    EXPECT_EQ(state(a), Animator::StringToHash("Shoot"));
    // An inline controller is written back as the same JSON it was read from, so saving an object
    // does not alter its data.
    EXPECT_EQ(type->field("controller")->write(a), data);
    // The field takes an inline object or a resource path; a number is neither.
    EXPECT_THROW(type->field("controller")->read(a, 12, ctx), DataError);
}

TEST(AnimData, ControllerFileWithAnUnknownStateIsRefused) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    auto dir =
        std::filesystem::temp_directory_path() / ("cc_anim_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = (dir / "Bad.json").string();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is loaded.
    std::ofstream(file) << R"({"states": [{"name": "Idle"}, {"name": "Run"}],
        "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"trigger": "Go"}]},
                        {"from": "Run", "to": "Jump", "exitTime": 1}]})";
    try {
        loadAnimatorControllerFile(file);
        FAIL() << "loaded a controller with an unknown state";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), file);
        // A JSON pointer with indices counted from 0: the "to" key of the second transition.
        EXPECT_EQ(e.pointer(), "/transitions/1/to");
        EXPECT_EQ(e.reason(), "unknown state \"Jump\" (states: Idle, Run)");
    }
    // Cut-off JSON has to come out as a `DataError` as well, not as the JSON library's own
    // exception.
    std::ofstream(file) << "{\"states\": [";
    EXPECT_THROW(loadAnimatorControllerFile(file), DataError);
    std::filesystem::remove_all(dir);
    EXPECT_THROW(loadAnimatorControllerFile(file), DataError) << "missing file";
    EXPECT_THROW(loadAnimatorController("../outside"), DataError);
}

TEST(AnimData, BrokenClipsAndControllersAreRefusedWithThePlace) {
    struct Case {
        const char* text;
        const char* pointer;
        const char* reason;  // a part of the reason
    };
    // Each text breaks one rule and is otherwise well formed, so the pointer can be matched
    // exactly. The X case shows that a parameter's first use fixes its type: declared by a trigger
    // condition, it is refused as a bool in the next one.
    const Case cases[] = {
        {R"({"states": []})", "/states", "at least one state"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name", "declared twice"},
        {R"({"states": [{"name": "A"}], "default": "B"})", "/default", "unknown state \"B\""},
        {R"({"states": [{"name": "A", "colour": 1}]})", "/states/0/colour", "unknown key"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "/transitions/0", "conditions or an exit time"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
            "conditions": [{"trigger": "X"}, {"bool": "X"}]}]})",
         "/transitions/0/conditions/1/bool", "is a Trigger, not a Bool"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
            "conditions": [{"float": "F", "equals": 1}]}]})",
         "/transitions/0/conditions/0/equals", "greater or less"},
        {R"({"states": [{"name": "A", "clip": {"channels": [
            {"property": "size.x", "curve": [[0, 1]]}]}}]})",
         "/states/0/clip/channels/0/property", "unknown property \"size.x\""},
        {R"({"states": [{"name": "A", "clip": {"channels": [
            {"component": "NoSuchThing", "field": "x", "curve": [[0, 1]]}]}}]})",
         "/states/0/clip/channels/0/component", "unknown component type"},
        {R"({"states": [{"name": "A", "clip": {"channels": [
            {"component": "AnimTestTint",
         "field": "label", "curve": [[0, 1]]}]}}]})",
         "/states/0/clip/channels/0/field", "cannot be animated"},
        {R"({"states": [{"name": "A", "clip": {"channels": [
            {"component": "AnimTestTint",
         "field": "color", "curve": [[0, 1]]}]}}]})",
         "/states/0/clip/channels/0/field", "needs an element (r, g, b, a)"},
        {R"({"states": [{"name": "A", "clip": {"channels": [
            {"component": "AnimTestTint",
         "field": "colour.r", "curve": [[0, 1]]}]}}]})",
         "/states/0/clip/channels/0/field", "has no field \"colour\""},
        {R"({"states": [{"name": "A", "clip": {"channels": [
            {"property": "active", "curve": "on"}]}}]})",
         "/states/0/clip/channels/0/curve", "expected a curve"},
        {R"({"states": [{"name": "A", "clip": {"length": 1, "events": [
            {"time": 2, "function": "F"}]}}]})",
         "/states/0/clip/events/0/time", "within the clip"},
        {R"({"states": [{"name": "A", "clip": {"wrap": "Loop"}}]})", "/states/0/clip/length",
         "looping clip needs a length"},
        {R"({"states": [{"name": "A", "clip": "Animations/NoSuchClip"}]})", "/states/0/clip",
         "unknown animation clip \"Animations/NoSuchClip\""},
    };
    for (const Case& c : cases) {
        try {
            controllerFrom(c.text);
            // `ADD_FAILURE` records the failure and lets the loop go on, so one accepted text does
            // not hide the cases after it.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const DataError& e) {
            // The place must match in full, while the reason is only searched for a fragment,
            // which leaves room to reword messages.
            EXPECT_EQ(e.pointer(), c.pointer) << c.text << "\n" << e.what();
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.text << "\n" << e.what();
        }
    }
}

TEST(AnimData, ControllerAndClipFilesLoadByResourcePath) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("cc_anim_res_" + std::to_string(::getpid()));
    fs::create_directories(root / "Animations" / "Clips");
    std::ofstream(root / "Animations" / "Door.json") << R"({"states": [
        {"name": "Closed"}, {"name": "Open", "clip": "Animations/Clips/Open"}],
        "transitions": [{"from": "Closed", "to": "Open", "conditions": [{"trigger": "Open"}]}]})";
    std::ofstream(root / "Animations" / "Clips" / "Open.json") << R"({"length": 0.5, "channels": [
        {"property": "rotation.z", "curve": [[0, 0], [0.5, 90]]}]})";
    // Puts the shared resource root back on leaving the test by any route, since later tests in
    // the process use the same `Resources` object. It must be created before `setRoot` is called,
    // because it takes the old root when it is constructed.
    struct RootGuard {
        fs::path old = Resources::shared().root();
        ~RootGuard() { Resources::shared().setRoot(old); }
    } guard;
    Resources::shared().setRoot(root);

    // Paths are relative to the root and leave out the ".json" ending.
    auto door = loadAnimatorController("Animations/Door");
    // Compares the pointers, not the contents: the second call has to hand out the same
    // controller.
    EXPECT_EQ(door, loadAnimatorController("Animations/Door")) << "parsed once, then shared";
    // The clip is named after the last part of its path.
    EXPECT_EQ(door->states[1].clip->name, "Open");

    World w;
    GameObject& o = w.CreateObject("Door");
    auto& a = o.AddComponent<Animator>();
    const FieldInfo* field = TypeRegistry::instance().find("Animator")->field("controller");
    PlainLoadContext ctx;
    field->read(a, "Animations/Door", ctx);
    EXPECT_EQ(a.runtimeController(), door.get());
    // A controller that came from a resource is written back as its path, not expanded to inline
    // data.
    EXPECT_EQ(field->write(a), "Animations/Door");
    w.Step();
    a.SetTrigger("Open");
    for (int i = 0; i < 16; ++i) w.Step();  // enters Open, then 15 frames = 0.25 s
    EXPECT_NEAR(o.localRotation(), 45.0f, 1e-3);

    try {
        field->read(a, "Animations/Window", ctx);
        ADD_FAILURE() << "loaded a missing controller";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown animator controller \"Animations/Window\""),
                  std::string::npos)
            << e.what();
    }
    // The failed read must leave the old controller in place, so the lookup has to succeed before
    // anything is assigned.
    EXPECT_EQ(a.runtimeController(), door.get()) << "a refused value changes nothing";
    fs::remove_all(root);
}

TEST(AnimData, TemplateWithAnAnimatorPlaysOnItsChildren) {
    namespace fs = std::filesystem;
    fs::path file =
        fs::temp_directory_path() / ("cc_anim_tpl_" + std::to_string(::getpid()) + ".json");
    // The animator sits on the root and drives its child by a path relative to itself, so the
    // channels can only be bound once the children exist.
    std::ofstream(file) << R"({"name": "Balloon", "components": [
        {"type": "Animator", "speed": 2, "updateMode": "UnscaledTime", "controller": {
            "states": [{"name": "Bob", "clip": {"length": 1, "wrap": "Loop", "channels": [
                {"path": "Visual", "property": "position.y", "curve": [[0, 0], [1, 1]]},
                {"path": "Visual", "component": "AnimTestTint", "field": "color.g",
                 "curve": [[0, 1], [1, 0]]}]}}]}}],
        "children": [{"name": "Visual", "components": [{"type": "AnimTestTint"}]}]})";
    auto prefab = Resources::shared().LoadPrefabFromFile(file);
    // The prefab is already in memory, so the file can go before the object is created.
    fs::remove(file);

    World w;
    // With game time stopped, movement can only come from the template's "UnscaledTime" mode.
    w.time().timeScale = 0;
    GameObject& balloon = Instantiate(w, *prefab);
    GameObject* visual = balloon.find("Visual");
    ASSERT_NE(visual, nullptr);
    for (int i = 0; i < 15; ++i) w.Step();  // 0.25 s real time at speed 2
    // 15 frames are 0.25 s, doubled by the speed to 0.5 s of the clip. The rising curve and the
    // falling one cross there, so both give 0.5.
    EXPECT_NEAR(visual->localPosition().y, 0.5f, 1e-4);
    EXPECT_NEAR(visual->GetComponent<AnimTestTint>()->color.g, 0.5f, 1e-4);
}
