// The interface's event system: a press captures the pointer for the widget
// under it, a release inside is a click and a release outside is none, a drag
// goes to the scroll view under the press, and a press on the interface never
// reaches the game's input (no barrel fires, the ball does not steer).
#include <gtest/gtest.h>

#include <sstream>

#include "platform/InputScript.h"
#include "platform/app/GameLoop.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSprite.h"
#include "platform/ui/UiToggle.h"
#include "tests/TestScene.h"

using namespace cc;
using Type = InputEvent::Type;

namespace {

// A canvas with one button (100 x 100 at the screen's bottom-left corner, at
// 50..150 on both axes) and a plain blocking panel beside it.
struct ButtonScene : testing_support::TestScene {
    // The members initialise in the order they are declared, and makeButton uses canvasObj, so the
    // canvas object has to stay above the button. The world comes from the base class and exists
    // before any of them.
    GameObject& canvasObj = w.CreateObject("Canvas");
    UiCanvas& canvas = canvasObj.AddComponent<UiCanvas>();
    UiButton& button = makeButton();
    // Set to zero after makeButton has run. That is harmless because the handler only keeps the
    // scene's address and counts later, when a click arrives.
    int clicks = 0;

    // setFixed takes the anchor, the size and the position. With the pivot in the middle, a size
    // of 100 at (100, 100) gives 50..150, and the panel at (300, 100) covers 250..350 across.
    UiButton& makeButton() {
        GameObject& o = w.CreateObject("Button", &canvasObj);
        o.AddComponent<UiRect>().setFixed({0, 0}, {100, 100}, {100, 100});
        o.AddComponent<UiSprite>();
        UiButton& b = o.AddComponent<UiButton>();
        b.onClick.push_back([this](UiButton&) { ++clicks; });
        GameObject& panel = w.CreateObject("Panel", &canvasObj);
        panel.AddComponent<UiRect>().setFixed({0, 0}, {100, 100}, {300, 100});
        // A sprite with no widget beside it is enough to take presses, which is what the panel is
        // for.
        panel.AddComponent<UiSprite>();
        return b;
    }
    // The event counts at once, before any step. The id tells fingers apart, so a touch needs the
    // same one from press to release.
    void send(Type t, Vec2 at, int id = 0) { w.input().apply({0, t, id, at}); }
};

}  // namespace

// Each case presses at one point and releases at another. A click needs both inside 50..150, so
// (140, 60) counts, while (300, 100) on the panel and (400, 400) on nothing do not.
TEST(UiEvents, AClickIsAReleaseInsideTheWidgetThatTookThePress) {
    struct Case {
        const char* what;
        bool touch;
        Vec2 down, up;
        int clicks;
    };
    const Case cases[] = {
        {"mouse: release inside", false, {100, 100}, {140, 60}, 1},
        {"mouse: release outside", false, {100, 100}, {400, 400}, 0},
        {"mouse: release on another element", false, {100, 100}, {300, 100}, 0},
        {"mouse: press outside, release inside", false, {400, 400}, {100, 100}, 0},
        {"touch: release inside", true, {100, 100}, {101, 99}, 1},
        {"touch: release outside", true, {100, 100}, {100, 300}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so the click count starts from zero and no press is left
        // over.
        ButtonScene s;
        s.send(c.touch ? Type::TouchDown : Type::PointerDown, c.down, 2);
        s.step();
        // The extra parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the comma inside the braces. Only the case that presses at (400, 400)
        // expects false.
        EXPECT_EQ(s.button.isPressed(), (c.down == Vec2{100, 100}));
        // The move and the release come in the same frame, with no step between them.
        s.send(c.touch ? Type::TouchMove : Type::PointerMove, c.up, 2);
        s.send(c.touch ? Type::TouchUp : Type::PointerUp, c.up, 2);
        EXPECT_EQ(s.clicks, 0) << "clicks arrive in the frame's updates";
        s.step();
        EXPECT_EQ(s.clicks, c.clicks);
        // The pressed state ends with the release wherever it happens, including outside the
        // button.
        EXPECT_FALSE(s.button.isPressed());
    }
}

// Who owns a pointer is settled at the press and holds until its release, wherever it moves. The
// filtered queries hide the interface's pointers from the game, while the raw ones still show
// them.
TEST(UiEvents, PressesOnTheInterfaceNeverReachTheGamesQueries) {
    ButtonScene s;
    Input& in = s.w.input();
    // The mouse on the button: no press, hold or release for the game, until after release.
    s.send(Type::PointerDown, {100, 100});
    // No step has run yet: the press is claimed as the event arrives, so the game cannot see it
    // even for one frame.
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_FALSE(in.GetMouseButton(0));
    EXPECT_TRUE(in.IsPointerOverUI());
    EXPECT_TRUE(in.rawMouseButton());
    s.step();
    s.send(Type::PointerMove, {400, 400});  // dragged off the button: still the interface's
    EXPECT_FALSE(in.GetMouseButton(0));
    EXPECT_TRUE(in.IsPointerOverUI());
    s.send(Type::PointerUp, {400, 400});
    EXPECT_FALSE(in.GetMouseButtonUp(0));
    s.step();
    // A finger on the blocking panel; another on the game.
    s.send(Type::TouchDown, {300, 100}, 1);
    s.send(Type::TouchDown, {300, 700}, 2);
    // ASSERT, because the next line reads touch 0. The index counts only the game's touches, so
    // finger 2 is found at index 0 while the interface holds finger 1.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 2);
    EXPECT_EQ(in.rawTouches().size(), 2u);
    EXPECT_TRUE(in.IsPointerOverUI(1));
    EXPECT_FALSE(in.IsPointerOverUI(2));
    // A press on the game that moves over the interface stays the game's.
    s.send(Type::PointerDown, {400, 400});
    s.send(Type::PointerMove, {100, 100});
    EXPECT_TRUE(in.GetMouseButton(0));
}

// Checks the same ownership from the game's side, with a ball resting in a barrel that a press
// would fire.
TEST(UiEvents, AButtonPressFiresNoBarrelAndSteersNoBall) {
    struct Case {
        const char* what;
        Type down, up;
        Vec2 at;
        bool reachesGame;
    };
    const Case cases[] = {
        {"mouse on the button", Type::PointerDown, Type::PointerUp, {100, 100}, false},
        {"touch on the button", Type::TouchDown, Type::TouchUp, {100, 100}, false},
        {"touch on the panel", Type::TouchDown, Type::TouchUp, {300, 100}, false},
        {"mouse beside them", Type::PointerDown, Type::PointerUp, {270, 700}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonScene s;
        Barrel& b = s.barrel({0, 0, 0});
        CharacterBall& ball = s.caughtBall(b);
        s.send(c.down, c.at, 4);
        // Read before the step, so it shows the input itself; the check after the step shows what
        // the ball did with it.
        EXPECT_EQ(ball.IsInputDown(), c.reachesGame);
        s.step();
        // No caught barrel means the ball has been fired, and that must be so exactly when the
        // press reached the game.
        EXPECT_EQ(ball.CaughtBarrel() == nullptr, c.reachesGame) << "fired";
        s.send(c.up, c.at, 4);
        s.step();
    }
}

TEST(UiEvents, AScriptedPressOnAButtonClicksItThroughTheFrameLoop) {
    ButtonScene s;
    GameLoop loop(s.w);
    // The same path as --input files: frames, then the loop applies and steps.
    const std::string script = R"({"format": "cannonclimb-input", "version": 1}
{"f": 2, "e": "pointer_down", "x": 120.0, "y": 80.0}
{"f": 5, "e": "pointer_up", "x": 120.0, "y": 80.0}
)";
    std::istringstream in(script);
    loop.setScript(readInputScript(in, "press.jsonl"));
    // Eight frames run past the release on frame 5 and leave room for the update that delivers the
    // click.
    for (int i = 0; i < 8; ++i) loop.stepFrame();
    EXPECT_EQ(s.clicks, 1);
}

// Separates taking a press from acting on it. Turning interactable off, on the button or on a
// group above it, stops the click but still keeps the press from the game; turning blocksRaycasts
// off lets the press through, so there is no click either.
TEST(UiEvents, DisabledWidgetsAndGroupsTakeThePressButDoNotClick) {
    struct Case {
        const char* what;
        bool buttonOn, groupInteractable, groupBlocks;
        bool taken, clicked;
    };
    const Case cases[] = {
        {"interactable", true, true, true, true, true},
        {"button not interactable", false, true, true, true, false},
        {"group not interactable", true, false, true, true, false},
        {"group lets presses through", true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonScene s;
        s.button.interactable = c.buttonOn;
        // The group sits on the canvas object, the button's parent, so its flags have to reach
        // down to the button.
        UiGroup& g = s.canvasObj.AddComponent<UiGroup>();
        g.interactable = c.groupInteractable;
        g.blocksRaycasts = c.groupBlocks;
        s.send(Type::PointerDown, {100, 100});
        // Asked while the button is still held, since the release below ends the capture.
        EXPECT_EQ(s.w.input().takenByInterface(Input::kMouse), c.taken);
        s.send(Type::PointerUp, {100, 100});
        s.step();
        EXPECT_EQ(s.clicks, c.clicked ? 1 : 0);
    }
}

TEST(UiEvents, ActionsGoToTheNearestReceiverThenToTheContext) {
    struct Receiver : Component, UiActionReceiver {
        std::vector<std::string> got;
        bool OnUiAction(const std::string& a, UiWidget&) override {
            got.push_back(a);
            // True means the action was handled and stops there; false passes it on to the
            // context. Only "Close" is kept.
            return a == "Close";
        }
    };
    ButtonScene s;
    Receiver& r = s.canvasObj.AddComponent<Receiver>();
    std::vector<std::string> global;
    UiContext::of(s.w).setAction("Pause", [&](UiWidget&) { global.push_back("Pause"); });
    int sounds = 0;
    // Click hooks run on every click, whoever handles the action, so "Nobody" is counted too.
    UiContext::of(s.w).addClickHook([&](UiWidget&) { ++sounds; });
    for (const char* action : {"Close", "Pause", "Nobody"}) {
        s.button.action = action;
        s.button.Click();
        // Each click is delivered before the loop gives the button its next action name.
        s.step();
    }
    EXPECT_EQ(r.got, (std::vector<std::string>{"Close", "Pause", "Nobody"}));
    EXPECT_EQ(global, std::vector<std::string>{"Pause"});
    EXPECT_EQ(sounds, 3);
    EXPECT_EQ(s.clicks, 3);
}

TEST(UiEvents, ATogglesClickFlipsItAndShowsItsGraphic) {
    ButtonScene s;
    GameObject& o = s.w.CreateObject("Toggle", &s.canvasObj);
    // Anchored to the top-right corner and moved 40 in on both axes: on a 540 x 960 screen the
    // centre is (500, 920), where the presses below land.
    o.AddComponent<UiRect>().setFixed({1, 1}, {80, 80}, {-40, -40});
    GameObject& check = s.w.CreateObject("Check", &o);
    UiToggle& t = o.AddComponent<UiToggle>();
    t.onGraphic = &check;
    std::vector<bool> seen;
    t.onValueChanged.push_back([&](UiToggle&, bool on) { seen.push_back(on); });
    // The first step brings the graphic in line with the toggle, which starts off, so the object
    // is hidden before any click.
    s.step();
    EXPECT_FALSE(check.activeSelf());
    // Two clicks take it on and off again. Press and release fall within one frame here and still
    // make a click.
    for (int i = 0; i < 2; ++i) {
        s.send(Type::PointerDown, {500, 920});
        s.send(Type::PointerUp, {500, 920});
        s.step();
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(check.activeSelf());
}
