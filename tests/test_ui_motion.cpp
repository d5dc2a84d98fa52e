// What moves in the interface: scroll views (drag, inertia, elastic edges,
// snapping to items) and tweens (sequences on scaled and unscaled time,
// loops, callbacks, their end with their object), and the open/close tween.
#include <gtest/gtest.h>

#include "platform/World.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiGrid.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiMask.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiTweenToggle.h"

using namespace cc;
using Type = InputEvent::Type;

namespace {

// A 300 x 400 view (at 120..420 x 280..680) over a column of 12 items 100 tall.
struct ScrollScene {
    World w;
    GameObject& canvasObj = w.CreateObject("Canvas");
    // The world owns the view and the content; these pointers are only for reaching them and hold
    // as long as the objects do.
    UiScrollView* view = nullptr;
    UiRect* content = nullptr;
    std::vector<int> snapped;

    // Builds the view first and then the content inside it, and connects the two only when the
    // content has its full height.
    explicit ScrollScene(UiScrollMovement movement = UiScrollMovement::Elastic, bool snap = false) {
        w.makeCurrent();
        canvasObj.AddComponent<UiCanvas>();
        GameObject& v = w.CreateObject("View", &canvasObj);
        v.AddComponent<UiRect>().setFixed({0.5f, 0.5f}, {300, 400});
        v.AddComponent<UiSprite>().color = {0, 0, 0, 0.5f};
        v.AddComponent<UiMask>();
        view = &v.AddComponent<UiScrollView>();
        GameObject& c = w.CreateObject("Content", &v);
        content = &c.AddComponent<UiRect>();
        // The content is stretched across the view and hangs from its top edge. With the pivot on
        // that edge, anchoredPosition.y is how far it has been scrolled: 0 at the first item,
        // growing as the content moves up.
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        UiGrid& grid = c.AddComponent<UiGrid>();
        grid.cellSize = {300, 100};
        grid.columns = 1;
        for (int i = 0; i < 12; ++i) {
            GameObject& item = w.CreateObject("Item", &c);
            item.AddComponent<UiRect>();
            item.AddComponent<UiSprite>();
        }
        // The height comes from the grid, 12 x 100 = 1200. The width is 0 because the anchors
        // already span the view.
        content->sizeDelta = {0, grid.preferredSize(12, 300).y};
        view->content = content;
        view->movementType = movement;
        view->snap = snap;
        // The handler keeps this scene's address, so the scene must stay where it was built.
        view->onSnapped.push_back([this](UiScrollView&, int i) { snapped.push_back(i); });
    }
    void send(Type t, Vec2 at) { w.input().apply({0, t, 0, at}); }
    // Presses at (270, 400) and moves `dy` a frame for `frames` frames; releases or not.
    void drag(float dy, int frames, bool release = true) {
        Vec2 at{270, 400};
        send(Type::PointerDown, at);
        // The press gets a frame of its own, so each later frame holds exactly one move.
        w.Step();
        for (int i = 0; i < frames; ++i) {
            at.y += dy;
            send(Type::PointerMove, at);
            w.Step();
        }
        // No step follows the release. After the call offset() still shows where the drag left the
        // content, and the caller's first step begins the glide.
        if (release) send(Type::PointerUp, at);
    }
    float offset() const { return content->anchoredPosition.y; }
    void step(int n) {
        for (int i = 0; i < n; ++i) w.Step();
    }
};

}  // namespace

// Follows one drag from release to rest. At 60 frames a second, 15 units a frame make the 900
// units a second the content is let go with.
TEST(UiScroll, ReleasedContentGlidesOnAndSlowsToAStop) {
    ScrollScene s;
    s.drag(15, 10);  // 150 units up at 900 units a second
    const float released = s.offset();
    EXPECT_NEAR(released, 150, 1);
    EXPECT_FALSE(s.w.input().GetMouseButton(0)) << "the drag was the interface's";
    s.step(1);
    // Velocity is read after one frame of gliding and is the measure for the slowing below, so the
    // test does not depend on the exact rate.
    const float v0 = s.view->velocity().y;
    EXPECT_GT(v0, 500);
    // With the frame above this makes half a second since the release.
    s.step(29);
    EXPECT_GT(s.offset(), released + 100) << "inertia carries it on";
    EXPECT_LT(s.view->velocity().y, v0 * 0.5f) << "and slows it down";
    s.step(600);
    // Exactly zero: the glide has to come to an end, not shrink towards nothing for ever.
    EXPECT_EQ(s.view->velocity().y, 0);
    Vec2 lo, hi;
    s.view->offsetRange(lo, hi);
    EXPECT_NEAR(lo.y, 0, 0.5f);
    EXPECT_NEAR(hi.y, 800, 0.5f);  // 1200 of items in a 400 view
    EXPECT_LE(s.offset(), hi.y + 0.5f);
}

TEST(UiScroll, EdgesResistThenSpringBackOrHold) {
    struct Case {
        const char* what;
        UiScrollMovement movement;
        bool pastEdgeWhileDragged;
    };
    const Case cases[] = {
        {"elastic", UiScrollMovement::Elastic, true},
        {"clamped", UiScrollMovement::Clamped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollScene s(c.movement);
        // The pointer ends at 400 - 200 = 200, below the view's lower edge at 280. The view keeps
        // the drag because it took the press.
        s.drag(-20, 10, false);  // 200 down, past the top
        const float held = s.offset();
        if (c.pastEdgeWhileDragged) {
            // Without resistance the offset would be -200, so a value between -200 and -20 shows
            // that it followed, but by less than the pointer.
            EXPECT_LT(held, -20);
            EXPECT_GT(held, -200) << "dragging past the edge meets resistance";
        } else {
            // Clamped content does not leave its range at all, so this is an exact comparison.
            EXPECT_EQ(held, 0);
        }
        // Released at the point the drag had reached, so the release adds no movement of its own.
        s.send(Type::PointerUp, {270, 200});
        s.step(60);
        EXPECT_NEAR(s.offset(), 0, 0.5f) << "back at the edge within a second";
    }
}

TEST(UiScroll, SnappingRestsCentredOnTheNearestItem) {
    ScrollScene s(UiScrollMovement::Elastic, true);
    // False asks for a jump instead of a glide: the offset is checked right after, with no step
    // between.
    s.view->scrollToItem(3, false);
    // Item 3 spans 300..400 below the content's top; centred in the 400 view: offset 150.
    EXPECT_NEAR(s.offset(), 150, 0.5f);
    // Moves 90 units, from 150 to about 240, which is already nearest to item 4 at 250; the speed
    // at release may carry it further.
    s.drag(9, 10);  // a push upwards, released while moving
    s.step(240);
    // ASSERT, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(s.snapped.empty());
    const int item = s.snapped.back();
    // Which item it stops on depends on the glide, so the test asks only for a later one and then
    // works out the offset from it: item 4 rests at 250, item 5 at 350.
    EXPECT_GT(item, 3);
    EXPECT_NEAR(s.offset(), 150 + 100 * (item - 3), 0.5f);
    EXPECT_EQ(s.view->nearestItem(), item);
    EXPECT_EQ(s.snapped.size(), 1u) << "snaps once per rest";
}

// A press on a button inside a scroll view is open until the pointer moves: a few units remain a
// tap, a longer way becomes the view's drag and cancels the click.
TEST(UiScroll, ADragThatStartsOnAButtonScrollsAndDoesNotClick) {
    struct Case {
        const char* what;
        float moved;
        bool clicks;
    };
    for (const Case& c : {Case{"a tap", 4, true}, Case{"a drag", 60, false}}) {
        SCOPED_TRACE(c.what);
        ScrollScene s;
        GameObject& item = *s.content->gameObject().child(1);
        UiButton& b = item.AddComponent<UiButton>();
        int clicks = 0;
        b.onClick.push_back([&](UiButton&) { ++clicks; });
        s.w.Step();
        const Vec2 at = item.GetComponent<UiRect>()->screenBounds().centre();
        s.send(Type::PointerDown, at);
        s.w.Step();
        // The item is 100 tall and pressed at its centre, so 60 up lies 10 above its old top edge.
        // The content moves more than 20 with the drag, so the release is still over the button,
        // and it is the drag that stops the click.
        s.send(Type::PointerMove, at + Vec2{0, c.moved});
        s.w.Step();
        s.send(Type::PointerUp, at + Vec2{0, c.moved});
        s.w.Step();
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        // Compares two truths: the content has moved more than 20 exactly in the case that does
        // not click.
        EXPECT_EQ(s.view->contentOffset().y > 20, !c.clicks);
    }
}

// ------------------------------------------------------------------ tweens

namespace {

// One panel with both a rect and a group, so that moving, scaling and fading can be tested on the
// same object.
struct TweenScene {
    World w;
    GameObject& canvasObj = w.CreateObject("Canvas");
    GameObject& obj = w.CreateObject("Panel", &canvasObj);
    UiRect& rect = obj.AddComponent<UiRect>();
    UiGroup& group = obj.AddComponent<UiGroup>();
    TweenScene() {
        w.makeCurrent();
        canvasObj.AddComponent<UiCanvas>();
    }
    void step(int n) {
        for (int i = 0; i < n; ++i) w.Step();
    }
};

}  // namespace

TEST(UiTween, SequencesRunStepsInOrderOnScaledOrUnscaledTime) {
    struct Case {
        const char* what;
        bool unscaled;
        float timeScale;
        bool moves;
    };
    const Case cases[] = {
        {"scaled, running", false, 1, true},
        {"scaled, paused", false, 0, false},
        {"unscaled, paused", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TweenScene s;
        // A scale of 0 stops game time. The same sequence must then stand still, or run on as
        // usual when it is marked unscaled.
        s.w.time().timeScale = c.timeScale;
        std::vector<std::string> log;
        // The move takes the first half second. The scale follows it, and the fade is joined to
        // the scale, so the two start together; the whole lasts one second, or 60 frames.
        Tween::Sequence()
            .then(Tween::Move(s.rect, {100, 0}, 0.5f).onComplete([&] { log.push_back("moved"); }))
            .then(Tween::Scale(s.obj, {2, 2, 1}, 0.5f))
            .join(Tween::Fade(s.group, 0, 0.25f))
            .unscaled(c.unscaled)
            .onComplete([&] { log.push_back("done"); })
            .play(s.rect);
        s.step(15);  // a quarter of a second
        // 0.25 of 0.5 seconds is half the way at a constant speed, so 50 of 100.
        EXPECT_NEAR(s.rect.anchoredPosition.x, c.moves ? 50 : 0, 1);
        EXPECT_EQ(s.obj.localScale().x, 1) << "the second step waits for the first";
        // 31 frames in total, just past the first half second: the move has reported its end and
        // the scale has barely begun.
        s.step(16);
        EXPECT_EQ(log.empty(), !c.moves);
        if (c.moves) {
            EXPECT_LT(s.obj.localScale().x, 1.2f);
        }
        // 62 frames in total, past the full second. The end values are compared exactly, because a
        // finished tween lands on its target.
        s.step(31);
        if (c.moves) {
            EXPECT_EQ(log, (std::vector<std::string>{"moved", "done"}));
            EXPECT_EQ(s.rect.anchoredPosition.x, 100);
            EXPECT_EQ(s.obj.localScale().x, 2);
            EXPECT_EQ(s.group.alpha, 0);
        } else {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(s.rect.anchoredPosition.x, 0);
        }
    }
}

TEST(UiTween, DelaysLoopsEasesAndNumbers) {
    TweenScene s;
    std::vector<float> counted;
    int completions = 0;
    Tween::Number(0, 1000, 0.5f, [&](float v) { counted.push_back(v); })
        .delay(0.25f)
        .ease(Ease::OutQuad)
        .onComplete([&] { ++completions; })
        .play(s.rect);
    // Runs beside the counter with the same owner. Four passes of 0.25 seconds last one second,
    // and an even number of passes ends at the start.
    Tween::Move(s.rect, {60, 0}, 0.25f).loops(4, TweenLoop::PingPong).play(s.rect);
    // 14 frames are about 0.23 seconds, just short of the 0.25 delay, so the callback must not
    // have run even with the starting value.
    s.step(14);
    EXPECT_TRUE(counted.empty()) << "still in its delay";
    s.step(16);  // half a second: the counter is 0.25 s in, past half way (eased out)
    ASSERT_FALSE(counted.empty());
    // Half way through its time OutQuad gives 1 - 0.5 x 0.5 = 0.75, so about 750; a constant speed
    // would give 500 and fail.
    EXPECT_GT(counted.back(), 600);
    EXPECT_LT(counted.back(), 800);
    EXPECT_NEAR(s.rect.anchoredPosition.x, 0, 4) << "two passes of the ping-pong: back";
    s.step(32);
    EXPECT_EQ(counted.back(), 1000);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(s.rect.anchoredPosition.x, 0) << "four passes end where they began";
    // The counter may repeat a value but must not run backwards.
    for (size_t i = 1; i < counted.size(); ++i) EXPECT_GE(counted[i], counted[i - 1]);
}

TEST(UiTween, TweensEndWithTheirOwnerOrTheirTargetWithoutTheirCallback) {
    struct Case {
        const char* what;
        int ending;  // 0 destroy owner's object, 1 disable owner, 2 destroy target, 3 kill
    };
    for (const Case& c : {Case{"owner's object destroyed", 0}, Case{"owner disabled", 1},
                          Case{"target destroyed", 2}, Case{"killed", 3}}) {
        SCOPED_TRACE(c.what);
        TweenScene s;
        // The owner is a separate object from the one being moved, so the loss of either can be
        // tested alone.
        GameObject& ownerObj = s.w.CreateObject("Owner", &s.canvasObj);
        UiRect& owner = ownerObj.AddComponent<UiRect>();
        bool called = false;
        TweenHandle h =
            Tween::Move(s.rect, {100, 0}, 0.5f).onComplete([&] { called = true; }).play(owner);
        // Ten frames of the thirty, so the panel stands at about 33 of 100 and the tween is
        // certainly under way.
        s.step(10);
        EXPECT_TRUE(h.running());
        switch (c.ending) {
            case 0:
                s.w.Destroy(ownerObj);
                break;  // gone at the end of the next frame
            case 1:
                owner.setEnabled(false);
                break;
            case 2:
                s.w.Destroy(s.obj);
                break;
            case 3:
                h.kill();
                break;
        }
        s.step(1);
        // The rect went with its object, so reading it would touch freed memory; this case leaves
        // the loop before the position checks.
        if (c.ending == 2) {  // the target is gone: only the tween's end is left to see
            s.step(60);
            EXPECT_FALSE(called);
            EXPECT_FALSE(h.running());
            continue;
        }
        const float at = s.rect.anchoredPosition.x;
        // Destroying the owner takes effect at the end of a frame, so the tween may move once
        // more: 11 frames give about 37, still under 40.
        EXPECT_LT(at, 40);
        // Twice the tween's full length, so one that was still alive would have moved on and
        // called back by now.
        s.step(60);
        EXPECT_FALSE(called);
        EXPECT_FALSE(h.running());
        EXPECT_EQ(s.rect.anchoredPosition.x, at);
    }
    // Killed with `complete`: at the end at once, with the callback.
    TweenScene s;
    bool called = false;
    TweenHandle h =
        Tween::Move(s.rect, {100, 0}, 0.5f).onComplete([&] { called = true; }).play(s.rect);
    s.step(3);
    // No step follows, so the end position and the callback have to come from within this call.
    h.kill(true);
    EXPECT_TRUE(called);
    EXPECT_EQ(s.rect.anchoredPosition.x, 100);
}

TEST(UiTween, AnOpenCloseTweenReportsArrivalAndTurnsBackMidway) {
    TweenScene s;
    UiTweenToggle& t = s.obj.AddComponent<UiTweenToggle>();
    t.closedValue = {0, -900, 0};
    t.openValue = {0, 0, 0};
    t.duration = 0.5f;
    // Places the panel at its closed value without a tween, before the listeners are added, so the
    // log starts empty.
    t.Snap(false);
    std::vector<std::string> log;
    t.onOpened.push_back([&] { log.push_back("opened"); });
    t.onClosed.push_back([&] { log.push_back("closed"); });
    s.w.time().timeScale = 0;  // a paused game: menus still move
    t.Toggle();
    // Tells which way the tween is heading, not where it is: true at once, while the panel still
    // stands at its closed place.
    EXPECT_TRUE(t.isOpen());
    // 15 frames are half of the 0.5 seconds, so the panel is between its two ends.
    s.step(15);
    EXPECT_TRUE(t.isMoving());
    const float midway = s.rect.anchoredPosition.y;
    EXPECT_GT(midway, -900);
    EXPECT_LT(midway, 0);
    t.Toggle();  // back before it arrived: no "opened"
    // 40 frames are about 0.67 seconds, longer than a full run, so the way back is finished
    // whatever point it turned at.
    s.step(40);
    // Only arrivals are reported, so the opening that was turned back leaves no entry.
    EXPECT_EQ(log, std::vector<std::string>{"closed"});
    EXPECT_EQ(s.rect.anchoredPosition.y, -900);
    t.Open();
    s.step(40);
    EXPECT_EQ(log, (std::vector<std::string>{"closed", "opened"}));
    EXPECT_EQ(s.rect.anchoredPosition.y, 0);
}
