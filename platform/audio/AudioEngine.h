#pragma once
// The sound output of one world: the voices, the listener and the device they play on.
//
//   Silent    no device: voices keep their clocks and nothing is heard.
//   Loopback  OpenAL Soft's loopback device: the mix of each frame is rendered on demand
//             (800 stereo samples per 1/60 s frame at 48 kHz), exactly and repeatably, in
//             float and through a soft limiter (SoftLimiter) before it becomes 16-bit.
//   Device    the system's sound output through OpenAL Soft (PulseAudio, PipeWire, ALSA);
//             OpenAL mixes on its own thread.
//
// The game sets voices and the listener; once per frame, after the world has stepped, the
// front end calls EndFrame: the engine mirrors every voice into the device, renders the frame
// (loopback) and advances every voice's clock. Knows nothing of the game.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/audio/AudioVoice.h"
#include "platform/audio/SoftLimiter.h"

namespace cc {

class AudioEngine {
  public:
    enum class Mode { Silent, Loopback, Device };
    static constexpr int kLoopbackRate = 48000;
    static constexpr int kFramesPerSecond = 60;

    static std::unique_ptr<AudioEngine> Silent();
    // None (and the reason in `why`) when OpenAL or its loopback extension is missing.
    static std::unique_ptr<AudioEngine> Loopback(int sampleRate = kLoopbackRate,
                                                 std::string* why = nullptr);
    // None (and the reason) when there is no sound device.
    static std::unique_ptr<AudioEngine> Device(std::string* why = nullptr);

    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    Mode mode() const { return mode_; }
    const char* modeName() const;
    int sampleRate() const { return rate_; }
    // Whether group low-passes are heard (the device has the EFX extension).
    bool hasFilters() const { return efx_; }

    // A new voice, silent until played. The engine forgets it when the last holder lets go.
    std::shared_ptr<AudioVoice> CreateVoice();

    // The listener's place; positional voices are heard from here, facing into the screen.
    void SetListener(Vec3 position) { listener_ = position; }
    Vec3 listener() const { return listener_; }

    // Ends one frame of `seconds`: mirrors the voices into the device; a loopback device
    // renders the frame's samples (interleaved stereo) and appends them to `out` when given;
    // then every playing voice's clock moves on.
    void EndFrame(double seconds, std::vector<std::int16_t>* out = nullptr);

    // Voices playing (or paused) now, and the most at once so far.
    int voicesInUse() const { return inUse_; }
    int peakVoices() const { return peakInUse_; }
    // Underruns as far as the device reports them: 0 for the loopback renderer (it cannot fall
    // behind), none when the device does not tell.
    std::optional<std::int64_t> underruns() const;
    // Mixed frames since the start.
    std::int64_t framesRendered() const { return framesRendered_; }
    // The loopback renderer's limiter on the mix (none when the mix is not ours to shape: the
    // system device has OpenAL's own output limiter switched on instead).
    const SoftLimiter* limiter() const { return limiter_.get(); }

  private:
    struct Slot;
    struct Device_;
    explicit AudioEngine(Mode mode);
    bool openContext(std::string* why);
    void mirror(Slot& s, AudioVoice& v);
    void release(Slot& s);
    unsigned bufferFor(const AudioClipRef& clip);

    Mode mode_;
    int rate_ = 0;
    bool efx_ = false;
    Vec3 listener_{};
    std::vector<Slot> slots_;
    std::unique_ptr<Device_> dev_;
    int inUse_ = 0;
    int peakInUse_ = 0;
    std::int64_t framesRendered_ = 0;
    double pendingSamples_ = 0;
    std::unique_ptr<SoftLimiter> limiter_;  // loopback: mixed in float, limited, then 16 bit
    std::vector<float> mixScratch_;
};

}  // namespace cc
