/*
 * Sets up a source's voice for one play of a sound and counts the plays under way.
 * ApplySoundInformation checks the limit first, then takes a clip index from ChooseClip and copies
 * the settings to the voice. Each play it accepts raises m_numberPlayingInScene, and
 * FinishedPlayingSound has to lower it again, or the sound is refused for good once the limit is
 * reached.
 */
#include "audio/Sound.h"

#include <algorithm>

#include "audio/AudioSourceObject.h"
#include "platform/Random.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/audio/AudioVoice.h"

namespace cc {

void Sound::Fields(FieldList<Sound>& f) {
    f.add("m_fileName", &Sound::m_fileName)
        .add("m_audioMixerGroup", &Sound::m_audioMixerGroup)
        .add("m_maxPlayingAtOnce", &Sound::m_maxPlayingAtOnce)
        .add("m_loop", &Sound::m_loop)
        .add("m_3dSound", &Sound::m_3dSound)
        .add("m_volume", &Sound::m_volume)
        .add("m_dopplerLevel", &Sound::m_dopplerLevel)
        .add("m_minMaxPitch", &Sound::m_minMaxPitch)
        .add("m_minMaxDistance", &Sound::m_minMaxDistance)
        .add("m_allAudioClips", &Sound::m_allAudioClips)
        .add("m_lastClipPlayed", &Sound::m_lastClipPlayed)
        .add("m_numberPlayingInScene", &Sound::m_numberPlayingInScene);
}

int Sound::ChooseClip(AudioPlaybackType playbackType, Random& random) const {
    const int count = GetNumberOfClips();
    int index = 0;
    switch (playbackType) {
        case AudioPlaybackType::Random:
            index = random.range(0, count);
            break;
        case AudioPlaybackType::Sequence:
            // With 3 clips, a last index of 2 gives 3 and wraps to 0; ResetSequence stores 2 so
            // that the next play starts there.
            index = m_lastClipPlayed + 1;
            if (index >= count) index = 0;
            break;
        case AudioPlaybackType::First:
            index = 0;
            break;
    }
    // Without clips the upper bound is max(0, -1) = 0, which keeps the bounds in order, as
    // std::clamp requires, and returns 0.
    return std::clamp(index, 0, std::max(0, count - 1));
}

bool Sound::ApplySoundInformation(AudioType, AudioPlaybackType playbackType,
                                  AudioSourceObject& source, AudioMixerGroup* defaultGroup,
                                  Random& random) {
    AudioVoice* voice = source.GetAudioSource();
    if (!voice) return false;
    if (!voice->bus && defaultGroup) voice->bus = defaultGroup->bus();
    // A refused play leaves the count and the last clip untouched, so it must not be reported as
    // finished.
    if (m_numberPlayingInScene >= m_maxPlayingAtOnce) {
        source.m_type = AudioType::None;
        voice->clip.reset();
        voice->loop = false;
        return false;
    }
    const int index = ChooseClip(playbackType, random);
    m_lastClipPlayed = index;
    ++m_numberPlayingInScene;
    // Index 0 comes back even for an empty list, so emptiness is tested before indexing.
    voice->clip = m_allAudioClips.empty() ? nullptr : m_allAudioClips[static_cast<size_t>(index)];
    // A sound without a group of its own plays in the default group (not in the group of
    // whatever sound the pooled source played before).
    if (m_audioMixerGroup)
        voice->bus = m_audioMixerGroup->bus();
    else if (defaultGroup)
        voice->bus = defaultGroup->bus();
    voice->loop = m_loop;
    voice->spatial = m_3dSound;
    voice->volume = m_volume;
    voice->pitch = random.range(m_minMaxPitch.x, m_minMaxPitch.y);
    voice->dopplerLevel = m_dopplerLevel;
    voice->minDistance = m_minMaxDistance.x;
    voice->maxDistance = m_minMaxDistance.y;
    return true;
}

CC_COMPONENT(Sound)

}  // namespace cc
