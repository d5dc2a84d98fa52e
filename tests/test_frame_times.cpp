// The report's cost table: the mean wall-clock cost of a frame in each minute of play and the
// slowest frame, from a real headless run (their values vary from run to run; their shape
// does not).
#include <gtest/gtest.h>

#include <string>

#include "tests/ProgramRun.h"

using namespace cc::testing_support;

class FrameTimesReport : public ProgramTest {};

TEST_F(FrameTimesReport, OneEntryPerMinuteStartedAndTheSlowestFrame) {
    struct Case {
        int frames;
        size_t minutes;
    };
    for (const Case& c : {Case{60, 1}, Case{3600, 1}, Case{3601, 2}, Case{7500, 3}}) {
        SCOPED_TRACE(c.frames);
        const nlohmann::json j =
            runReport({"--frames", std::to_string(c.frames), "--seed", "3", "--autoplay"},
                      "data" + std::to_string(c.frames));
        ASSERT_TRUE(j["us_per_frame_by_minute"].is_array()) << j.dump();
        const auto& minutes = j["us_per_frame_by_minute"];
        ASSERT_EQ(minutes.size(), c.minutes);
        // No minute's mean is above the slowest frame (both rounded to 0.1 us).
        const double slowest = j["slowest_frame_us"].get<double>();
        for (const auto& m : minutes) {
            EXPECT_GT(m.get<double>(), 0);
            EXPECT_LE(m.get<double>(), slowest + 0.1);
        }
        const int at = j["slowest_frame"].get<int>();
        EXPECT_GE(at, 1);
        EXPECT_LE(at, c.frames);
    }
}
