#pragma once
// The game's one seeded random source. The mapping from the engine's raw
// output to ranges is our own, so a seed gives the same run everywhere.
#include <cstdint>

#include "platform/Math.h"

namespace cc {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed) {
        state_ = 0;
        inc_ = (seed << 1u) | 1u;
        next();
        state_ += seed + 0x853c49e6748fea9bull;
        next();
    }
    // PCG32 (XSH RR).
    std::uint32_t next() {
        std::uint64_t old = state_;
        state_ = old * 6364136223846793005ull + inc_;
        auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    // Integer in [lo, hi) (lo when the range is empty), without modulo bias.
    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - lo);
        std::uint32_t threshold = (0u - span) % span;
        for (;;) {
            std::uint32_t r = next();
            if (r >= threshold) return lo + static_cast<int>(r % span);
        }
    }
    // Float in [0, 1).
    float value01() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    // Float in [lo, hi] (inclusive like the engine's float range).
    float range(float lo, float hi) {
        float t = static_cast<float>(next() >> 8) * (1.0f / 16777215.0f);
        return lo + (hi - lo) * t;
    }
    // Uniform point inside the unit sphere.
    Vec3 insideUnitSphere() {
        for (;;) {
            Vec3 p{range(-1.f, 1.f), range(-1.f, 1.f), range(-1.f, 1.f)};
            if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.f) return p;
        }
    }
    Vec2 insideUnitCircle() {
        for (;;) {
            Vec2 p{range(-1.f, 1.f), range(-1.f, 1.f)};
            if (p.sqrLength() <= 1.f) return p;
        }
    }
    std::uint64_t state() const { return state_ ^ (inc_ * 31); }

  private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 1;
};

}  // namespace cc
