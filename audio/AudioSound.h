#pragma once
// A sound by name with a volume: what an audio player hands the manager.
#include <string>

#include "audio/AudioType.h"

namespace cc {

class AudioSound {
  public:
    std::string m_audioName = "None";  // the AudioType member's name
    float m_volume = 1;                // 0..1

    AudioSound() = default;
    explicit AudioSound(AudioType type, float volume = 1) {
        SetSound(type);
        SetVolume(volume);
    }

    void SetSound(AudioType type) { m_audioName = AudioTypeName(type); }
    // The named member; a name that is none is replaced by "None".
    AudioType GetAudioType() {
        if (auto t = AudioTypeFromName(m_audioName)) return *t;
        m_audioName = "None";
        return AudioType::None;
    }
    void SetVolume(float v) { m_volume = v < 0 ? 0 : (v > 1 ? 1 : v); }
    float GetVolume() const { return m_volume; }

    static void Fields(StructFieldList<AudioSound>& f) {
        f.add("m_audioName", &AudioSound::m_audioName).add("m_volume", &AudioSound::m_volume);
    }
};

}  // namespace cc
