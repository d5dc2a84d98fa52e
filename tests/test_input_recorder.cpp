// Recording a run's fire presses and playing them back as input.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/Collider2D.h"
#include "platform/FieldCodec.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "run/GameManager.h"
#include "run/InputRecoredPlayer.h"

using namespace cc;
namespace fs = std::filesystem;

namespace {

using Press = InputRecoredPlayer::RecordedInputInfo;
using Ev = InputEvent::Type;

// Leaves the key of the event at its default, so this builder suits touch and pointer events only.
// The id tells touches apart and stays 0 for the pointer.
InputEvent ev(Ev type, Vec2 pos = {}, int id = 0) {
    InputEvent e;
    e.type = type;
    e.pos = pos;
    e.id = id;
    return e;
}
InputEvent space(bool down = true) {
    InputEvent e;
    e.type = down ? Ev::KeyDown : Ev::KeyUp;
    e.key = Key::Space;
    return e;
}

// A world with a run manager (menus' stand-in off) and a recorder. The run's first fire is
// reported at the start of frame `startFrame` (counted from 0).
struct RecorderScene {
    // Must stay declared before the two references: members are initialised in declaration order,
    // and both references bind to components created in this world.
    World w;
    InputRecoredPlayer& rec;
    GameManager& gm;
    RecorderScene()
        : rec(w.CreateObject("Recorder").AddComponent<InputRecoredPlayer>()),
          gm(w.CreateObject("GameManager").AddComponent<GameManager>()) {
        gm.AutoRestart = false;
        // The top strip of the screen is user interface.
        w.input().uiHitTest = [](Vec2 p) { return p.y > 900; };
    }

    // Runs `frames` frames applying `script[frame]` before each one; calls `each(frame)`
    // after each step.
    template <class Each>
    void run(int frames, int startFrame, const std::map<int, std::vector<InputEvent>>& script,
             Each&& each) {
        // The order inside a frame is fixed: report the first fire, apply the scripted events,
        // step, then observe. Because the start is reported before the step, frame `startFrame`
        // already counts as one frame of run time.
        for (int f = 0; f < frames; ++f) {
            // A `startFrame` at or beyond `frames` is never reached, which is how a test keeps the
            // run from starting at all.
            if (f == startFrame) gm.GameStarted();
            if (auto it = script.find(f); it != script.end())
                for (const InputEvent& e : it->second) w.input().apply(e);
            w.Step();
            each(f);
        }
    }
};

// Presses at frames 2 (before the run started), 10, 20, 30, and two over the interface.
const std::map<int, std::vector<InputEvent>> kScript = {
    {2, {space()}},
    {3, {space(false)}},
    {10, {space()}},
    {11, {space(false)}},
    {20, {ev(Ev::TouchDown, {100, 200}, 3)}},
    {22, {ev(Ev::TouchUp, {100, 200}, 3)}},
    {30, {ev(Ev::PointerDown, {300, 400})}},
    {31, {ev(Ev::PointerUp, {300, 400})}},
    {40, {ev(Ev::TouchDown, {50, 950}, 1)}},
    {41, {ev(Ev::TouchUp, {50, 950}, 1)}},
    {50, {ev(Ev::PointerDown, {60, 960})}},
    {51, {ev(Ev::PointerUp, {60, 960})}},
};
// Lies between the scripted press at frame 2 and the one at frame 10, so exactly one press comes
// too early to be recorded.
constexpr int kStart = 5;
// The frames of kScript whose presses belong in a recording, index for index with kPressPositions.
// The key press at frame 10 carries no position and is expected at the origin.
const std::vector<int> kPressFrames = {10, 20, 30};
const std::vector<Vec3> kPressPositions = {{0, 0, 0}, {100, 200, 0}, {300, 400, 0}};

// The process id in the directory name keeps test processes running side by side from overwriting
// each other's files. Creating a directory that already exists is no error, so several tests can
// call this.
fs::path tempFile(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("cc_input_recorder_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

}  // namespace

TEST(InputRecorder, RecordsFirePressesFromTheRunsFirstFireWithTimesAndPositions) {
    RecorderScene s;
    // Holds the recorder's own timer after each frame, so that recorded times can be compared with
    // the exact float and not just with a computed one.
    std::map<int, float> timerAt;
    s.run(60, kStart, kScript, [&](int f) { timerAt[f] = s.rec.m_timer; });

    EXPECT_FLOAT_EQ(timerAt[kStart - 1], 0.f);  // nothing counts before the first fire
    EXPECT_NEAR(timerAt[kStart], 1 / 60.f, 1e-6);
    // Has to be an ASSERT, as the loop below indexes three entries.
    ASSERT_EQ(s.rec.m_touchInputs.size(), 3u);  // not frame 2, not the presses over the UI
    for (size_t i = 0; i < 3; ++i) {
        // Exact equality is intended: a press gets the very timer value its frame ends with, and
        // playback relies on meeting that value again.
        EXPECT_EQ(s.rec.m_touchInputs[i].time, timerAt[kPressFrames[i]]) << i;
        // The press at frame 10 comes in the sixth frame of the run: (10 - 5 + 1) / 60 = 0.1 s.
        // The tolerance allows for rounding in the summed timer.
        EXPECT_NEAR(s.rec.m_touchInputs[i].time, (kPressFrames[i] - kStart + 1) / 60.f, 1e-5);
        EXPECT_EQ(s.rec.m_touchInputs[i].pos, kPressPositions[i]) << i;
    }
    // Recording mode never answers, even with a filled recording.
    EXPECT_FALSE(s.rec.IsInputDown());
}

TEST(InputRecorder, TimerStaysZeroAndNothingIsRecordedBeforeTheFirstFire) {
    RecorderScene s;
    // Only 40 frames run, so frame 1000 never comes and GameStarted is not called, while the
    // script still delivers the presses at frames 10, 20 and 30.
    s.run(40, /*startFrame=*/1000, kScript, [&](int) { EXPECT_EQ(s.rec.m_timer, 0.f); });
    EXPECT_TRUE(s.rec.m_touchInputs.empty());
}

TEST(InputRecorder, ClearEmptiesTheRecordingInTheNextFrame) {
    RecorderScene s;
    s.rec.m_touchInputs = {{1, {}}, {2, {}}};
    // The flag is a request that the next step carries out and then resets, so one setting clears
    // once.
    s.rec.m_clear = true;
    s.w.Step();
    EXPECT_TRUE(s.rec.m_touchInputs.empty());
    EXPECT_FALSE(s.rec.m_clear);
}

TEST(InputRecorder, PlaybackWindowIsThePressTimeToOneFrameAfter) {
    World w;
    auto& rec = w.CreateObject("Recorder").AddComponent<InputRecoredPlayer>();
    rec.m_touchInputs = {{2.0f, {10, 20, 0}}, {3.0f, {30, 40, 0}}};
    rec.m_recording = false;
    struct Case {
        float timer;
        bool down;
        Vec3 pos;
    };
    // Both ends of the window count as down: a press at 2.0 is still down at 2.0 + 1/60 (about
    // 2.0167) but not at 2.02. The case at 3.005 shows that a later press is found once an earlier
    // one has passed. Outside a window the position is the zero vector.
    const Case cases[] = {
        {1.99f, false, {}},         {2.0f, true, {10, 20, 0}},
        {2.01f, true, {10, 20, 0}}, {2.0f + 1 / 60.f, true, {10, 20, 0}},
        {2.02f, false, {}},         {3.005f, true, {30, 40, 0}},
    };
    for (const Case& c : cases) {
        // The world is never stepped in this test, so the timer holds exactly the value written
        // here.
        rec.m_timer = c.timer;
        EXPECT_EQ(rec.IsInputDown(), c.down) << c.timer;
        EXPECT_EQ(rec.GetInputPosition(), c.pos) << c.timer;
    }
    rec.m_recording = true;
    // The same time answered true in the loop above; only the mode has changed.
    rec.m_timer = 2.0f;
    EXPECT_FALSE(rec.IsInputDown());
}

TEST(InputRecorder, RecordingSavedToAFileAndPlayedBackGivesTheSamePresses) {
    const fs::path file = tempFile("run.json");
    {
        RecorderScene s;
        s.run(60, kStart, kScript, [](int) {});
        ASSERT_EQ(s.rec.m_touchInputs.size(), 3u);
        s.rec.SaveRecording(file.string());
    }

    RecorderScene p;
    // Loading fills the list but does not switch modes, so the test turns recording off itself.
    p.rec.LoadRecording(file.string());
    p.rec.m_recording = false;
    ASSERT_EQ(p.rec.m_touchInputs.size(), 3u);
    std::vector<int> firstFrames;
    std::vector<Vec3> positions;
    bool wasDown = false;
    // The script is empty, so the presses can come only from the recording. The start frame must
    // equal the one used while recording, or every playback frame would shift by the difference.
    p.run(60, kStart, {}, [&](int f) {
        bool down = p.rec.IsInputDown();
        // Counts only the change from up to down. The window includes both its ends, so one press
        // may read as down in two successive frames.
        if (down && !wasDown) {
            firstFrames.push_back(f);
            positions.push_back(p.rec.GetInputPosition());
        }
        wasDown = down;
    });
    EXPECT_EQ(firstFrames, kPressFrames);
    EXPECT_EQ(positions, kPressPositions);
    // Playback does not re-record its own presses.
    EXPECT_EQ(p.rec.m_touchInputs.size(), 3u);
}

TEST(InputRecorder, BrokenRecordingFilesAreRefusedAndKeepTheRecording) {
    struct Case {
        std::string text;
        std::string expect;  // part of the message
    };
    // Each text breaks one thing: cut-off JSON, a foreign format name, another version, a missing
    // position, times running backwards (1, then 0.5), a position of the wrong type and an unknown
    // key. Apart from the cut-off text and the version, the expected part is the path of the
    // offending element.
    const Case cases[] = {
        {"{", "recording.json"},
        {R"({"format": "other", "version": 1, "presses": []})", "/format"},
        {R"({"format": "cannonclimb-fire-presses", "version": 2, "presses": []})",
         "unsupported version 2"},
        {R"({"format": "cannonclimb-fire-presses", "version": 1, "presses": [{"time": 1}]})",
         "/presses/0"},
        {R"({"format": "cannonclimb-fire-presses", "version": 1,
             "presses": [{"time": 1, "pos": [0, 0]}, {"time": 0.5, "pos": [0, 0]}]})",
         "/presses/1/time: presses must be in time order"},
        {R"({"format": "cannonclimb-fire-presses", "version": 1,
             "presses": [{"time": 1, "pos": "x"}]})",
         "/presses/0/pos"},
        {R"({"format": "cannonclimb-fire-presses", "version": 1, "presses": [], "extra": 1})",
         "/extra"},
    };
    const fs::path file = tempFile("recording.json");
    World w;
    auto& rec = w.CreateObject("Recorder").AddComponent<InputRecoredPlayer>();
    const std::vector<Press> kept = {{0.5f, {1, 2, 0}}};
    for (const Case& c : cases) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is loaded. Opening it also truncates the text of the previous case.
        std::ofstream(file) << c.text;
        rec.m_touchInputs = kept;
        try {
            rec.LoadRecording(file.string());
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos)
                << e.what() << " for " << c.text;
            EXPECT_NE(std::string(e.what()).find("recording.json"), std::string::npos);
        }
        // A refused file must leave the old list whole, so loading may not replace it before the
        // entire file has been checked.
        EXPECT_EQ(rec.m_touchInputs, kept);
    }
    EXPECT_THROW(rec.LoadRecording((file.parent_path() / "missing.json").string()), DataError);
}

namespace {

// A run under way (first fire reported in frame 0) with the ball held by a barrel from
// frame 1; returns the frame in which the barrel fires, -1 when it does not. `press` is
// applied before `pressFrame`.
int barrelFireFrame(World& w, int pressFrame, const std::vector<InputEvent>& press) {
    auto& gm = w.CreateObject("GameManager").AddComponent<GameManager>();
    gm.AutoRestart = false;
    GameObject& ballObj = w.CreateObject("Ball");
    ballObj.setPosition({0, 5, 1});
    ballObj.AddComponent<Rigidbody2D>();
    ballObj.AddComponent<CircleCollider2D>().radius = 0.25f;
    auto& ball = ballObj.AddComponent<CharacterBall>();
    ball.m_levelStarted = true;
    GameObject& barrelObj = w.CreateObject("Barrel");
    barrelObj.setPosition({0, 5, 0});
    auto& barrel = barrelObj.AddComponent<Barrel>();
    w.Step();
    for (int f = 0; f < 60; ++f) {
        if (f == 0) gm.GameStarted();
        if (f == 1) barrel.Catch(&ball);
        if (f == pressFrame)
            for (const InputEvent& e : press) w.input().apply(e);
        w.Step();
        // Frame 0 is left out because the barrel holds nothing until Catch in frame 1; without the
        // check on `f` an empty barrel would be reported as having fired at once.
        if (f > 1 && !barrel.IsHolding()) return f;
    }
    return -1;
}

}  // namespace

TEST(InputRecorder, APlayedBackPressFiresTheBarrelInTheFrameItWasRecorded) {
    std::vector<Press> recording;
    {
        World w;
        auto& rec = w.CreateObject("Recorder").AddComponent<InputRecoredPlayer>();
        // This run both records the press and sets the reference: the barrel fires in the same
        // frame the pointer goes down.
        EXPECT_EQ(barrelFireFrame(w, 30, {ev(Ev::PointerDown, {270, 300})}), 30);
        recording = rec.m_touchInputs;
        ASSERT_EQ(recording.size(), 1u);
    }
    {
        World w;  // recording mode gives no answers: nothing fires without the player
        auto& rec = w.CreateObject("Recorder").AddComponent<InputRecoredPlayer>();
        rec.m_touchInputs = recording;
        // A press frame of -1 matches no frame of the loop, so no input is applied. This is the
        // control run: it shows that the barrel does not fire by itself within 60 frames.
        EXPECT_EQ(barrelFireFrame(w, -1, {}), -1);
    }
    World w;
    auto& rec = w.CreateObject("Recorder").AddComponent<InputRecoredPlayer>();
    rec.m_touchInputs = recording;
    // The one difference from the control run above, so the shot at frame 30 must come from the
    // played-back press.
    rec.m_recording = false;
    EXPECT_EQ(barrelFireFrame(w, -1, {}), 30);
}
