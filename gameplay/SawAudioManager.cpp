#include "gameplay/SawAudioManager.h"

#include <algorithm>

#include "audio/AudioPlayer.h"
#include "platform/World.h"

namespace cc {

void SawAudioManager::SetVolume(float volume) {
    m_maxVolume = std::max(m_maxVolume, volume);
    if (m_maxVolume > 0) {
        if (auto* p = gameObject().GetComponent<AudioPlayer>()) {
            if (!p->IsPlaying()) p->PlaySound();
            p->SetVolume(m_maxVolume);
        }
        m_playing = true;
        m_volume = m_maxVolume;
    }
}

// After the frame's updates, so that every saw has asked first.
void SawAudioManager::LateUpdate() {
    if (m_maxVolume <= 0 && m_playing) {
        m_timer += world().time().deltaTime;  // never reset: later silences stop at once
        if (m_timer >= kStopAfterSilence) {
            if (auto* p = gameObject().GetComponent<AudioPlayer>()) p->StopSound();
            m_playing = false;
        }
    }
    m_maxVolume = 0;
}

void SawAudioManager::HashState(StateHasher& h) const {
    h.value(m_playing);
    h.value(m_volume);
}

CC_COMPONENT(SawAudioManager)

}  // namespace cc
