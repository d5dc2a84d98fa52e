#pragma once
// One group of the mixer (music, effects, interface...): a gain and a low-pass that every voice
// routed to it goes through. Its resting settings are the fields; the mixer's snapshots move
// the current ones.
#include <memory>

#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "platform/audio/AudioVoice.h"

namespace cc {

class AudioMixerGroup : public Component {
  public:
    float m_volume = 1;   // gain, 0..1
    float m_lowpass = 1;  // gain of the high frequencies, 0..1 (1: open)

    static void Fields(FieldList<AudioMixerGroup>& f) {
        f.add("m_volume", &AudioMixerGroup::m_volume).add("m_lowpass", &AudioMixerGroup::m_lowpass);
    }

    // What voices routed here are heard through now.
    std::shared_ptr<const MixBus> bus() const { return bus_; }
    float gain() const { return bus_->gain; }
    float lowpass() const { return bus_->lowpass; }
    void Set(float gain, float lowpass) {
        bus_->gain = gain;
        bus_->lowpass = lowpass;
    }

    void Awake() override { Set(m_volume, m_lowpass); }
    void HashState(StateHasher& h) const override;

  private:
    std::shared_ptr<MixBus> bus_ = std::make_shared<MixBus>();
};

}  // namespace cc
