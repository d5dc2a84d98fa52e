#pragma once
// Wall-clock cost of the frames of one run, for the report: the mean per minute of play (3,600
// frames; the last entry may cover fewer), the slowest single frame, and the slowest frame once
// play has begun (startPlay: loading and the first draws of the title left out). A measurement
// only: it never feeds back into the game.
//
//   FrameTimes t;
//   t.begin(); step(); t.end();
//   report.set("us_per_frame_by_minute", t.minutesJson());
#include <chrono>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

namespace cc {

class FrameTimes {
  public:
    static constexpr int kFramesPerMinute = 3600;

    void begin() { start_ = std::chrono::steady_clock::now(); }
    void end() {
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start_)
                .count();
        if (frames_ % kFramesPerMinute == 0) minutes_.push_back(0);
        minutes_.back() += us;
        if (us > slowest_) {
            slowest_ = us;
            slowestFrame_ = frames_;
        }
        if (playing_ && us > slowestPlay_) {
            slowestPlay_ = us;
            slowestPlayFrame_ = frames_;
        }
        ++frames_;
    }
    // The frames timed from now on are play frames too.
    void startPlay() { playing_ = true; }
    bool playing() const { return playing_; }

    // Mean microseconds per frame of each minute, rounded to 0.1.
    nlohmann::ordered_json minutesJson() const {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (size_t i = 0; i < minutes_.size(); ++i) {
            const int n =
                (i + 1 < minutes_.size()) ? kFramesPerMinute : frames_ - int(i) * kFramesPerMinute;
            a.push_back(std::round(minutes_[i] / n * 10) / 10);
        }
        return a;
    }
    double slowestUs() const { return slowest_; }
    int slowestFrame() const { return slowestFrame_; }  // 0-based, of the frames timed
    int frames() const { return frames_; }
    // The slowest play frame (0 and -1 before play).
    double slowestPlayUs() const { return slowestPlay_; }
    int slowestPlayFrame() const { return slowestPlayFrame_; }

  private:
    std::chrono::steady_clock::time_point start_;
    std::vector<double> minutes_;
    int frames_ = 0;
    double slowest_ = 0;
    int slowestFrame_ = -1;
    bool playing_ = false;
    double slowestPlay_ = 0;
    int slowestPlayFrame_ = -1;
};

}  // namespace cc
