// Input from the window and from files: letterbox mapping, SDL event
// translation, input files and the shared frame loop that applies them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/InputScript.h"
#include "platform/World.h"
#include "platform/app/GameLoop.h"
#include "platform/sdl/SdlInput.h"

using namespace cc;
using Type = InputEvent::Type;

// ---------------------------------------------------------------- letterbox

TEST(InputLetterbox, FitsThePortraitAreaIntoAnyWindow) {
    struct Case {
        const char* what;
        float winW, winH;
        Letterbox expected;
    };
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
        Vec2 back = gameToWindow(g, b, 960);
        EXPECT_NEAR(back.x, c.window.x, 1e-3);
        EXPECT_NEAR(back.y, c.window.y, 1e-3);
    }
}

// ---------------------------------------------------------------- SDL events

namespace {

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
SDL_Event finger(Uint32 type, SDL_FingerID id, float nx, float ny) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}
SDL_Event key(bool down, SDL_Keycode code, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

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

class InputSdlEvents : public ::testing::Test {
  protected:
    InputSdlEvents() { in.setWindowSize(1080, 1920); }  // exact fit at twice the size
    std::vector<InputEvent> feed(std::initializer_list<SDL_Event> evs) {
        std::vector<InputEvent> out;
        for (const SDL_Event& e : evs) in.translate(e, out);
        return out;
    }
    SdlInput in{540, 960};
};

}  // namespace

TEST_F(InputSdlEvents, MouseIsThePointer) {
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
    std::vector<InputEvent> expected = {
        ev(Type::TouchDown, {0, 960}, 0), ev(Type::PointerDown, {0, 960}),
        ev(Type::TouchDown, {540, 0}, 1), ev(Type::TouchMove, {270, 0}, 1),
        ev(Type::TouchUp, {0, 960}, 0), ev(Type::PointerUp, {0, 960}),
        // The freed id 0 is reused, and the pointer follows the next first finger.
        ev(Type::TouchDown, {135, 480}, 0), ev(Type::PointerDown, {135, 480})};
    EXPECT_EQ(out, expected);
}

TEST_F(InputSdlEvents, MovesWithinABatchAreMergedIntoTheLatest) {
    auto out = feed({mouseMove(10, 10), mouseMove(20, 20), mouseMove(540, 960)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], ev(Type::PointerMove, {270, 480}));
}

TEST_F(InputSdlEvents, KeysIgnoreRepeatsAndUnknownKeys) {
    auto out = feed({key(true, SDLK_SPACE), key(true, SDLK_SPACE, true), key(true, SDLK_a),
                     key(true, SDLK_7), key(false, SDLK_SPACE), key(true, SDLK_ESCAPE),
                     key(true, SDLK_KP_0)});
    std::vector<InputEvent> expected = {
        keyEv(Type::KeyDown, Key::Space), keyEv(Type::KeyDown, Key::Alpha7),
        keyEv(Type::KeyUp, Key::Space), keyEv(Type::KeyDown, Key::Escape),
        keyEv(Type::KeyDown, Key::Alpha0)};
    EXPECT_EQ(out, expected);
}

TEST_F(InputSdlEvents, ReleaseAllLetsGoOfEverythingHeld) {
    auto out = feed({mouseButton(true, 540, 960), key(true, SDLK_SPACE)});
    out.clear();
    in.releaseAll(out);
    std::vector<InputEvent> expected = {ev(Type::PointerUp, {270, 480}),
                                        keyEv(Type::KeyUp, Key::Space)};
    EXPECT_EQ(out, expected);
    out.clear();
    in.releaseAll(out);
    EXPECT_TRUE(out.empty());
}

// ---------------------------------------------------------------- input files

TEST(InputScript, WritesAndReadsBackEveryEventBitForBit) {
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
            auto e = ev(Type::TouchMove, {16777215.0f, 3.0e-38f}, 2);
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
            auto e = keyEv(Type::KeyUp, Key::Escape);
            e.frame = 100000;
            return e;
        }(),
    };
    std::stringstream file;
    file << inputScriptHeader() << "\n";
    for (const InputEvent& e : events) file << inputEventLine(e) << "\n";
    EXPECT_EQ(readInputScript(file, "mem"), events);
}

TEST(InputScript, ReadsTheDocumentedFormat) {
    std::stringstream file(
        "{\"format\": \"cannonclimb-input\", \"version\": 1}\n"
        "\n"
        "{\"f\": 5, \"e\": \"touch_down\", \"id\": 0, \"x\": 10, \"y\": 20.5}\n"
        "{\"f\": 12, \"e\": \"pointer_down\", \"x\": 270.0, \"y\": 480.0, \"later\": true}\r\n"
        "{\"f\": 30, \"e\": \"key_down\", \"key\": \"space\"}\n");
    auto events = readInputScript(file, "mem");
    ASSERT_EQ(events.size(), 3u);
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::stringstream file(c.text);
        try {
            readInputScript(file, "moves.jsonl");
            ADD_FAILURE() << "accepted";
        } catch (const InputScriptError& e) {
            EXPECT_EQ(e.line(), c.line);
            std::string msg = e.what();
            EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
            std::string where = "moves.jsonl:" + std::to_string(c.line) + ":";
            if (c.line > 0) {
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
    void Update() override {
        if (world().input().GetMouseButtonDown()) {
            pressFrames.push_back(world().time().frameCount);
            pressAt.push_back(world().input().mousePosition());
        }
    }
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
    loop.setScript({at(0, ev(Type::PointerDown, {1, 2})), at(0, ev(Type::PointerUp, {1, 2})),
                    at(3, ev(Type::PointerDown, {3, 4})), at(4, ev(Type::PointerUp, {3, 4}))});
    std::string path = ::testing::TempDir() + "cc_loop_record.jsonl";
    {
        InputRecorder rec(path);
        loop.setRecorder(&rec);
        for (int f = 0; f < 6; ++f) {
            std::vector<InputEvent> live;
            if (f == 5)
                live.push_back(at(999, ev(Type::PointerDown, {5, 6})));  // frame is restamped
            loop.stepFrame(live);
        }
        loop.setRecorder(nullptr);
    }
    // Frame index f is the (f+1)-th step: frameCount reads f+1 inside it.
    EXPECT_EQ(log.pressFrames, (std::vector<int>{1, 4, 6}));
    EXPECT_EQ(log.pressAt, (std::vector<Vec2>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_TRUE(loop.scriptFinished());

    auto recorded = loadInputScript(path);
    std::vector<InputEvent> expected = {
        at(0, ev(Type::PointerDown, {1, 2})), at(0, ev(Type::PointerUp, {1, 2})),
        at(3, ev(Type::PointerDown, {3, 4})), at(4, ev(Type::PointerUp, {3, 4})),
        at(5, ev(Type::PointerDown, {5, 6}))};
    EXPECT_EQ(recorded, expected);
}

TEST(InputGameLoop, ReplayingARecordingReproducesTheRun) {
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
    EXPECT_EQ(recorded, std::vector<InputEvent>(script.begin(), script.begin() + 3));
    EXPECT_EQ(run(recorded, nullptr), first);
    EXPECT_NE(run({}, nullptr), first);
}
