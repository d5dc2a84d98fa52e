#pragma once
// The last step of the mix: a soft limiter on the stereo sum, so loud moments (a catch, a
// fire and a coin chord at once over the music) are rounded off instead of clipped.
//
// Below the knee it does nothing at all (the samples pass bit for bit). Above it, the level
// (the louder channel, rising at once and falling back over `release` seconds) is bent along
// a curve that leaves the knee with slope 1 and approaches the ceiling and never passes it;
// both channels get the same gain, so the stereo picture stays. The rise is instant, so no
// sample ever leaves the ceiling.
//
//   SoftLimiter lim(48000);            // knee -6 dBFS, ceiling -1 dBFS, release 80 ms
//   lim.Process(samples.data(), n);    // interleaved stereo floats, in place
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cc {

class SoftLimiter {
  public:
    explicit SoftLimiter(int sampleRate, float kneeDb = -6.f, float ceilingDb = -1.f,
                         float releaseSeconds = 0.08f);

    // Limits `frames` interleaved stereo frames in place.
    void Process(float* stereo, std::size_t frames);
    // The same, then to 16-bit samples (appended to `out`).
    void ProcessTo16(float* stereo, std::size_t frames, std::vector<std::int16_t>& out);

    // The output level for a steady input level (linear amplitudes).
    float Curve(float level) const;
    float knee() const { return knee_; }
    float ceiling() const { return ceiling_; }
    // The deepest gain reduction so far, in dB (0 when it never acted).
    float deepestReductionDb() const { return deepestDb_; }

  private:
    float knee_, ceiling_;
    float release_;  // per-sample decay of the level follower
    float level_ = 0;
    float deepestDb_ = 0;
};

}  // namespace cc
