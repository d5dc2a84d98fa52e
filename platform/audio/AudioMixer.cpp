/*
 * Moves the gain and low-pass of the mixer groups from one snapshot to another. TransitionTo
 * records a start and a target per group in moves_, Update advances elapsed_ and apply writes the
 * blended values through Set into each group's MixBus, which voices read when their output gain is
 * asked for.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/audio/AudioMixerGroup.h"

namespace cc {

void AudioMixerGroup::HashState(StateHasher& h) const {
    h.value(bus_->gain);
    h.value(bus_->lowpass);
}

CC_COMPONENT(AudioMixerGroup)

void AudioMixer::Awake() {
    // Children wake after their parent: collect the groups lazily too.
    groups_ = gameObject().GetComponentsInChildren<AudioMixerGroup>(true);
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& name) const {
    for (AudioMixerGroup* g : groups_)
        if (g->gameObject().name() == name) return g;
    return nullptr;
}

const MixerSnapshot* AudioMixer::FindSnapshot(const std::string& name) const {
    for (const MixerSnapshot& s : m_snapshots)
        if (s.m_name == name) return &s;
    return nullptr;
}

bool AudioMixer::TransitionTo(const std::string& name, float seconds) {
    const MixerSnapshot* snap = FindSnapshot(name);
    if (!snap) return false;
    if (groups_.empty()) groups_ = gameObject().GetComponentsInChildren<AudioMixerGroup>(true);
    moves_.clear();
    for (AudioMixerGroup* g : groups_) {
        // Starting from the current values lets a new transition take over halfway through an old
        // one without a jump.
        Move m{g, g->gain(), g->lowpass(), g->m_volume, g->m_lowpass};
        for (const MixerGroupSetting& s : snap->m_settings)
            if (s.m_group == g->gameObject().name()) {
                m.toGain = std::clamp(s.m_volume, 0.f, 1.f);
                m.toLowpass = std::clamp(s.m_lowpass, 0.f, 1.f);
            }
        moves_.push_back(m);
    }
    duration_ = std::max(0.f, seconds);
    elapsed_ = 0;
    // A zero duration applies the targets at once. transitioning() is then false, so Update does
    // not reach its division by duration_.
    apply(duration_ > 0 ? 0.f : 1.f);
    return true;
}

void AudioMixer::apply(float t) {
    for (const Move& m : moves_)
        m.group->Set(m.fromGain + (m.toGain - m.fromGain) * t,
                     m.fromLowpass + (m.toLowpass - m.fromLowpass) * t);
}

void AudioMixer::Update() {
    if (!transitioning()) return;
    elapsed_ += world().time().unscaledDeltaTime;
    // The last step usually overshoots: 0.51 s of a 0.5 s move gives 1.02, cut to 1 so that no
    // group passes its target.
    apply(std::min(1.f, elapsed_ / duration_));
}

void AudioMixer::HashState(StateHasher& h) const {
    h.value(duration_);
    h.value(elapsed_);
}

CC_COMPONENT(AudioMixer)

}  // namespace cc
