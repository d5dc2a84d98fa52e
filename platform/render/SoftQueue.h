#pragma once
// The draws of a software frame, queued and then made band by band. A frame is cut into bands
// of rows; every draw is listed in the bands it touches, and a flush makes each band's draws in
// the order they were queued, with the clip narrowed to the band. A band's rows stay in the
// cache while all of its draws land, and bands are independent, so several threads make them
// at once. Every pixel sees the same operations in the same order as when drawn one by one:
// the picture is the same to the bit, whatever the number of threads.
//
// What a queued draw points at (a SoftImage) must live until the next flush.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/render/SoftBlit.h"

namespace cc {

class SoftQueue {
  public:
    static constexpr int kBandRows = 64;

    // `threads`: how many make bands at a flush, the caller included; 0 picks by the machine.
    explicit SoftQueue(int threads = 0);
    ~SoftQueue();
    SoftQueue(const SoftQueue&) = delete;
    SoftQueue& operator=(const SoftQueue&) = delete;

    // The threads a flush uses (1: the caller alone). Waits for no running flush: call between
    // frames.
    void setThreads(int threads);
    int threads() const { return threads_; }
    // What a machine with `cores` hardware threads gets by default.
    static int threadsFor(unsigned cores);

    // Queues for `target` from now on (anything still queued is made first).
    void begin(const SoftTarget& target);
    bool empty() const { return commands_.empty(); }

    void blit(const SoftImage& img, int x, int y, SoftTint tint, bool additive);
    void span(int row, int x0, int x1, const SoftPaint& paint);
    // The pixels whose centres lie inside the quad (softQuad), its rows found band by band.
    void quad(const SoftPoint q[4], const SoftPaint& paint);
    void fill(int x, int y, int w, int h, SoftTint colour);

    // Makes everything queued, then forgets it.
    void flush();

  private:
    struct Command {
        enum class Kind : std::uint8_t { Blit, Span, Fill, Quad };
        Kind kind;
        bool additive;
        SoftTint tint;    // blit and fill
        SoftPaint paint;  // span
        const SoftImage* image;
        int x, y, w, h;  // blit: corner; span: row y, columns [x, x + w); fill: rectangle;
                         // quad: x indexes quads_
    };
    void add(const Command& c, int y0, int y1);
    void makeBand(int band);
    void work();
    void stopWorkers();

    SoftTarget target_;
    std::vector<Command> commands_;
    struct Quad {
        SoftPoint p[4];
    };
    std::vector<Quad> quads_;
    std::vector<std::vector<std::uint32_t>> bands_;  // per band: indices into commands_
    int firstBand_ = 0, lastBand_ = -1;              // bands holding draws

    int asked_ = -1;  // what setThreads was last given
    int threads_ = 1;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::uint64_t round_ = 0;  // a new flush for the workers
    int busy_ = 0;             // workers still in this round
    bool stopping_ = false;
    std::atomic<int> nextBand_{0};
};

}  // namespace cc
