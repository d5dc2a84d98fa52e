/*
 * Starts one named sound through the manager and keeps hold of the source it got, so that a loop
 * can be paused, resumed or stopped later. OnEnable() chooses the start by m_playbackTiming, and
 * Update() counts down when the sound repeats at intervals. PlaySound() does the work for both,
 * drawing volume, pitch and place from the manager's random stream. The hold ends in StopSound(),
 * or when the source calls RemoveSound() on its release.
 */
#include "audio/AudioPlayer.h"

#include <iostream>

#include "audio/AudioManager.h"
#include "audio/AudioSourceObject.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/audio/AudioVoice.h"

namespace cc {

namespace {

// Slower frames than this may be skipped by the interval countdown (a few, at the start).
constexpr float kSlowFrame = 0.05f;

}  // namespace

void AudioPlayer::Fields(FieldList<AudioPlayer>& f) {
    f.add("m_sound", &AudioPlayer::m_sound)
        .add("m_audioSound", &AudioPlayer::m_audioSound)
        .add("m_playbackTiming", &AudioPlayer::m_playbackTiming)
        .add("m_playOnDelay", &AudioPlayer::m_playOnDelay)
        .add("m_volumeModifier", &AudioPlayer::m_volumeModifier)
        .add("m_pitchModifier", &AudioPlayer::m_pitchModifier)
        .add("m_volumeModifierRange", &AudioPlayer::m_volumeModifierRange)
        .add("m_pitchModifierRange", &AudioPlayer::m_pitchModifierRange)
        .add("m_source", &AudioPlayer::m_source)
        .add("m_intervalMinTime", &AudioPlayer::m_intervalMinTime)
        .add("m_intervalMaxTime", &AudioPlayer::m_intervalMaxTime)
        .add("m_playInArea", &AudioPlayer::m_playInArea)
        .add("m_isPaused", &AudioPlayer::m_isPaused)
        .add("m_timer", &AudioPlayer::m_timer)
        .add("m_isPlaying", &AudioPlayer::m_isPlaying)
        .add("m_frameSkips", &AudioPlayer::m_frameSkips);
}

float AudioPlayer::drawInterval() {
    AudioManager* am = AudioManager::Instance();
    return am ? am->random().range(m_intervalMinTime, m_intervalMaxTime) : m_intervalMinTime;
}

void AudioPlayer::OnEnable() {
    switch (m_playbackTiming) {
        case Type::PlayOnAwake:
            PlaySound();
            break;
        case Type::PlayOnInterval:
            m_timer = m_playOnDelay + drawInterval();
            break;
        case Type::PlayViaCode:
            break;
    }
}

void AudioPlayer::OnDisable() {
    // Ends a loop; a one-shot plays on to its end, since StopSound() ignores it.
    StopSound();
}

void AudioPlayer::Update() {
    if (m_playbackTiming != Type::PlayOnInterval) return;
    const float dt = world().time().unscaledDeltaTime;
    // A frame slower than 0.05 s leaves the countdown alone while skips remain, so with the
    // default of 5 a few long frames at the start can't use up the interval.
    if (m_frameSkips > 0 && dt > kSlowFrame) {
        --m_frameSkips;
        return;
    }
    m_timer -= dt;
    if (m_timer <= 0) {
        // Lets go of the previous source without stopping it. If a loop were still held,
        // PlaySound() would return at its loop check and start nothing new.
        m_source.reset();
        PlaySound();
        m_timer = drawInterval();
    }
}

void AudioPlayer::PlaySound() {
    AudioType type = AudioType::None;
    if (auto t = AudioTypeFromName(m_sound))
        type = *t;
    else
        std::cerr << "AudioPlayer: Audio String cannot convert to AudioType: " << m_sound << "\n";
    AudioManager* am = AudioManager::Instance();
    if (am) {
        Random& r = am->random();
        m_volumeModifier = r.range(m_volumeModifierRange.x, m_volumeModifierRange.y);
        m_pitchModifier = r.range(m_pitchModifierRange.x, m_pitchModifierRange.y);
    }
    // An unknown name has become None by now, and the manager refuses to play that type.
    m_audioSound.SetSound(type);
    m_audioSound.SetVolume(m_volumeModifier);

    GameObject* at = &gameObject();
    if (m_playInArea != Shape::None) {
        if (!location_)
            location_ = Ref<GameObject>(&world().CreateObject("Location Object", &gameObject()));
        Vec3 p{};
        if (am) {
            Random& r = am->random();
            p = m_playInArea == Shape::Cube
                    ? Vec3{r.range(-1.f, 1.f), r.range(-1.f, 1.f), r.range(-1.f, 1.f)}
                    : r.insideUnitSphere();
        }
        location_->setLocalPosition(p);
        at = location_.get();
    }
    m_isPlaying = true;
    // Calling again while a loop is held resumes it if it was paused. The volume and pitch just
    // drawn are not applied to it.
    if (m_source && m_source->IsLoop()) {
        if (m_isPaused) {
            if (AudioVoice* v = m_source->GetAudioSource()) v->UnPause();
            m_isPaused = false;
        }
        return;  // a loop is never started twice
    }
    if (!am) return;
    m_source = Ref<AudioSourceObject>(am->PlaySound(at, m_audioSound, AudioPlaybackType::Random,
                                                    m_pitchModifier, m_playOnDelay, this));
}

void AudioPlayer::StopSound() {
    if (!m_source || !m_source->IsLoop()) return;
    m_isPlaying = false;
    m_source->StopAudio();
    m_source.reset();
}

void AudioPlayer::PauseSound() {
    if (!m_source || !m_source->IsLoop()) return;
    // The source stays held while paused, because PlaySound() needs it to resume the same voice.
    if (AudioVoice* v = m_source->GetAudioSource()) v->Pause();
    m_isPaused = true;
}

void AudioPlayer::SetVolume(float vol) {
    if (m_source) m_source->SetVolume(vol);
}

bool AudioPlayer::IsPlayingLoop() const {
    return m_source && m_source->IsLoop();
}

CC_COMPONENT(AudioPlayer)

}  // namespace cc
