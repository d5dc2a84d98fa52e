// Resumable routines: waits, ownership and the global time scale.
#include <gtest/gtest.h>

#include <vector>

#include "platform/World.h"

using namespace cc;

namespace {

// Records how far its routines get, so a test can compare frame numbers or counts with what it
// expects. The routines push into marks as they pass each step, while the tests start them through
// StartCoroutine and advance the world by hand with Step.
class Runner : public Component {
  public:
    std::vector<int> marks;  // frame numbers at which the routine passed each step
    bool flag = false;
    RoutineHandle child;

    Routine Waits() {
        marks.push_back(world().time().frameCount);
        co_await Wait::Frame();
        marks.push_back(world().time().frameCount);
        co_await Wait::Seconds(0.5f);
        marks.push_back(world().time().frameCount);
        co_await Wait::RealSeconds(0.25f);
        marks.push_back(world().time().frameCount);
        co_await Wait::Until([this] { return flag; });
        marks.push_back(world().time().frameCount);
        // The child starts within the frame in which the flag was seen, so its 10 frames count
        // from there: 61 gives 71.
        child = StartCoroutine(Child());
        co_await child;
        marks.push_back(world().time().frameCount);
    }
    Routine Child() {
        co_await Wait::Seconds(1.0f / 6.0f);  // 10 frames
    }
    Routine SwitchesItselfOff() {
        marks.push_back(1);
        gameObject().SetActive(false);  // stops this very routine at its next wait
        marks.push_back(2);
        co_await Wait::Frame();
        marks.push_back(3);
    }
    Routine Forever() {
        for (;;) {
            marks.push_back(world().time().frameCount);
            // Without this wait the endless loop would never hand control back to the caller.
            co_await Wait::Frame();
        }
    }
};

}  // namespace

TEST(Routines, EachWaitResumesOnTheExpectedFrame) {
    World w;
    auto& r = w.CreateObject("r").AddComponent<Runner>();
    r.StartCoroutine(r.Waits());
    // The braces build a vector of one element, frame 0, not an empty one.
    ASSERT_EQ(r.marks, std::vector<int>{0});  // ran at once up to its first wait
    for (int i = 0; i < 60; ++i) w.Step();
    // frame 1: next frame; +30 frames of scaled time; +15 real; then waits for the flag.
    EXPECT_EQ(r.marks, (std::vector<int>{0, 1, 31, 46}));
    r.flag = true;
    w.Step();  // frame 61
    EXPECT_EQ(r.marks.back(), 61);
    for (int i = 0; i < 12; ++i) w.Step();
    EXPECT_EQ(r.marks.back(), 71);  // child ended 10 frames later, parent resumes the same frame
}

TEST(Routines, ScaledWaitsStopWhilePausedRealWaitsDoNot) {
    World w;
    auto& r = w.CreateObject("r").AddComponent<Runner>();
    r.StartCoroutine(r.Waits());
    w.Step();  // frame 1: now waiting 0.5 scaled seconds
    w.time().timeScale = 0;
    for (int i = 0; i < 100; ++i) w.Step();
    // Only the marks for frames 0 and 1 exist, as the scaled wait gained nothing over 100 paused
    // steps.
    EXPECT_EQ(r.marks.size(), 2u);
    w.time().timeScale = 1;
    // The full 30 frames are still needed after the pause. The real-time wait begins only then, so
    // the count stops at 3.
    for (int i = 0; i < 30; ++i) w.Step();
    EXPECT_EQ(r.marks.size(), 3u);
}

// All cases share one world, so a routine left over from one case would also show in the running
// count of the next.
TEST(Routines, EndWithTheirOwnerDisabledDeactivatedOrDestroyed) {
    World w;
    struct Case {
        const char* name;
        void (*end)(World&, GameObject&, Runner&);
    };
    const Case cases[] = {
        {"disabled", [](World&, GameObject&, Runner& r) { r.setEnabled(false); }},
        {"deactivated", [](World&, GameObject& o, Runner&) { o.SetActive(false); }},
        {"destroyed", [](World& w, GameObject& o, Runner&) { w.Destroy(o); }},
    };
    for (const Case& c : cases) {
        GameObject& o = w.CreateObject(c.name);
        auto& r = o.AddComponent<Runner>();
        // Tells whether the runner still exists; after the destroyed case the plain reference r
        // must not be used.
        Ref<Runner> ref(&r);
        RoutineHandle h = r.StartCoroutine(r.Forever());
        w.Step();
        EXPECT_TRUE(h.running()) << c.name;
        c.end(w, o, r);
        w.Step();
        EXPECT_FALSE(h.running()) << c.name;
        if (ref) {
            // Counted before the owner is enabled again, so a single extra mark would show that
            // the routine had resumed.
            size_t n = ref->marks.size();
            if (std::string(c.name) == "disabled") ref->setEnabled(true);
            w.Step();
            EXPECT_EQ(ref->marks.size(), n) << c.name << ": a stopped routine never comes back";
        }
        EXPECT_EQ(w.runningRoutines(), 0u) << c.name;
    }
}

TEST(Routines, CannotStartOnAnInactiveOwner) {
    World w;
    GameObject& o = w.CreateObject("o");
    auto& r = o.AddComponent<Runner>();
    o.SetActive(false);
    RoutineHandle h = r.StartCoroutine(r.Forever());
    EXPECT_FALSE(h.running());
    // Empty marks show that calling Forever() only creates the routine; its body did not run even
    // to the first wait.
    EXPECT_TRUE(r.marks.empty());
}

TEST(Routines, ARoutineThatSwitchesOffItsOwnObjectEndsAtItsNextWait) {
    World w;
    GameObject& o = w.CreateObject("o");
    auto& r = o.AddComponent<Runner>();
    RoutineHandle h = r.StartCoroutine(r.SwitchesItselfOff());
    // Starting runs the body up to its first wait, so the routine has already ended when
    // StartCoroutine returns.
    EXPECT_FALSE(h.running());
    EXPECT_EQ(r.marks, (std::vector<int>{1, 2}));
    // Reactivating the object must not revive the routine, or a 3 would appear in the marks.
    o.SetActive(true);
    for (int i = 0; i < 3; ++i) w.Step();
    EXPECT_EQ(r.marks, (std::vector<int>{1, 2}));
    EXPECT_EQ(w.runningRoutines(), 0u);
}
