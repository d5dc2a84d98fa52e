#pragma once
// One entry of the sound catalogue: interchangeable clips and how they play (group, loop,
// positional or flat, volume, pitch range, distances), and how many play at once.
#include <string>
#include <vector>

#include "audio/AudioType.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/audio/AudioClip.h"

namespace cc {

class AudioMixerGroup;
class AudioSourceObject;
class Random;

class Sound : public Component {
  public:
    std::string m_fileName;                  // authoring note (the recipe it was made from)
    Ref<AudioMixerGroup> m_audioMixerGroup;  // output group
    int m_maxPlayingAtOnce = 10;
    bool m_loop = false;
    bool m_3dSound = true;  // positional, else flat
    float m_volume = 1;
    float m_dopplerLevel = 1;
    Vec2 m_minMaxPitch{1, 500};    // drawn at each play (authored ranges replace this default)
    Vec2 m_minMaxDistance{5, 30};  // linear roll-off from full (min) to silent (max)
    std::vector<AudioClipRef> m_allAudioClips;
    int m_lastClipPlayed = 0;
    int m_numberPlayingInScene = 0;

    static void Fields(FieldList<Sound>& f);

    // Configures the source's voice for one play of this sound; false (and the source cleared)
    // when the sound already plays m_maxPlayingAtOnce times.
    bool ApplySoundInformation(AudioType type, AudioPlaybackType playbackType,
                               AudioSourceObject& source, AudioMixerGroup* defaultGroup,
                               Random& random);
    // The clip index a play with this choice takes (and records as the last played).
    int ChooseClip(AudioPlaybackType playbackType, Random& random) const;
    void FinishedPlayingSound() {
        if (m_numberPlayingInScene > 0) --m_numberPlayingInScene;
    }
    void ResetSequence() { m_lastClipPlayed = GetNumberOfClips() - 1; }
    void AddAudioClip(AudioClipRef clip) { m_allAudioClips.push_back(std::move(clip)); }
    int GetNumberOfClips() const { return static_cast<int>(m_allAudioClips.size()); }
    void ClearAllAudioClips() { m_allAudioClips.clear(); }
};

}  // namespace cc
