/*
 * Records draws as commands and replays them in horizontal bands. begin() sets the target, the
 * draw calls pass through add(), which lists each command in the bands it touches, and flush()
 * runs the bands on the caller and, for larger batches, on worker threads. Threads claim bands
 * from the atomic nextBand_; the mutex covers round_, busy_ and the stop flag. Commands and band
 * lists are only read while bands are being made, so queueing must not overlap a flush.
 */
#include "platform/render/SoftQueue.h"

#include <algorithm>

namespace cc {

namespace {

// A browser build without threads makes every band itself.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

// Fewer draws than this are made on the calling thread: waking the others costs more.
constexpr size_t kParallelDraws = 48;

}  // namespace

int SoftQueue::threadsFor(unsigned cores) {
    // One core is left free and the total stops at 4: 4 cores give 3 threads, 16 give 4. A count
    // of 0, which the standard library reports when it does not know, gives 1.
    if (!kThreads || cores <= 2) return 1;
    return static_cast<int>(std::min(4u, cores - 1));
}

SoftQueue::SoftQueue(int threads) {
    setThreads(threads);
}

SoftQueue::~SoftQueue() {
    stopWorkers();
}

void SoftQueue::setThreads(int threads) {
    if (threads == asked_) return;
    asked_ = threads;
    const int n = threads > 0 ? threads : threadsFor(std::thread::hardware_concurrency());
    threads_ = kThreads ? std::max(1, n) : 1;
    // Only stops workers whose number no longer fits; flush() starts the new ones when it first
    // needs them.
    if (static_cast<int>(workers_.size()) != threads_ - 1) stopWorkers();
}

void SoftQueue::stopWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so a worker cannot miss it between testing its condition and going
        // to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& w : workers_) w.join();
    workers_.clear();
    // All workers have been joined, so no lock is needed; clearing the flag lets a later flush
    // start new ones.
    stopping_ = false;
}

void SoftQueue::begin(const SoftTarget& target) {
    // Queued commands were clipped and banded for the old target, so they must be drawn before it
    // is replaced.
    flush();
    target_ = target;
    // Rounds up: 960 rows make 959 / 64 + 1 = 15 bands. add() indexes bands_ by clipped row, so
    // the clip must lie within [0, h).
    const size_t bands = target.h > 0 ? static_cast<size_t>((target.h - 1) / kBandRows + 1) : 0;
    if (bands_.size() < bands) bands_.resize(bands);
}

void SoftQueue::add(const Command& c, int y0, int y1) {
    y0 = std::max(y0, target_.clipY0);
    y1 = std::min(y1, target_.clipY1);
    if (!target_ || y0 >= y1) return;
    const auto index = static_cast<std::uint32_t>(commands_.size());
    commands_.push_back(c);
    // Rows [60, 130) fall in bands 0 to 2. Indices are appended in queue order, which keeps later
    // draws on top within each band.
    const int b0 = y0 / kBandRows, b1 = (y1 - 1) / kBandRows;
    for (int b = b0; b <= b1; ++b) bands_[static_cast<size_t>(b)].push_back(index);
    // lastBand_ below firstBand_ means that nothing is queued yet.
    if (lastBand_ < firstBand_) {
        firstBand_ = b0;
        lastBand_ = b1;
    } else {
        firstBand_ = std::min(firstBand_, b0);
        lastBand_ = std::max(lastBand_, b1);
    }
}

void SoftQueue::blit(const SoftImage& img, int x, int y, SoftTint tint, bool additive) {
    if (tint.a == 0 || img.w <= 0 || img.h <= 0) return;
    add({Command::Kind::Blit, additive, tint, {}, &img, x, y, img.w, img.h}, y, y + img.h);
}

void SoftQueue::span(int row, int x0, int x1, const SoftPaint& paint) {
    if (x1 <= x0 || paint.keep == 255) return;
    add({Command::Kind::Span, false, {}, paint, nullptr, x0, row, x1 - x0, 1}, row, row + 1);
}

void SoftQueue::quad(const SoftPoint q[4], const SoftPaint& paint) {
    if (paint.keep == 255) return;
    float top = q[0].y, bottom = q[0].y;
    for (int i = 1; i < 4; ++i) {
        top = std::min(top, q[i].y);
        bottom = std::max(bottom, q[i].y);
    }
    // The rows whose centres can lie inside, within the frame (then the band's clip decides).
    const float lo = std::max(top, static_cast<float>(target_.clipY0)) - 0.5f;
    const float hi = std::min(bottom, static_cast<float>(target_.clipY1)) - 0.5f;
    // Written as a negation so that a NaN bound is turned away as well. Limiting to the clip first
    // keeps the conversion to int in range. Edges at 10.2 and 12.6 give rows 10 to 12.
    if (!(lo < hi)) return;
    const auto index = static_cast<int>(quads_.size());
    // The command keeps an index because quads_ may move as it grows. If add() finds no rows, the
    // entry simply stays unused until the flush.
    quads_.push_back({{q[0], q[1], q[2], q[3]}});
    add({Command::Kind::Quad, false, {}, paint, nullptr, index, 0, 0, 0}, ceilToInt(lo),
        ceilToInt(hi));
}

void SoftQueue::fill(int x, int y, int w, int h, SoftTint colour) {
    if (colour.a == 0 || w <= 0 || h <= 0) return;
    add({Command::Kind::Fill, false, colour, {}, nullptr, x, y, w, h}, y, y + h);
}

// Narrowing the clip to the band's own rows means two threads write no row in common, so drawing
// needs no lock.
void SoftQueue::makeBand(int band) {
    SoftTarget t = target_;
    t.clipY0 = std::max(t.clipY0, band * kBandRows);
    t.clipY1 = std::min(t.clipY1, (band + 1) * kBandRows);
    for (std::uint32_t index : bands_[static_cast<size_t>(band)]) {
        const Command& c = commands_[index];
        switch (c.kind) {
            case Command::Kind::Blit:
                softBlit(t, *c.image, c.x, c.y, c.tint, c.additive);
                break;
            case Command::Kind::Span:
                softSpan(t, c.y, c.x, c.x + c.w, c.paint);
                break;
            case Command::Kind::Fill:
                softFill(t, c.x, c.y, c.w, c.h, c.tint);
                break;
            case Command::Kind::Quad:
                softQuad(t, quads_[static_cast<size_t>(c.x)].p, c.paint);
                break;
        }
    }
}

void SoftQueue::work() {
    // Each fetch_add hands out a band number once; a thread stops when its number passes
    // lastBand_.
    for (int b = nextBand_.fetch_add(1); b <= lastBand_; b = nextBand_.fetch_add(1)) makeBand(b);
}

void SoftQueue::flush() {
    if (commands_.empty()) return;
    const int bands = lastBand_ - firstBand_ + 1;
    const int helpers = std::min(threads_ - 1, bands - 1);
    if (helpers <= 0 || commands_.size() < kParallelDraws) {
        for (int b = firstBand_; b <= lastBand_; ++b) makeBand(b);
    } else {
        while (static_cast<int>(workers_.size()) < threads_ - 1)
            workers_.emplace_back([this, seen = round_]() mutable {
                for (;;) {
                    {
                        std::unique_lock<std::mutex> lock(mutex_);
                        wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
                        if (stopping_) return;
                        seen = round_;
                    }
                    work();
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (--busy_ == 0) done_.notify_one();
                }
            });
        {
            std::lock_guard<std::mutex> lock(mutex_);
            nextBand_.store(firstBand_);
            // Counts every worker, even when there are fewer bands than threads: each wakes,
            // perhaps finds no band left, and checks out.
            busy_ = static_cast<int>(workers_.size());
            ++round_;
        }
        wake_.notify_all();
        work();
        std::unique_lock<std::mutex> lock(mutex_);
        // Must come before the clearing below, because workers may still be reading the commands,
        // the band lists and lastBand_.
        done_.wait(lock, [&] { return busy_ == 0; });
    }
    for (int b = firstBand_; b <= lastBand_; ++b) bands_[static_cast<size_t>(b)].clear();
    commands_.clear();
    quads_.clear();
    firstBand_ = 0;
    lastBand_ = -1;
}

}  // namespace cc
