/*
 * Carries a single play from start to release on a pooled voice. InitialiseAudio() applies the
 * modifiers and starts either the voice or a delay. Update() then waits, follows the anchor,
 * counts down a pending stop and calls release() once the voice is no longer playing. Stopping
 * goes the same way: StopAudio() stops the voice and leaves the return to the pool to Update().
 */
#include "audio/AudioSourceObject.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "audio/AudioPlayer.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/audio/AudioVoice.h"

namespace cc {

void AudioSourceObject::Fields(FieldList<AudioSourceObject>& f) {
    f.add("m_player", &AudioSourceObject::m_player)
        .add("m_isActive", &AudioSourceObject::m_isActive)
        .add("m_type", &AudioSourceObject::m_type)
        .add("m_timer", &AudioSourceObject::m_timer)
        .add("m_delay", &AudioSourceObject::m_delay)
        .add("m_isDelay", &AudioSourceObject::m_isDelay)
        .add("m_location", &AudioSourceObject::m_location)
        .add("m_endLoopTrack", &AudioSourceObject::m_endLoopTrack);
}

void AudioSourceObject::InitialiseAudio(AudioType type, float delay, GameObject* location,
                                        float volumeModifier, float pitchModifier,
                                        AudioPlayer* player, float fadeIn) {
    m_type = type;
    m_location = Ref<GameObject>(location);
    m_player = Ref<AudioPlayer>(player);
    m_isActive = true;
    m_stopTimer = -1;
    if (location) gameObject().setPosition(location->position());
    if (!m_source) return;
    m_source->position = gameObject().position();
    // The voice already holds the volume its catalogue entry gave it, and the modifier scales
    // that: 0.8 with 0.5 gives 0.4, while a modifier of 2 is cut to 1 and leaves 0.8. Calling this
    // twice for one set-up would scale twice.
    const float target = m_source->volume * std::clamp(volumeModifier, 0.f, 1.f);
    m_source->volume = fadeIn > 0 ? 0.f : target;
    m_source->pitch *= pitchModifier;
    if (delay > 0) {
        m_isDelay = true;
        m_timer = 0;
        m_delay = delay;
    } else {
        m_isDelay = false;
        PlayAudio();
        if (fadeIn > 0)
            if (auto* am = AudioManager::InstanceIn(world()))
                am->FadeAudioClip(this, target, fadeIn);
    }
    m_endLoopTrack.reset();
}

void AudioSourceObject::PlayAudio() {
    m_isDelay = false;
    m_timer = 0;
    if (!m_source) return;
    m_source->position = gameObject().position();
    m_source->Play();
}

void AudioSourceObject::StopAudio() {
    m_stopTimer = -1;
    if (m_source) m_source->Stop();
}

void AudioSourceObject::StopAudioAfterFade(float seconds) {
    // Update() calls this on every frame while a loop lacks its anchor. Without the second test
    // the fade would start anew each time and the stop would never come due.
    if (!IsPlaying() || m_stopTimer >= 0) return;  // a stop already on its way stands
    if (seconds <= 0) {
        StopAudio();
        return;
    }
    if (auto* am = AudioManager::InstanceIn(world())) am->FadeAudioClip(this, 0, seconds);
    m_stopTimer = seconds;
}

void AudioSourceObject::StopAudioAtEndOfLoop(AudioType trackToPlayOnEnd) {
    if (!IsPlaying() || !IsLoop()) return;
    if (trackToPlayOnEnd != AudioType::None) {
        if (auto* am = AudioManager::InstanceIn(world())) {
            GameObject* anchor = m_location ? m_location.get() : &gameObject();
            // The long delay parks the next track; release() starts it with PlayAudio() when this
            // one ends.
            m_endLoopTrack = Ref<AudioSourceObject>(
                am->PlaySound(anchor, trackToPlayOnEnd, AudioPlaybackType::Random, 1, 1, 100));
        }
    }
    // With the loop flag off, the voice plays to the end of its current pass, and Update()
    // releases it from there.
    m_source->loop = false;
}

float AudioSourceObject::GetVolume() const {
    return m_source ? m_source->volume : 0.f;
}

void AudioSourceObject::SetVolume(float v) {
    if (m_source) m_source->volume = v;
}

bool AudioSourceObject::IsLoop() const {
    return m_source && m_source->loop;
}

bool AudioSourceObject::IsPlaying() const {
    return m_source && m_source->isPlaying();
}

void AudioSourceObject::Update() {
    if (!m_isActive) return;
    const float dt = world().time().deltaTime;
    if (m_isDelay) {
        m_timer += dt;
        if (m_timer >= m_delay) PlayAudio();
        // Must leave here: a voice still waiting is not playing, so the check at the end would
        // release it before it had started.
        return;
    }
    const bool anchored = static_cast<bool>(m_location);
    if (anchored) {
        gameObject().setPosition(m_location->position());
        if (m_source) m_source->position = gameObject().position();
    }
    if ((!anchored || !m_location->activeInHierarchy()) && IsLoop()) StopAudioAfterFade(1);
    if (m_stopTimer >= 0) {
        m_stopTimer -= dt;
        if (m_stopTimer <= 0) StopAudio();
    }
    if (!IsPlaying()) release();
}

void AudioSourceObject::release() {
    if (m_endLoopTrack) m_endLoopTrack->PlayAudio();
    m_endLoopTrack.reset();
    // Has to come before m_type is cleared below, because the manager reads it to tell the
    // catalogue entry that the play is over.
    if (auto* am = AudioManager::InstanceIn(world()))
        am->ReturnAudioSourceToList(*this);
    else
        gameObject().SetActive(false);
    // The player may have moved on to a newer source by now, and it must not lose that one.
    if (m_player && m_player->Source() == this) m_player->RemoveSound();
    if (m_source) m_source->clip.reset();
    m_player.reset();
    m_location.reset();
    m_isActive = false;
    m_type = AudioType::None;
    m_stopTimer = -1;
}

void AudioSourceObject::HashState(StateHasher& h) const {
    h.value(m_stopTimer);
    if (!m_source) return;
    h.value(m_source->state());
    h.value(m_source->volume);
    h.value(m_source->pitch);
    h.value(m_source->loop);
    h.value(m_source->time());
}

CC_COMPONENT(AudioSourceObject)

}  // namespace cc
