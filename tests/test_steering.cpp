// Steering with the keys and the gamepad: Left / Right (arrows, A / D, the stick, the pad)
// steer the ball exactly like a finger held at that edge of the screen, and a recording of
// them replays exactly.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TestScene.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/InputScript.h"
#include "platform/sdl/SdlInput.h"

namespace cc {
namespace {

using testing_support::TestScene;
using Type = InputEvent::Type;

// Applies the event without stepping a frame, so calls in a row, such as Left then Right in the
// cancel test, take effect before the same step.
void key(World& w, Key k, bool down) {
    InputEvent e;
    e.type = down ? Type::KeyDown : Type::KeyUp;
    e.key = k;
    w.input().apply(e);
}

// A ball in free flight past its apex, with no gravity: only steering moves it sideways.
CharacterBall& floating(TestScene& s, float x = 0) {
    CharacterBall& b = s.flyingBall({x, 0, 0}, {});
    // Steering waits until this flag has dropped (see the shot test below), so clearing it lets
    // the keys act from the start.
    b.m_canPlayApex = false;
    b.m_body->gravityScale = 0;
    return b;
}

TEST(KeySteering, AHeldKeySteersFrameForFrameLikeAFingerAtThatEdge) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Vec2 finger;
    };
    const Case cases[] = {
        {"right", {Key::Right}, {540, 480}},
        {"left", {Key::Left}, {0, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScene byKey, byFinger;
        // The start is off centre, so the two sides are different distances: with the edges at
        // 2.8, Right travels 2.3 and Left 3.3, and both clear the 1.5 asked for below.
        CharacterBall& a = floating(byKey, 0.5f);
        CharacterBall& b = floating(byFinger, 0.5f);
        byKey.step();
        byFinger.step();
        for (Key k : c.keys) key(byKey.w, k, true);
        byFinger.touchDown(c.finger);
        float travelled = 0;
        for (int i = 0; i < 240; ++i) {
            byKey.step();
            byFinger.step();
            // Exact float equality is intended: key and finger must lead to the same values, not
            // merely close ones. ASSERT stops at the first frame that differs.
            ASSERT_EQ(a.gameObject().position().x, b.gameObject().position().x) << "frame " << i;
            ASSERT_EQ(a.m_body->velocity.x, b.m_body->velocity.x) << "frame " << i;
            // Guards against a hollow pass, since two balls that never move would also agree on
            // each frame.
            travelled = std::max(travelled, std::fabs(a.gameObject().position().x - 0.5f));
        }
        EXPECT_GT(travelled, 1.5f);
        EXPECT_NEAR(std::fabs(a.gameObject().position().x), 2.8f, 1e-3f) << "stops at the edge";
    }
}

TEST(KeySteering, BothKeysCancelAndAFingerOnTheScreenGoesFirst) {
    {
        TestScene s;
        CharacterBall& ball = floating(s);
        key(s.w, Key::Left, true);
        key(s.w, Key::Right, true);
        s.step(30);
        EXPECT_EQ(ball.m_body->velocity.x, 0.f);
        EXPECT_EQ(ball.KeySteerSide(), 0);
    }
    {
        TestScene s;
        CharacterBall& ball = floating(s);
        s.step();
        key(s.w, Key::Right, true);
        s.touchDown({0, 480});
        s.step(10);
        EXPECT_LT(ball.m_body->velocity.x, 0.f) << "the finger at the left edge wins";
    }
}

TEST(KeySteering, AKeyHeldThroughTheShotSteersFromTheApexWithoutBeingLifted) {
    TestScene s;
    Barrel& b = s.barrel({0, 0, 0});
    CharacterBall& ball = s.flyingBall({0, 0.6f, 0}, {0, -1});
    s.step(11);
    ASSERT_EQ(ball.CaughtBarrel(), &b);
    // Goes down while the barrel holds the ball and is not released in this test, so the steering
    // at the end must come from the held state, not from a fresh press.
    key(s.w, Key::Right, true);
    s.step(20);
    EXPECT_EQ(ball.gameObject().position().x, 0.f) << "a held ball is not steered";
    key(s.w, Key::Space, true);  // the tap fires
    s.step();
    key(s.w, Key::Space, false);
    ASSERT_EQ(ball.CaughtBarrel(), nullptr);
    bool steeredRising = false;
    int frames = 0;
    // The flag is read before the step, so the step that clears it still counts as rising and must
    // leave the x velocity at zero. The cap of 120 steps ends the loop if the apex never comes.
    while (ball.m_canPlayApex && frames++ < 120) {
        s.step();
        steeredRising |= ball.m_body->velocity.x != 0;
    }
    EXPECT_FALSE(steeredRising) << "no steering on the way up";
    s.step(3);
    EXPECT_GT(ball.m_body->velocity.x, 0.f) << "Right, still held, steers past the apex";
}

SDL_Event keyEvent(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    return e;
}
SDL_Event axis(int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = static_cast<Sint16>(value);
    return e;
}
SDL_Event pad(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

TEST(KeySteering, WindowKeysStickAndPadBecomeLeftAndRight) {
    // One SdlInput serves the whole test and remembers what is held, so the order of the checks
    // below matters.
    SdlInput in{540, 960};
    std::vector<InputEvent> out;
    auto take = [&](const SDL_Event& e) {
        out.clear();
        in.translate(e, out);
        std::string s;
        for (const InputEvent& ev : out)
            s += std::string(ev.type == Type::KeyDown ? "+" : "-") + keyName(ev.key) + " ";
        return s;
    };
    EXPECT_EQ(take(keyEvent(SDLK_LEFT, true)), "+left ");
    EXPECT_EQ(take(keyEvent(SDLK_LEFT, false)), "-left ");
    EXPECT_EQ(take(keyEvent(SDLK_a, true)), "+left ");
    EXPECT_EQ(take(keyEvent(SDLK_a, false)), "-left ");
    EXPECT_EQ(take(keyEvent(SDLK_d, true)), "+right ");
    EXPECT_EQ(take(keyEvent(SDLK_d, false)), "-right ");
    EXPECT_EQ(take(keyEvent(SDLK_RIGHT, true)), "+right ");
    EXPECT_EQ(take(keyEvent(SDLK_RIGHT, false)), "-right ");
    // The stick: held past the press point, let go only back near the middle.
    EXPECT_EQ(take(axis(12000)), "");
    // 12000 does nothing from rest but 20000 presses, so the press point lies between them. The
    // same 12000 afterwards keeps the key down, which stops a wobbling stick from sending repeated
    // presses.
    EXPECT_EQ(take(axis(20000)), "+right ");
    EXPECT_EQ(take(axis(12000)), "") << "between the two points it stays held";
    // One motion event can cross from side to side, and then Right must go up as Left goes down,
    // or both would count as held and cancel.
    EXPECT_EQ(take(axis(-32768)), "-right +left ");
    EXPECT_EQ(take(axis(-2000)), "-left ");
    EXPECT_EQ(take(axis(3000)), "");
    EXPECT_EQ(take(pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)), "+right ");
    EXPECT_EQ(take(pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false)), "-right ");
    // Left is the one key still down when releaseAll runs, hence exactly one event there.
    EXPECT_EQ(take(pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true)), "+left ");
    out.clear();
    in.releaseAll(out);  // focus lost: the held key goes up
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].key, Key::Left);
    EXPECT_EQ(out[0].type, Type::KeyUp);
}

class KeySteeringReplay : public testing_support::ProgramTest {};

TEST_F(KeySteeringReplay, ARecordedRunWithSteeringKeysReplaysExactly) {
    // The built-in player fires; the script holds Left and Right in turns on top of it.
    const std::string script = path("keys.jsonl");
    {
        std::ofstream f(script);
        f << "{\"format\": \"cannonclimb-input\", \"version\": 1}\n";
        // Sixteen presses from frame 120 to 1470, each 50 frames down and 40 up. t / 90 is 1 at
        // 120 (left) and 2 at 210 (right), so the sides alternate; the last release, at 1520,
        // still falls inside the 1600 frames.
        for (int t = 120; t < 1500; t += 90) {
            const char* k = (t / 90) % 2 ? "left" : "right";
            f << "{\"f\": " << t << ", \"e\": \"key_down\", \"key\": \"" << k << "\"}\n";
            f << "{\"f\": " << t + 50 << ", \"e\": \"key_up\", \"key\": \"" << k << "\"}\n";
        }
    }
    const std::string rec = path("rec.jsonl");
    const auto played = runReport({"--skip-title", "--autoplay", "--frames", "1600", "--input",
                                   script, "--record-input", rec},
                                  "a");
    // The control run: without it, a program that ignored the keys would still pass the replay
    // comparison.
    const auto plain = runReport({"--skip-title", "--autoplay", "--frames", "1600"}, "b");
    EXPECT_NE(played["state_hash"], plain["state_hash"]) << "the keys steered the ball";
    // No --autoplay here, so the shots as well as the steering have to come from the recording.
    const auto replayed = runReport({"--skip-title", "--frames", "1600", "--input", rec}, "c");
    EXPECT_EQ(replayed["state_hash"], played["state_hash"]);
    EXPECT_EQ(replayed["score"], played["score"]);
    EXPECT_NE(testing_support::readFile(rec).find("\"right\""), std::string::npos)
        << "the recording holds the keys";
}

}  // namespace
}  // namespace cc
