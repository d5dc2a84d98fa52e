#pragma once
// The mixer: the groups below its object (AudioMixerGroup) and named snapshots, each a set of
// group settings. A transition moves every group from where it is to the snapshot's settings in
// a straight line over its time, in real time (a paused game still changes its mix). A group a
// snapshot does not name goes to its resting settings.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class AudioMixerGroup;

struct MixerGroupSetting {
    std::string m_group;  // the group's object name
    float m_volume = 1;
    float m_lowpass = 1;
    static void Fields(StructFieldList<MixerGroupSetting>& f) {
        f.add("m_group", &MixerGroupSetting::m_group)
            .add("m_volume", &MixerGroupSetting::m_volume)
            .add("m_lowpass", &MixerGroupSetting::m_lowpass);
    }
};

struct MixerSnapshot {
    std::string m_name;
    std::vector<MixerGroupSetting> m_settings;
    static void Fields(StructFieldList<MixerSnapshot>& f) {
        f.add("m_name", &MixerSnapshot::m_name).add("m_settings", &MixerSnapshot::m_settings);
    }
};

class AudioMixer : public Component {
  public:
    std::vector<MixerSnapshot> m_snapshots;

    static void Fields(FieldList<AudioMixer>& f) { f.add("m_snapshots", &AudioMixer::m_snapshots); }

    const MixerSnapshot* FindSnapshot(const std::string& name) const;
    // Starts a transition to the snapshot over `seconds` (at once for 0 or less). False (and
    // nothing changes) when there is no snapshot of that name.
    bool TransitionTo(const std::string& name, float seconds);
    // The group of that object name below the mixer, or none.
    AudioMixerGroup* FindGroup(const std::string& name) const;
    const std::vector<AudioMixerGroup*>& groups() const { return groups_; }
    bool transitioning() const { return duration_ > 0 && elapsed_ < duration_; }

    void Awake() override;
    void Update() override;
    void HashState(StateHasher& h) const override;

  private:
    struct Move {
        AudioMixerGroup* group;
        float fromGain, fromLowpass, toGain, toLowpass;
    };
    void apply(float t);

    std::vector<AudioMixerGroup*> groups_;
    std::vector<Move> moves_;
    float duration_ = 0;
    float elapsed_ = 0;
};

}  // namespace cc
