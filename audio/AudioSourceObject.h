#pragma once
// One pooled source: a scene object named "AudioSourceObject" with a voice. It waits out a
// delay, follows its anchor, fades a loop out when the anchor goes, and goes back to the
// manager's pool once its voice has stopped. Its clocks run on game time.
#include <memory>

#include "audio/AudioType.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class AudioPlayer;
class AudioVoice;

class AudioSourceObject : public Component {
  public:
    Ref<AudioPlayer> m_player;  // the player that started it, if any
    bool m_isActive = false;
    AudioType m_type = AudioType::None;
    float m_timer = 0;  // time waited so far for a delayed start
    float m_delay = 0;
    bool m_isDelay = false;
    Ref<GameObject> m_location;             // the anchor it follows
    Ref<AudioSourceObject> m_endLoopTrack;  // prepared to start when this one ends

    static void Fields(FieldList<AudioSourceObject>& f);

    void InitialiseAudio(AudioType type, float delay, GameObject* location, float volumeModifier,
                         float pitchModifier, AudioPlayer* player, float fadeIn);
    void PlayAudio();
    void StopAudio();
    void StopAudioAfterFade(float seconds);
    void StopAudioAtEndOfLoop(AudioType trackToPlayOnEnd);
    float GetVolume() const;
    void SetVolume(float v);
    bool IsLoop() const;
    bool IsActive() const { return m_isActive; }
    AudioType GetAudioType() const { return m_type; }
    AudioPlayer* GetPlayer() const { return m_player.get(); }
    AudioVoice* GetAudioSource() const { return m_source.get(); }
    void SetAudioSource(std::shared_ptr<AudioVoice> voice) { m_source = std::move(voice); }
    // Whether its voice is started and not yet over (a paused voice still counts).
    bool IsPlaying() const;

    void Update() override;
    void HashState(StateHasher& h) const override;

  private:
    void release();

    std::shared_ptr<AudioVoice> m_source;
    float m_stopTimer = -1;  // game time left to a stop after a fade; < 0: none pending
};

}  // namespace cc
