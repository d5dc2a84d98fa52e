#pragma once
// One voice: a clip with its settings and a play position. The position is our own clock,
// advanced by the engine at the end of every frame (by the frame's time x pitch), so when a
// voice ends is the same with a device, the loopback renderer or no sound at all. A device only
// mirrors what the voices say.
#include <algorithm>
#include <memory>

#include "platform/Math.h"
#include "platform/audio/AudioClip.h"

namespace cc {

// A mixer group's current output as the engine applies it to every voice routed to it: a gain
// and a low-pass (the gain of the high frequencies, 1 = open).
struct MixBus {
    float gain = 1;
    float lowpass = 1;
};

class AudioVoice {
  public:
    enum class State { Stopped, Playing, Paused };

    AudioClipRef clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool spatial = true;  // positional; else flat (heard at the listener)
    float minDistance = 5;
    float maxDistance = 30;
    float dopplerLevel = 1;  // kept for the data; sources do not move fast enough to matter
    Vec3 position{};
    std::shared_ptr<const MixBus> bus;  // none: straight to the output

    void Play() {
        time_ = 0;
        state_ = clip ? State::Playing : State::Stopped;
        ++starts_;
    }
    void Stop() { state_ = State::Stopped; }
    void Pause() {
        if (state_ == State::Playing) state_ = State::Paused;
    }
    void UnPause() {
        if (state_ == State::Paused) state_ = State::Playing;
    }
    State state() const { return state_; }
    // Started and not yet ended or stopped; a paused voice still holds its place.
    bool isPlaying() const { return state_ != State::Stopped; }
    bool isPaused() const { return state_ == State::Paused; }
    // Seconds into the clip.
    double time() const { return time_; }
    // Counts every Play (the engine restarts its device voice when this changes).
    unsigned starts() const { return starts_; }
    // The gain the voice is heard at: its volume through its group.
    float outputGain() const { return volume * (bus ? bus->gain : 1.f); }

    // The playback rate of a pitch: devices play 1/16 to 16 times the clip's speed.
    static float PlayRate(float pitch) { return std::clamp(pitch, 1.f / 16.f, 16.f); }

    // The engine's clock step, after the frame's sound has been rendered.
    void advance(double seconds) {
        if (state_ != State::Playing || !clip) return;
        time_ += seconds * static_cast<double>(PlayRate(pitch));
        const double len = clip->length();
        if (time_ < len) return;
        if (loop && len > 0) {
            while (time_ >= len) time_ -= len;
        } else {
            state_ = State::Stopped;
        }
    }

  private:
    State state_ = State::Stopped;
    double time_ = 0;
    unsigned starts_ = 0;
};

}  // namespace cc
