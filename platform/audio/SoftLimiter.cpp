/*
 * Follows the peak of a stereo stream and scales both channels of a frame by one gain taken from
 * Curve. The follower's level_ carries over between calls, so the blocks of one stream must go
 * through the same object in order.
 */
#include "platform/audio/SoftLimiter.h"

#include <algorithm>
#include <cmath>

namespace cc {

namespace {
float FromDb(float db) {
    return std::pow(10.f, db / 20.f);
}
}  // namespace

// The knee is held at least 0.1 dB under the ceiling, so the room that Curve divides by is not
// zero.
SoftLimiter::SoftLimiter(int sampleRate, float kneeDb, float ceilingDb, float releaseSeconds)
    : knee_(FromDb(std::min(kneeDb, ceilingDb - 0.1f))), ceiling_(FromDb(ceilingDb)) {
    const float samples = std::max(1.f, releaseSeconds * static_cast<float>(sampleRate));
    // With 0.08 s at 48000 Hz, samples is 3840: after that many silent frames the level has fallen
    // to 1/e.
    release_ = std::exp(-1.f / samples);
}

float SoftLimiter::Curve(float level) const {
    if (level <= knee_) return level;
    const float room = ceiling_ - knee_;
    return knee_ + room * std::tanh((level - knee_) / room);
}

void SoftLimiter::Process(float* s, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        float& l = s[2 * i];
        float& r = s[2 * i + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        level_ = peak > level_ ? peak : level_ * release_ + peak * (1 - release_);
        if (level_ <= knee_) continue;
        // level_ >= peak, so the output stays below Curve(level_) < ceiling.
        const float gain = Curve(level_) / level_;
        l *= gain;
        r *= gain;
        deepestDb_ = std::min(deepestDb_, 20.f * std::log10(gain));
    }
}

void SoftLimiter::ProcessTo16(float* s, std::size_t frames, std::vector<std::int16_t>& out) {
    Process(s, frames);
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const float v = std::clamp(s[i], -1.f, 1.f);
        out.push_back(static_cast<std::int16_t>(std::lround(v * 32767.f)));
    }
}

}  // namespace cc
