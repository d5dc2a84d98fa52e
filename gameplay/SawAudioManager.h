#pragma once
// One looping saw sound for all saws. Saws ask for a volume each frame (SetVolume); the loop
// plays as loud as the loudest request of the frame. After the frame's updates, a loop that no
// saw asked for collects silent time and stops once 0.1 s has gathered. The silent time is never
// reset, so after the first stop every later silence stops the loop in its first frame.
//
// The loop's state is kept here (m_playing, m_volume); the audio player on the same object that
// sounds it is driven from here once the audio players exist.
#include "core/MonoSingleton.h"
#include "platform/TypeRegistry.h"

namespace cc {

class SawAudioManager : public MonoSingleton<SawAudioManager> {
  public:
    static constexpr float kStopAfterSilence = 0.1f;

    float m_maxVolume = 0;  // loudest saw request of the current frame
    // m_audio: the looping saw sound's AudioPlayer on this object (audio players), found at
    // first activation.
    float m_timer = 0;  // accumulated silent time while still playing

    static void Fields(FieldList<SawAudioManager>& f) {
        f.add("m_maxVolume", &SawAudioManager::m_maxVolume)
            .add("m_timer", &SawAudioManager::m_timer);
    }

    // A saw's request for this frame; the loudest one wins.
    void SetVolume(float volume);

    bool IsLoopPlaying() const { return m_playing; }
    float LoopVolume() const { return m_volume; }

    void LateUpdate() override;
    void HashState(StateHasher& h) const override;

  private:
    bool m_playing = false;  // the saw loop plays
    float m_volume = 0;      // its volume
};

}  // namespace cc
