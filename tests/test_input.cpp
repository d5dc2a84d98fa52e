// Input from the window and from files: letterbox mapping, SDL event
// translation, input files and the shared frame loop that applies them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/InputScript.h"
#include "platform/World.h"
#include "platform/app/GameLoop.h"
#include "platform/app/Options.h"
#include "platform/app/Session.h"
#include "platform/render/Camera.h"
#include "platform/sdl/GameArea.h"
#include "platform/sdl/SdlInput.h"
#include "run/FixedWidthCamera.h"
#include "tests/ProgramRun.h"

using namespace cc;
using Type = InputEvent::Type;

// ---------------------------------------------------------------- letterbox

TEST(InputLetterbox, FitsThePortraitAreaIntoAnyWindow) {
    struct Case {
        const char* what;
        float winW, winH;
        Letterbox expected;
    };
    // The scale is the smaller of winW / 540 and winH / 960, and the space left over is split
    // evenly between the two bars. For 1920 x 1080 that is min(3.556, 1.125) = 1.125, so the area
    // is 607.5 wide and starts at x = (1920 - 607.5) / 2 = 656.25.
    const Case cases[] = {
        {"exact fit", 540, 960, {0, 0, 540, 960, 1}},
        {"exact fit, doubled", 1080, 1920, {0, 0, 1080, 1920, 2}},
        {"wide window: bars left and right", 1920, 1080, {656.25f, 0, 607.5f, 1080, 1.125f}},
        {"tall window: bars above and below", 540, 1200, {0, 120, 540, 960, 1}},
        {"small tall window", 270, 600, {0, 60, 270, 480, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Letterbox b = fitLetterbox(c.winW, c.winH, 540, 960);
        EXPECT_FLOAT_EQ(b.x, c.expected.x);
        EXPECT_FLOAT_EQ(b.y, c.expected.y);
        EXPECT_FLOAT_EQ(b.w, c.expected.w);
        EXPECT_FLOAT_EQ(b.h, c.expected.h);
        EXPECT_FLOAT_EQ(b.scale, c.expected.scale);
    }
}

TEST(InputLetterbox, MapsWindowPixelsToGamePixelsWithOriginBottomLeft) {
    struct Case {
        const char* what;
        float winW, winH;
        Vec2 window, game;
    };
    // Window y runs down and game y runs up, so x = (wx - box.x) / scale and y = 960 - (wy -
    // box.y) / scale. Points in a bar are not clamped: (0, 540) in the wide window gives x = (0 -
    // 656.25) / 1.125 = -583.33 and y = 960 - 540 / 1.125 = 480.
    const Case cases[] = {
        {"exact fit, top-left", 540, 960, {0, 0}, {0, 960}},
        {"exact fit, bottom-right", 540, 960, {540, 960}, {540, 0}},
        {"exact fit, a point", 540, 960, {100, 200}, {100, 760}},
        {"wide, left edge of the area", 1920, 1080, {656.25f, 1080}, {0, 0}},
        {"wide, centre", 1920, 1080, {960, 540}, {270, 480}},
        {"wide, in the left bar", 1920, 1080, {0, 540}, {-583.333333f, 480}},
        {"tall, top edge of the area", 540, 1200, {540, 120}, {540, 960}},
        {"tall, in the bottom bar", 540, 1200, {270, 1200}, {270, -120}},
        {"doubled (high-DPI pixels)", 1080, 1920, {540, 960}, {270, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Letterbox b = fitLetterbox(c.winW, c.winH, 540, 960);
        Vec2 g = windowToGame(c.window, b, 960);
        EXPECT_NEAR(g.x, c.game.x, 1e-3);
        EXPECT_NEAR(g.y, c.game.y, 1e-3);
        // The inverse has to hold in the bars too, which is why neither direction may clamp: a
        // clamped point could not find its way back to the window position it came from.
        Vec2 back = gameToWindow(g, b, 960);
        EXPECT_NEAR(back.x, c.window.x, 1e-3);
        EXPECT_NEAR(back.y, c.window.y, 1e-3);
    }
}

TEST(InputLetterbox, TheGameAreaTakesTheWindowsShapeWithinThePortraitRange) {
    struct Case {
        const char* what;
        int winW, winH;
        GameArea area;
        Letterbox box;
    };
    // The area stays 540 wide and its height follows the window, 540 * winH / winW, held to 720
    // through 1260. 500 x 1100 gives 1188 and needs no bars. 1000 x 700 would give 378, is raised
    // to 720, and then fits at scale 700 / 720, leaving bars of (1000 - 525) / 2 = 237.5. A window
    // of size zero gets the 540 x 960 area and an empty box, so there is no division by its width
    // to worry about in the expected values.
    const Case cases[] = {
        {"9:16 phone", 540, 960, {540, 960}, {0, 0, 540, 960, 1}},
        {"9:16 at twice the pixels", 1080, 1920, {540, 960}, {0, 0, 1080, 1920, 2}},
        {"narrow: taller screen, no bars", 500, 1100, {540, 1188}, {0, 0, 500, 1100, 500.f / 540}},
        {"the tallest shape, 9:21", 540, 1260, {540, 1260}, {0, 0, 540, 1260, 1}},
        {"taller still: bars above and below",
         400,
         1200,
         {540, 1260},
         {0, 133.33333f, 400, 933.33333f, 400.f / 540}},
        {"the widest shape, 3:4", 810, 1080, {540, 720}, {0, 0, 810, 1080, 1.5f}},
        {"wide: 3:4 with bars at the sides",
         1000,
         700,
         {540, 720},
         {237.5f, 0, 525, 700, 700.f / 720}},
        {"landscape desktop", 1920, 1080, {540, 720}, {555, 0, 810, 1080, 1.5f}},
        {"no window yet", 0, 0, {540, 960}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The area is chosen first and the letterbox is then fitted to that area, so bars appear
        // just where the height limits stopped the area from following the window.
        GameArea a = GameArea::forWindow(c.winW, c.winH);
        EXPECT_EQ(a, c.area) << a.width << " x " << a.height;
        Letterbox b = fitLetterbox(static_cast<float>(c.winW), static_cast<float>(c.winH),
                                   static_cast<float>(a.width), static_cast<float>(a.height));
        // The boxes need a tolerance here because scales such as 400 / 540 have no exact float
        // value, unlike the halves and eighths of the fixed 540 x 960 table.
        EXPECT_NEAR(b.x, c.box.x, 1e-3);
        EXPECT_NEAR(b.y, c.box.y, 1e-3);
        EXPECT_NEAR(b.w, c.box.w, 1e-3);
        EXPECT_NEAR(b.h, c.box.h, 1e-3);
        EXPECT_NEAR(b.scale, c.box.scale, 1e-6);
    }
    // A high-DPI window gives its size in points and pixels: the same area from both.
    EXPECT_EQ(GameArea::forWindow(500, 1100), GameArea::forWindow(1000, 2200));
    // 540 * 700 / 333 is about 1135.1, not a whole number, so this pair also checks that the
    // rounding depends on the window's ratio and not on its size.
    EXPECT_EQ(GameArea::forWindow(333, 700), GameArea::forWindow(666, 1400));
}

// ---------------------------------------------------------------- SDL events

namespace {

// Positions are in window coordinates with y running down. `which` tells a real mouse (0 here)
// from the mouse events SDL makes out of touches, which carry SDL_TOUCH_MOUSEID.
SDL_Event mouseButton(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// SDL gives finger positions as fractions of the window, 0 to 1 from the top-left corner, and its
// finger ids can be any number; the translator turns them into small ids counted from 0.
SDL_Event finger(Uint32 type, SDL_FingerID id, float nx, float ny) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}
// `repeat` marks the extra key-down events the system sends while a key is held, which play
// ignores but Backspace uses in text mode.
SDL_Event key(bool down, SDL_Keycode code, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// The builders leave the other fields at InputEvent's defaults, the frame included, so the results
// can be compared with what SdlInput emits. Tests that care about the frame stamp it afterwards.
InputEvent ev(Type t, Vec2 pos = {}, int id = 0) {
    InputEvent e;
    e.type = t;
    e.pos = pos;
    e.id = id;
    return e;
}
InputEvent keyEv(Type t, Key k) {
    InputEvent e;
    e.type = t;
    e.key = k;
    return e;
}
InputEvent textEv(const std::string& text) {
    InputEvent e;
    e.type = Type::Text;
    e.text = text;
    return e;
}
SDL_Event typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array, so the copy is bounded by that array's size and
    // ends in a zero byte; a longer string would be cut short.
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return e;
}
InputEvent screenEv(int w, int h) {
    InputEvent e;
    e.type = Type::Screen;
    e.width = w;
    e.height = h;
    return e;
}

class InputSdlEvents : public ::testing::Test {
  protected:
    // With no bars and a scale of 2, expected positions are easy to work out: halve the window
    // point and flip y. (540, 960) becomes (270, 960 - 480) = (270, 480).
    InputSdlEvents() { in.setWindowSize(1080, 1920); }  // exact fit at twice the size
    // One call stands for one batch of events, since they all go into the same output vector. What
    // is held, the finger ids and the text mode live in `in` and carry over from one call to the
    // next within a test.
    std::vector<InputEvent> feed(std::initializer_list<SDL_Event> evs) {
        std::vector<InputEvent> out;
        for (const SDL_Event& e : evs) in.translate(e, out);
        return out;
    }
    SdlInput in{540, 960};
};

}  // namespace

TEST_F(InputSdlEvents, MouseIsThePointer) {
    // The second and third events sit in opposite corners, which shows the flip: the window's
    // top-left is game (0, 960) and its bottom-right is (540, 0).
    auto out = feed({mouseButton(true, 540, 960), mouseMove(0, 0), mouseButton(false, 1080, 1920)});
    std::vector<InputEvent> expected = {ev(Type::PointerDown, {270, 480}),
                                        ev(Type::PointerMove, {0, 960}),
                                        ev(Type::PointerUp, {540, 0})};
    EXPECT_EQ(out, expected);
}

TEST_F(InputSdlEvents, ATapIsCountedOnceEvenWithSdlTouchEmulation) {
    // A real touch arrives as finger events and, on some systems, as emulated
    // mouse events marked with SDL_TOUCH_MOUSEID.
    auto out = feed({finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f),
                     mouseButton(true, 540, 960, SDL_TOUCH_MOUSEID),
                     mouseMove(540, 960, SDL_TOUCH_MOUSEID), finger(SDL_FINGERUP, 77, 0.5f, 0.5f),
                     mouseButton(false, 540, 960, SDL_TOUCH_MOUSEID)});
    // Five SDL events give four: the three marked as coming from touch are dropped, and the finger
    // itself produces each touch event followed by a pointer event at the same point. Letting the
    // emulated ones through would press the pointer twice for one tap.
    std::vector<InputEvent> expected = {
        ev(Type::TouchDown, {270, 480}, 0), ev(Type::PointerDown, {270, 480}),
        ev(Type::TouchUp, {270, 480}, 0), ev(Type::PointerUp, {270, 480})};
    EXPECT_EQ(out, expected);
}

TEST_F(InputSdlEvents, OnlyTheFirstFingerDrivesThePointer) {
    auto out =
        feed({finger(SDL_FINGERDOWN, 900, 0.0f, 0.0f), finger(SDL_FINGERDOWN, 901, 1.0f, 1.0f),
              finger(SDL_FINGERMOTION, 901, 0.5f, 1.0f), finger(SDL_FINGERUP, 900, 0.0f, 0.0f),
              finger(SDL_FINGERDOWN, 902, 0.25f, 0.5f)});
    // Finger 901 keeps id 1 after 900 lifts and does not take over the pointer, so its touch
    // cannot turn into a press halfway through. Finger 902 takes the free id 0 and with it the
    // pointer, although 901 is still down. Its position is (0.25 * 540, 960 - 0.5 * 960) = (135,
    // 480).
    std::vector<InputEvent> expected = {
        ev(Type::TouchDown, {0, 960}, 0), ev(Type::PointerDown, {0, 960}),
        ev(Type::TouchDown, {540, 0}, 1), ev(Type::TouchMove, {270, 0}, 1),
        ev(Type::TouchUp, {0, 960}, 0), ev(Type::PointerUp, {0, 960}),
        // The freed id 0 is reused, and the pointer follows the next first finger.
        ev(Type::TouchDown, {135, 480}, 0), ev(Type::PointerDown, {135, 480})};
    EXPECT_EQ(out, expected);
}

TEST_F(InputSdlEvents, MovesWithinABatchAreMergedIntoTheLatest) {
    // The three moves share one output vector, so each later one replaces the move before it.
    // Merging loses no press, because a move is only folded into another move; here (10, 10) and
    // (20, 20) vanish and (540, 960) remains as (270, 480).
    auto out = feed({mouseMove(10, 10), mouseMove(20, 20), mouseMove(540, 960)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], ev(Type::PointerMove, {270, 480}));
}

TEST_F(InputSdlEvents, KeysIgnoreRepeatsAndUnknownKeys) {
    auto out = feed({key(true, SDLK_SPACE), key(true, SDLK_SPACE, true), key(true, SDLK_q),
                     key(true, SDLK_7), key(false, SDLK_SPACE), key(true, SDLK_ESCAPE),
                     key(true, SDLK_KP_0)});
    // Seven key events leave five: the repeat of the space bar and the unmapped q give nothing.
    // The keypad 0 arrives as Alpha0, the same key as the digit row's 0.
    std::vector<InputEvent> expected = {
        keyEv(Type::KeyDown, Key::Space), keyEv(Type::KeyDown, Key::Alpha7),
        keyEv(Type::KeyUp, Key::Space), keyEv(Type::KeyDown, Key::Escape),
        keyEv(Type::KeyDown, Key::Alpha0)};
    EXPECT_EQ(out, expected);
}

// Typing a name: text and Backspace come through, letters and the space bar no longer steer
// or tap, Escape and Enter still work; out of text mode typed text is dropped.
TEST_F(InputSdlEvents, InTextModeTheKeyboardTypesInsteadOfPlaying) {
    // Out of text mode the roles are reversed: the typed x is dropped while the d key steers, as
    // Key::Right.
    auto out = feed({typed("x"), key(true, SDLK_d), key(false, SDLK_d)});
    EXPECT_EQ(out, (std::vector<InputEvent>{keyEv(Type::KeyDown, Key::Right),
                                            keyEv(Type::KeyUp, Key::Right)}));
    in.setTextMode(true);
    // The a key and the space bar are each followed by their text event, as SDL sends them. Just
    // the text may come out, or one keystroke would both type and steer or tap.
    out = feed({key(true, SDLK_a), typed("a"), key(true, SDLK_SPACE), typed(" "),
                key(true, SDLK_BACKSPACE), key(true, SDLK_BACKSPACE, true), key(true, SDLK_RETURN),
                key(false, SDLK_RETURN), key(true, SDLK_ESCAPE)});
    // Each Backspace press, repeats included, comes out as a down and an up at once, so holding
    // the key goes on deleting. Enter arrives as Key::Space, which is how it still confirms while
    // the space bar itself types a blank.
    EXPECT_EQ(out, (std::vector<InputEvent>{
                       textEv("a"), textEv(" "), keyEv(Type::KeyDown, Key::Backspace),
                       keyEv(Type::KeyUp, Key::Backspace), keyEv(Type::KeyDown, Key::Backspace),
                       keyEv(Type::KeyUp, Key::Backspace), keyEv(Type::KeyDown, Key::Space),
                       keyEv(Type::KeyUp, Key::Space), keyEv(Type::KeyDown, Key::Escape)}));
    // A key held from before typing began is still let go.
    in.setTextMode(false);
    // The returned events do not matter here; the call makes the translator note the key as held
    // before text mode begins.
    feed({key(true, SDLK_LEFT)});
    in.setTextMode(true);
    // If text mode swallowed this release, the game would go on reading Left as held after the key
    // was let go.
    EXPECT_EQ(feed({key(false, SDLK_LEFT)}),
              (std::vector<InputEvent>{keyEv(Type::KeyUp, Key::Left)}));
}

TEST_F(InputSdlEvents, ReleaseAllLetsGoOfEverythingHeld) {
    auto out = feed({mouseButton(true, 540, 960), key(true, SDLK_SPACE)});
    // The presses are cleared away so that the comparison below sees the releases alone.
    out.clear();
    in.releaseAll(out);
    // The pointer is released where it was last seen, (540, 960) in the window, so the game gets a
    // normal release at a known point and not one at the origin.
    std::vector<InputEvent> expected = {ev(Type::PointerUp, {270, 480}),
                                        keyEv(Type::KeyUp, Key::Space)};
    EXPECT_EQ(out, expected);
    out.clear();
    // A second call finds nothing held: the first one must also forget what it released, or the
    // game would get a release with no press before it.
    in.releaseAll(out);
    EXPECT_TRUE(out.empty());
}

TEST(InputSdlEventsReshaped, ClicksAndTouchesMapExactlyIntoTheWindowsGameArea) {
    struct Case {
        const char* what;
        int winW, winH;
        int clickX, clickY;    // window points
        float touchX, touchY;  // fractions of the window
        Vec2 click, touch;     // game points
    };
    // Clicks come in window points and touches in fractions of the window, and both must land on
    // the same game points. In the 400 x 1200 window the area is 540 x 1260 at scale 400 / 540
    // with a top bar of 133.33, so a click at y = 0 maps to 1260 + 133.33 * 540 / 400 = 1440,
    // above the screen.
    const Case cases[] = {
        {"narrow, centre", 500, 1100, 250, 550, 0.5f, 0.5f, {270, 594}, {270, 594}},
        {"narrow, corners", 500, 1100, 0, 0, 1, 1, {0, 1188}, {540, 0}},
        {"wide, centre", 1000, 700, 500, 350, 0.5f, 0.5f, {270, 360}, {270, 360}},
        {"wide, left edge of the area", 1000, 700, 0, 700, 0.2375f, 0, {-244.285714f, 0}, {0, 720}},
        {"very tall, in the top bar", 400, 1200, 200, 0, 1, 1, {270, 1440}, {540, -180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdlInput in{540, 960};
        // Both calls are needed: the window size sets the letterbox's outer bounds and the game
        // size the area inside it. With setWindowSize alone the translator would go on mapping
        // into the 540 x 960 area it was built with.
        in.setWindowSize(c.winW, c.winH);
        GameArea a = GameArea::forWindow(c.winW, c.winH);
        in.setGameSize(a.width, a.height);
        std::vector<InputEvent> out;
        in.translate(mouseButton(true, c.clickX, c.clickY), out);
        in.translate(mouseButton(false, c.clickX, c.clickY), out);
        in.translate(finger(SDL_FINGERDOWN, 5, c.touchX, c.touchY), out);
        // The click gives a down and an up, the finger a touch-down and a pointer-down. The
        // indexes below rely on this order, so a wrong count ends the test before they are used.
        ASSERT_EQ(out.size(), 4u);  // the finger also drives the pointer
        EXPECT_NEAR(out[0].pos.x, c.click.x, 1e-3);
        EXPECT_NEAR(out[0].pos.y, c.click.y, 1e-3);
        EXPECT_EQ(out[1].type, Type::PointerUp);
        EXPECT_EQ(out[2].type, Type::TouchDown);
        EXPECT_NEAR(out[2].pos.x, c.touch.x, 1e-3);
        EXPECT_NEAR(out[2].pos.y, c.touch.y, 1e-3);
        // The pointer event made from a finger repeats the touch's position exactly, so this is
        // compared without a tolerance.
        EXPECT_EQ(out[3].pos, out[2].pos);
    }
}

TEST(InputSdlEventsReshaped, EventsMapIntoTheAreaInForceWhenTheyArrive) {
    SdlInput in{540, 960};
    in.setWindowSize(500, 1100);
    std::vector<InputEvent> out;
    // At 500 / 540 the 960-high area leaves bars of 105.56, and y = 960 - (550 - 105.56) * 540 /
    // 500 = 480, the middle of the old area.
    in.translate(mouseMove(250, 550), out);  // still the 9:16 area, letterboxed
    in.setGameSize(540, 1188);
    // The same window point now maps to 1188 - 550 * 540 / 500 = 594, the middle of the new area.
    // The event already in `out` keeps its old position, so a change of shape does not move
    // earlier input.
    in.translate(mouseButton(true, 250, 550), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0].pos.y, 480, 1e-3);
    EXPECT_NEAR(out[1].pos.y, 594, 1e-3);
    EXPECT_EQ(in.gameHeight(), 1188);
}

// ---------------------------------------------------------------- input files

TEST(InputScript, WritesAndReadsBackEveryEventBitForBit) {
    // The coordinates are picked to break a writer that rounds. 0.1f and 1 / 3 have no exact
    // decimal short form, 539.99994f is the float just below 540, and 3.0e-38f is close to the
    // smallest normal float. Frames never go down and some repeat, as the reader requires and
    // allows.
    std::vector<InputEvent> events = {
        [] {
            auto e = ev(Type::PointerDown, {270.0f, 480.0f});
            e.frame = 0;
            return e;
        }(),
        [] {
            auto e = ev(Type::PointerMove, {0.1f, 1e-7f});
            e.frame = 3;
            return e;
        }(),
        [] {
            auto e = ev(Type::PointerUp, {539.99994f, -12.345678f});
            e.frame = 3;
            return e;
        }(),
        [] {
            auto e = ev(Type::TouchDown, {1.0f / 3.0f, 959.5f}, 2);
            e.frame = 7;
            return e;
        }(),
        [] {
            // The x value lies just inside the range the reader accepts for positions, so the
            // limit must not cut off large but legal values.
            auto e = ev(Type::TouchMove, {99999.992f, 3.0e-38f}, 2);
            e.frame = 8;
            return e;
        }(),
        [] {
            auto e = ev(Type::TouchUp, {5, 6}, 2);
            e.frame = 9;
            return e;
        }(),
        [] {
            auto e = keyEv(Type::KeyDown, Key::Alpha9);
            e.frame = 10;
            return e;
        }(),
        [] {
            // Screen events must be 540 wide and 720 to 1260 high to be read back, so the sample
            // sizes include both ends of that range.
            auto e = screenEv(540, 1188);
            e.frame = 10;
            return e;
        }(),
        [] {
            auto e = keyEv(Type::KeyUp, Key::Escape);
            e.frame = 100000;
            return e;
        }(),
        [] {
            auto e = screenEv(540, 1260);
            e.frame = 100000;
            return e;
        }(),
        [] {
            auto e = screenEv(540, 720);
            e.frame = 100001;
            return e;
        }(),
        [] {
            auto e = textEv("Zo\u00eb \"\\/");  // quotes, a backslash, two bytes of UTF-8
            e.frame = 100001;
            return e;
        }(),
        [] {
            auto e = keyEv(Type::KeyDown, Key::Backspace);
            e.frame = 100002;
            return e;
        }(),
    };
    std::stringstream file;
    // The reader expects the header on the first line; without it the events would be refused
    // before any was compared.
    file << inputScriptHeader() << "\n";
    for (const InputEvent& e : events) file << inputEventLine(e) << "\n";
    EXPECT_EQ(readInputScript(file, "mem"), events);
}

TEST(InputScript, ReadsTheDocumentedFormat) {
    // The sample also fixes what the reader forgives: a blank line, an unknown field (`later`), a
    // line ending in a carriage return, and whole numbers where a position may have a fraction.
    std::stringstream file(
        "{\"format\": \"cannonclimb-input\", \"version\": 1}\n"
        "\n"
        "{\"f\": 5, \"e\": \"touch_down\", \"id\": 0, \"x\": 10, \"y\": 20.5}\n"
        "{\"f\": 12, \"e\": \"pointer_down\", \"x\": 270.0, \"y\": 480.0, \"later\": true}\r\n"
        "{\"f\": 30, \"e\": \"key_down\", \"key\": \"space\"}\n"
        "{\"f\": 30, \"e\": \"screen\", \"w\": 540, \"h\": 1100}\n");
    auto events = readInputScript(file, "mem");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3], [] {
        auto e = screenEv(540, 1100);
        e.frame = 30;
        return e;
    }());
    EXPECT_EQ(events[0].frame, 5);
    EXPECT_EQ(events[0].type, Type::TouchDown);
    EXPECT_EQ(events[0].pos, Vec2(10, 20.5f));
    EXPECT_EQ(events[1].frame, 12);
    EXPECT_EQ(events[1].pos, Vec2(270, 480));
    EXPECT_EQ(events[2].key, Key::Space);
}

TEST(InputScript, RejectsBadFilesNamingTheLine) {
    const std::string header = "{\"format\": \"cannonclimb-input\", \"version\": 1}\n";
    const std::string ok = "{\"f\": 4, \"e\": \"key_down\", \"key\": \"1\"}\n";
    // `line` is the 1-based line the error must name, or 0 when the file is empty and there is
    // none. `message` need only occur somewhere in the text.
    struct Case {
        std::string text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"", 0, "no header"},
        {"{\"f\": 1, \"e\": \"key_down\", \"key\": \"1\"}\n", 1, "not an input file"},
        {"{\"format\": \"cannonclimb-input\", \"version\": 2}\n", 1, "version 2"},
        {header + ok + "{\"f\": 5, \"e\": \n", 3, "not valid JSON"},
        {header + "[1, 2]\n", 2, "JSON object"},
        {header + "{\"f\": 5, \"e\": \"jump\"}\n", 2, "unknown event \"jump\""},
        {header + "{\"f\": 5, \"e\": \"pointer_down\", \"x\": 1}\n", 2, "missing field \"y\""},
        {header + "{\"f\": 5, \"e\": \"touch_up\", \"x\": 1, \"y\": 2}\n", 2, "\"id\""},
        {header + "{\"f\": 5, \"e\": \"key_up\", \"key\": \"q\"}\n", 2, "unknown key \"q\""},
        {header + "{\"f\": -1, \"e\": \"key_up\", \"key\": \"1\"}\n", 2, "\"f\""},
        {header + "{\"f\": 1.5, \"e\": \"key_up\", \"key\": \"1\"}\n", 2, "whole number"},
        {header + "{\"f\": 2, \"e\": \"pointer_up\", \"x\": \"a\", \"y\": 2}\n", 2, "\"x\""},
        {header + ok + "\n" + "{\"f\": 3, \"e\": \"key_up\", \"key\": \"1\"}\n", 4,
         "frames must not decrease"},
        {header + "{\"f\": 0, \"e\": \"screen\", \"w\": 540}\n", 2, "missing field \"h\""},
        // Typed text: what a keyboard sends, never nothing, a control code or a flood.
        {header + "{\"f\": 0, \"e\": \"text\"}\n", 2, "missing field \"text\""},
        {header + "{\"f\": 0, \"e\": \"text\", \"text\": \"\"}\n", 2, "1 to 32 bytes"},
        {header + "{\"f\": 0, \"e\": \"text\", \"text\": \"" + std::string(33, 'a') + "\"}\n", 2,
         "1 to 32 bytes"},
        {header + "{\"f\": 0, \"e\": \"text\", \"text\": \"a\\nb\"}\n", 2, "control character"},
        {header + "{\"f\": 0, \"e\": \"text\", \"text\": 7}\n", 2, "must be a string"},
        {header + "{\"f\": 0, \"e\": \"screen\", \"w\": 0, \"h\": 960}\n", 2, "\"w\""},
        // Only the window's shapes: 540 wide, 720 (3:4) to 1260 (9:21) high.
        {header + "{\"f\": 0, \"e\": \"screen\", \"w\": 1, \"h\": 16384}\n", 2,
         "\"w\" is out of range: must be 540"},
        {header + "{\"f\": 0, \"e\": \"screen\", \"w\": 541, \"h\": 960}\n", 2, "\"w\""},
        {header + "{\"f\": 0, \"e\": \"screen\", \"w\": 540, \"h\": 719}\n", 2,
         "\"h\" is out of range: must be 720 to 1260"},
        {header + "{\"f\": 0, \"e\": \"screen\", \"w\": 540, \"h\": 1261}\n", 2, "\"h\""},
        {header + "{\"f\": 0, \"e\": \"screen\", \"w\": 540, \"h\": 16385}\n", 2,
         "\"h\" is out of range"},
        // Pointers and touches as far as a window could send them, fingers numbered from 0.
        {header + "{\"f\": 2, \"e\": \"pointer_up\", \"x\": 1e30, \"y\": 2}\n", 2,
         "\"x\" is out of range"},
        {header + "{\"f\": 2, \"e\": \"pointer_move\", \"x\": 1, \"y\": -100001}\n", 2,
         "\"y\" is out of range"},
        {header + "{\"f\": 2, \"e\": \"touch_move\", \"id\": 0, \"x\": 1e39, \"y\": 2}\n", 2,
         "\"x\" is out of range"},
        {header + "{\"f\": 2, \"e\": \"touch_down\", \"id\": 256, \"x\": 1, \"y\": 2}\n", 2,
         "\"id\" is out of range"},
        {header + "{\"f\": 2, \"e\": \"touch_down\", \"id\": -1, \"x\": 1, \"y\": 2}\n", 2,
         "\"id\""},
        {header + "{\"f\": 3000000000, \"e\": \"key_up\", \"key\": \"1\"}\n", 2, "\"f\""},
        {header + "{\"f\": 0, \"e\": \"screen\", \"w\": 540.5, \"h\": 960}\n", 2, "whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::stringstream file(c.text);
        try {
            readInputScript(file, "moves.jsonl");
            // Reached just when the reader returns without throwing, so a bad file that is
            // accepted fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const InputScriptError& e) {
            EXPECT_EQ(e.line(), c.line);
            std::string msg = e.what();
            EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
            std::string where = "moves.jsonl:" + std::to_string(c.line) + ":";
            if (c.line > 0) {
                // rfind with start position 0 can match only at the beginning, so the message must
                // open with the file and line. The empty file is left out because it has no line
                // to point to.
                EXPECT_EQ(msg.rfind(where, 0), 0u) << msg;
            }
        }
    }
}

// ---------------------------------------------------------------- frame loop

namespace {

// Notes, in each Update, the frames in which the pointer went down.
class PressLog : public Component {
  public:
    std::vector<int> pressFrames;  // World frameCount during the frame
    std::vector<Vec2> pressAt;
    // The press is read in Update, the way a game component sees it, so the log shows the frame in
    // which input takes effect and not the moment it was queued.
    void Update() override {
        if (world().input().GetMouseButtonDown()) {
            pressFrames.push_back(world().time().frameCount);
            pressAt.push_back(world().input().mousePosition());
        }
    }
    // Feeding the log into the state hash is what lets the replay test notice a press that moved
    // to another frame or point.
    void HashState(StateHasher& h) const override {
        for (int f : pressFrames) h.value(f);
        for (Vec2 p : pressAt) h.value(p);
    }
};

InputEvent at(int frame, InputEvent e) {
    e.frame = frame;
    return e;
}

}  // namespace

TEST(InputGameLoop, AppliesEachEventAtTheStartOfItsFrameAndRecordsIt) {
    World world;
    auto& log = world.CreateObject("log").AddComponent<PressLog>();
    GameLoop loop(world);
    // Frame 0 holds both a press and its release. The press must still be seen in that frame even
    // though the button is up again by the time Update runs, or quick taps would be lost.
    loop.setScript({at(0, ev(Type::PointerDown, {1, 2})), at(0, ev(Type::PointerUp, {1, 2})),
                    at(3, ev(Type::PointerDown, {3, 4})), at(4, ev(Type::PointerUp, {3, 4}))});
    std::string path = ::testing::TempDir() + "cc_loop_record.jsonl";
    {
        // The recorder lives in its own block so that it is destroyed, and its file finished,
        // before the file is loaded below. The loop outlives it, which is why it is detached
        // first.
        InputRecorder rec(path);
        loop.setRecorder(&rec);
        for (int f = 0; f < 6; ++f) {
            std::vector<InputEvent> live;
            if (f == 5)
                live.push_back(at(999, ev(Type::PointerDown, {5, 6})));  // frame is restamped
            // Live events are handed over next to the script, and the loop stamps them with its
            // own frame index. The 999 therefore turns up in the recording as 5, which keeps the
            // file's frames in order.
            loop.stepFrame(live);
        }
        loop.setRecorder(nullptr);
    }
    // Frame index f is the (f+1)-th step: frameCount reads f+1 inside it.
    EXPECT_EQ(log.pressFrames, (std::vector<int>{1, 4, 6}));
    EXPECT_EQ(log.pressAt, (std::vector<Vec2>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_TRUE(loop.scriptFinished());

    auto recorded = loadInputScript(path);
    // The recording holds scripted and live events alike, in the order they were applied, so that
    // playing it back needs nothing else.
    std::vector<InputEvent> expected = {
        at(0, ev(Type::PointerDown, {1, 2})), at(0, ev(Type::PointerUp, {1, 2})),
        at(3, ev(Type::PointerDown, {3, 4})), at(4, ev(Type::PointerUp, {3, 4})),
        at(5, ev(Type::PointerDown, {5, 6}))};
    EXPECT_EQ(recorded, expected);
}

TEST(InputGameLoop, ReplayingARecordingReproducesTheRun) {
    // Runs 20 frames in a new world with the same seed each time, so the input is the one thing
    // that can make two hashes differ. The recording is loaded before the lambda returns, because
    // the next run uses the same file name.
    auto run = [](const std::vector<InputEvent>& script, std::vector<InputEvent>* recordOut) {
        World world(3);
        world.CreateObject("log").AddComponent<PressLog>();
        GameLoop loop(world);
        loop.setScript(script);
        std::string path = ::testing::TempDir() + "cc_loop_replay.jsonl";
        {
            InputRecorder rec(path);
            loop.setRecorder(&rec);
            for (int f = 0; f < 20; ++f) loop.stepFrame();
            loop.setRecorder(nullptr);
        }
        if (recordOut) *recordOut = loadInputScript(path);
        return world.stateHash();
    };
    std::vector<InputEvent> script = {at(2, ev(Type::PointerDown, {10, 10})),
                                      at(2, ev(Type::PointerMove, {20, 10})),
                                      at(9, ev(Type::PointerUp, {20, 10})),
                                      at(30, ev(Type::PointerDown, {1, 1}))};  // after the run
    std::vector<InputEvent> recorded;
    std::uint64_t first = run(script, &recorded);
    // The event at frame 30 is never applied in a 20-frame run, so the recording stops at the
    // first three: it holds what happened, not what was planned.
    EXPECT_EQ(recorded, std::vector<InputEvent>(script.begin(), script.begin() + 3));
    EXPECT_EQ(run(recorded, nullptr), first);
    // Without this the equality above would prove little, as a hash that ignored input would pass
    // it too.
    EXPECT_NE(run({}, nullptr), first);
}

// ---------------------------------------------------------------- the screen's shape

namespace {

// Notes, in each Update, the world's screen size.
class ScreenLog : public Component {
  public:
    std::vector<std::pair<int, int>> sizes;  // one per frame
    // Reading the size inside Update shows what components would lay themselves out for in that
    // frame, so a screen event applied a frame late would show up as a shifted entry.
    void Update() override { sizes.emplace_back(world().screenWidth, world().screenHeight); }
};

}  // namespace

TEST(InputGameLoop, AScreenEventSetsTheWorldsScreenBeforeItsFrameAndIsRecorded) {
    World world;
    auto& log = world.CreateObject("log").AddComponent<ScreenLog>();
    GameLoop loop(world);
    // In frame 2 the screen event comes before the press, whose y of 1100 lies outside the old
    // 960-high screen. The sizes expected below change at frames 2 and 4 themselves, not one frame
    // later.
    loop.setScript({at(0, screenEv(540, 960)), at(2, screenEv(540, 1188)),
                    at(2, ev(Type::PointerDown, {270, 1100})), at(4, screenEv(540, 720))});
    std::string path = ::testing::TempDir() + "cc_loop_screen.jsonl";
    {
        InputRecorder rec(path);
        loop.setRecorder(&rec);
        for (int f = 0; f < 6; ++f) {
            std::vector<InputEvent> live;
            if (f == 3) live.push_back(screenEv(0, 0));  // no size at all: ignored
            loop.stepFrame(live);
        }
        loop.setRecorder(nullptr);
    }
    using Size = std::pair<int, int>;
    EXPECT_EQ(log.sizes,
              (std::vector<Size>{
                  {540, 960}, {540, 960}, {540, 1188}, {540, 1188}, {540, 720}, {540, 720}}));
    // The position stays as it was given, even though the screen has been 720 high since frame 4.
    EXPECT_EQ(world.input().mousePosition(), Vec2(270, 1100)) << "a point of the taller screen";
    // The 0 x 0 event of frame 3 is left out of the recording as well. Had it been written, the
    // reader would refuse the file, since a screen's width must be 540.
    std::vector<InputEvent> expected = {at(0, screenEv(540, 960)), at(2, screenEv(540, 1188)),
                                        at(2, ev(Type::PointerDown, {270, 1100})),
                                        at(4, screenEv(540, 720))};
    EXPECT_EQ(loadInputScript(path), expected);
}

namespace {

namespace fs = std::filesystem;

// The whole game run in-process the way the program runs it, each run from a fresh data dir.
class InputScreenSession : public testing_support::TempDirTest {
  protected:
    // Opened in binary so that line ends are written as they are on every platform.
    void writeScript(const std::string& name, const std::vector<InputEvent>& events) const {
        std::ofstream f(path(name), std::ios::binary);
        f << inputScriptHeader() << "\n";
        for (const InputEvent& e : events) f << inputEventLine(e) << "\n";
    }

    // The camera fields stay 0 when the world has no main camera, which then fails the size checks
    // instead of passing unnoticed.
    struct Outcome {
        std::uint64_t hash = 0;
        int screenW = 0, screenH = 0;
        float orthoSize = 0, fixedSize = 0, unitsAcross = 0;
    };
    // Plays `frames` frames; `input` and `record` are file names in the test's directory.
    Outcome play(int frames, bool autoplay, const std::string& input,
                 const std::string& record = "") {
        Options o;
        o.seed = 3;
        o.autoplay = autoplay;
        o.skipTitle = true;  // a run from the first frame
        // The counter gives each run a directory of its own, data0, data1 and so on. Sharing one
        // would let files saved by the first run change the second, and their hashes could then
        // differ with the same input.
        o.dataDir = path("data" + std::to_string(runs++));
        fs::create_directories(o.dataDir);
        if (!input.empty()) o.inputFile = path(input);
        if (!record.empty()) o.recordFile = path(record);
        // The session is given these streams for its output and errors, and the error text is
        // shown if finishing fails.
        std::ostringstream out, err;
        Session session(o, out, err);
        for (int i = 0; i < frames; ++i) session.stepFrame();
        Outcome r;
        // The state is read before finish() is called, so the hash describes the world right after
        // the last frame.
        World& w = session.world();
        r.hash = w.stateHash();
        r.screenW = w.screenWidth;
        r.screenH = w.screenHeight;
        if (Camera* cam = Camera::main(w)) {
            r.orthoSize = cam->orthographicSize;
            if (auto* fixed = cam->gameObject().GetComponent<FixedWidthCamera>())
                r.fixedSize = fixed->size;
            Vec2 lo, hi;
            cam->viewBounds(lo, hi);
            r.unitsAcross = hi.x - lo.x;
        }
        // Finishing comes last and must report success. The recording is loaded by the test after
        // play() returns, when the session has been finished and destroyed.
        EXPECT_EQ(session.finish(), 0) << err.str();
        return r;
    }

    int runs = 0;
};

}  // namespace

TEST_F(InputScreenSession, AReplayedScreenEventReshapesTheViewAndKeepsTenUnitsAcross) {
    struct Case {
        int w, h;
        float size;  // the playing orthographic size: 10 units across
    };
    // Half the view's height is the orthographic size, so 10 units across means size = 10 * h / w
    // / 2: 1188 / 540 * 5 = 11 for the tall screen and 720 / 540 * 5 = 6.667 for the wide one.
    const Case cases[] = {{540, 1188, 11.0f}, {540, 720, 6.6666667f}, {540, 960, 8.8888889f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        writeScript("screen.jsonl", {at(0, screenEv(c.w, c.h))});
        Outcome r = play(600, true, "screen.jsonl");
        EXPECT_EQ(r.screenW, c.w);
        EXPECT_EQ(r.screenH, c.h);
        EXPECT_NEAR(r.fixedSize, c.size, 1e-4);
        // 600 frames are enough for the camera to reach its playing size; a much shorter run could
        // still catch it zooming.
        EXPECT_FLOAT_EQ(r.orthoSize, r.fixedSize) << "zoomed out to the playing size";
        EXPECT_NEAR(r.unitsAcross, 10, 1e-3);
    }
    // An old recording, without screen events, plays on the 9:16 screen.
    writeScript("old.jsonl", {});
    Outcome old = play(600, true, "old.jsonl");
    EXPECT_EQ(old.screenW, 540);
    EXPECT_EQ(old.screenH, 960);
    EXPECT_NEAR(old.unitsAcross, 10, 1e-3);
}

TEST_F(InputScreenSession, ARunReshapedMidwayReplaysHeadlessToTheSameState) {
    // The shape changes twice while the built-in player climbs; the recording holds those
    // changes and the player's presses, and plays back without the player.
    writeScript("shape.jsonl", {at(0, screenEv(540, 1188)), at(240, screenEv(540, 720)),
                                at(420, screenEv(540, 1000))});
    // The same frame count, 900, is used for the replay below, because the hashes compare the
    // state after the last frame.
    Outcome played = play(900, true, "shape.jsonl", "rec.jsonl");
    EXPECT_EQ(played.screenH, 1000);
    EXPECT_NEAR(played.unitsAcross, 10, 1e-3);

    std::vector<InputEvent> rec = loadInputScript(path("rec.jsonl"));
    int screens = 0, presses = 0;
    for (const InputEvent& e : rec) {
        // A comparison is 1 when true, so each sum counts the events of one type.
        screens += e.type == Type::Screen;
        presses += e.type == Type::PointerDown;
    }
    // All three changes must be in the file, the one at frame 0 included, or the replay would
    // start on the default 960-high screen.
    EXPECT_EQ(screens, 3);
    EXPECT_GT(presses, 0) << "the player played";

    // The built-in player is off, so the climb has to come from the recorded presses alone; with
    // it on, its presses would be added to the recorded ones.
    Outcome replayed = play(900, false, "rec.jsonl");
    EXPECT_EQ(replayed.hash, played.hash);
    EXPECT_EQ(replayed.screenH, 1000);

    // The shape is part of the run: the same play on one screen ends elsewhere.
    writeScript("flat.jsonl", {});
    EXPECT_NE(play(900, true, "flat.jsonl").hash, played.hash);
}

// ---------------------------------------------------------------- bounds of a file

TEST(InputScript, ScreenEventsTakeExactlyTheShapesAWindowProduces) {
    // The reader's limits and the window code's limits are separate constants. If one set changed
    // alone, a window could produce a recording that the reader refuses.
    EXPECT_EQ(kScreenWidth, GameArea::kGameWidth);
    EXPECT_EQ(kMinScreenHeight, GameArea::kMinHeight);
    EXPECT_EQ(kMaxScreenHeight, GameArea::kMaxHeight);
    // Every window shape, from far too wide to far too tall, records a screen that reads back.
    for (int h = 100; h <= 6000; h += 37) {
        // The loop covers both limits and the range between them: height 100 gives 54 and is
        // raised to 720, 1987 gives about 1073, and anything above roughly 2333 is held to 1260.
        GameArea a = GameArea::forWindow(1000, h);
        SCOPED_TRACE(testing::Message()
                     << "1000 x " << h << " -> " << a.width << " x " << a.height);
        std::stringstream file(inputScriptHeader() + "\n" +
                               inputEventLine(at(0, screenEv(a.width, a.height))) + "\n");
        // This `at` is the vector's own, which throws if no event was read, so an empty result
        // also fails the test.
        EXPECT_EQ(readInputScript(file, "mem").at(0).height, a.height);
    }
}

class InputScriptProgram : public testing_support::ProgramTest {};

TEST_F(InputScriptProgram, AScreenNoWindowCanHaveIsRefusedBeforeThePlay) {
    // 1 x 16384 was once legal and made every frame place chunks for a screen 30,000 units
    // tall. Each bad value is refused with its line, exit 2, and nothing runs.
    const std::string header = inputScriptHeader() + "\n";
    const std::string press = "{\"f\": 1, \"e\": \"pointer_down\", \"x\": 270, \"y\": 480}\n";
    const std::pair<std::string, std::string> cases[] = {
        {"{\"f\": 0, \"e\": \"screen\", \"w\": 1, \"h\": 16384}", "\"w\" is out of range"},
        {"{\"f\": 0, \"e\": \"screen\", \"w\": 540, \"h\": 16384}", "\"h\" is out of range"},
        {"{\"f\": 2, \"e\": \"pointer_move\", \"x\": 3e38, \"y\": 480}", "\"x\" is out of range"},
    };
    // The first two bad lines are for frame 0, earlier than the press in frame 1, yet the error
    // expected is about the field, so fields are checked before the frame order. 3e38 still fits
    // in a float, so it is the range check that has to refuse it.
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        {
            // The inner block closes the file, so its text is complete on disk before the program
            // opens it.
            std::ofstream f(path("bad.jsonl"), std::ios::binary);
            f << header << press << line << "\n";
        }
        testing_support::RunResult r =
            run({"--headless", "--frames", "1200", "--data-dir", path("data"), "--input",
                 path("bad.jsonl"), "--report", "-"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("bad.jsonl:3: field " + message), std::string::npos) << r.err;
        // No report appears on the output although one was asked for, which shows the run stopped
        // before it had anything to report.
        EXPECT_EQ(r.out, "");
    }
}
