#pragma once
// Plays one sound of the catalogue through the manager: when enabled, on request, or again and
// again at random intervals; at itself or at a random point around it (in its local space, so
// its scale stretches the area). Controls its looping voice: pause, resume, stop, volume.
#include <string>

#include "audio/AudioSound.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "ui/MenuAudio.h"

namespace cc {

class AudioSourceObject;

class AudioPlayer : public Component, public MenuSoundPlayer {
  public:
    enum class Type { PlayOnAwake = 0, PlayViaCode = 1, PlayOnInterval = 2 };
    enum class Shape { None = 0, Sphere = 1, Cube = 2 };

    std::string m_sound = "None";
    AudioSound m_audioSound;
    Type m_playbackTiming = Type::PlayOnAwake;
    float m_playOnDelay = 0;
    float m_volumeModifier = 1;
    float m_pitchModifier = 1;
    Vec2 m_volumeModifierRange{1, 1};
    Vec2 m_pitchModifierRange{1, 1};
    Ref<AudioSourceObject> m_source;
    float m_intervalMinTime = 1;
    float m_intervalMaxTime = 5;
    Shape m_playInArea = Shape::None;
    bool m_isPaused = false;
    float m_timer = 0;
    bool m_isPlaying = false;
    int m_frameSkips = 5;

    static void Fields(FieldList<AudioPlayer>& f);

    void PlaySound();
    void StopSound();
    void PauseSound();
    void SetVolume(float vol);
    bool IsPlaying() const override { return m_isPlaying; }
    // The menu stack's view of a player.
    void Play() override { PlaySound(); }
    void Stop() override { StopSound(); }
    void Pause() override { PauseSound(); }
    bool IsPlayingLoop() const;
    void RemoveSound() { m_source.reset(); }
    // The source of the current play, if any.
    AudioSourceObject* Source() const { return m_source.get(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    float drawInterval();
    Ref<GameObject> location_;  // "Location Object", made on first use for Sphere and Cube
};

}  // namespace cc

CC_ENUM_NAMES(cc::AudioPlayer::Type, "PlayOnAwake", "PlayViaCode", "PlayOnInterval")
CC_ENUM_NAMES(cc::AudioPlayer::Shape, "None", "Sphere", "Cube")
