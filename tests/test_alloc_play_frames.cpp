// The report's slowest play frame: the slowest frame after the first run began (its first
// fire), loading and the title left out. Values vary from run to run; where they fall does not.
#include <gtest/gtest.h>

#include <string>

#include "tests/ProgramRun.h"

using namespace cc::testing_support;

class PlayFrameReport : public ProgramTest {};

TEST_F(PlayFrameReport, CountsOnlyFramesAfterTheFirstRunBegan) {
    struct Case {
        int frames;
        bool played;  // the built-in player has fired by then
    };
    for (const Case& c : {Case{60, false}, Case{1500, true}}) {
        SCOPED_TRACE(c.frames);
        const nlohmann::json j =
            runReport({"--frames", std::to_string(c.frames), "--seed", "3", "--autoplay"},
                      "data" + std::to_string(c.frames));
        ASSERT_TRUE(j.contains("slowest_play_frame_us")) << j.dump();
        const double slowest = j["slowest_frame_us"].get<double>();
        const double play = j["slowest_play_frame_us"].get<double>();
        const int at = j["slowest_play_frame"].get<int>();
        if (!c.played) {
            EXPECT_EQ(j["fires"], 0);
            EXPECT_EQ(play, 0);
            EXPECT_EQ(at, 0);
            continue;
        }
        EXPECT_GT(j["fires"].get<int>(), 0);
        EXPECT_GT(play, 0);
        EXPECT_LE(play, slowest);
        // After the title took presses (a run begins there), within the run's frames.
        EXPECT_GT(at, j["title_interactive_frame"].get<int>());
        EXPECT_LE(at, c.frames);
    }
}
