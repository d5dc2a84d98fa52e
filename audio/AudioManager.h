#pragma once
// Every sound of the game goes through here. A sound is a member of AudioType; the manager
// looks it up in its catalogue (m_allSounds, one Sound per member in order), takes a pooled
// source, lets the entry configure it and starts it at a scene object, which it then follows.
// Music and menus get their mix from transitions between the mixer's snapshots.
//
//   if (auto* am = AudioManager::IfExists()) am->PlaySound(&gameObject(), AudioType::Pop);
//
// Instance() is the registered manager; failing that the first one in the world; failing that
// one made from the template "AudioManager". IfExists() never makes one.
//
// The manager's draws (clip choice, pitch, the players' intervals) come from its own random
// stream, never from the world's, so sound never changes what the game does.
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioFade.h"
#include "audio/AudioSound.h"
#include "audio/AudioType.h"
#include "core/MonoSingleton.h"
#include "platform/Random.h"
#include "platform/TypeRegistry.h"
#include "ui/MenuAudio.h"

namespace cc {

class AudioEngine;
class AudioMixer;
class AudioMixerGroup;
class AudioPlayer;
class AudioSourceObject;
class Sound;

class AudioManager : public MonoSingleton<AudioManager>, public MenuAudio {
  public:
    std::string m_folderPath;  // authoring note
    Ref<AudioMixer> m_audioMixer;
    Ref<AudioMixerGroup> m_defaultMixGroup;
    bool m_debugLog = false;
    std::vector<Ref<Sound>> m_allSounds;  // indexed by AudioType value
    bool m_disabled = false;
    std::string m_currentSnapshot;
    Ref<GameObject> m_objectParent;      // holder of the pooled sources
    Ref<AudioPlayer> m_menuMusicPlayer;  // MenuMusic, played by the menu stack
    Ref<AudioPlayer> m_gameMusicPlayer;  // GameMusic, played by the menu stack (the HUD)

    // Where the mix is asked for: the menus, a run, or the pause family (pause and revive
    // menus, and the main and character menus after a switch is toggled there).
    enum class MixContext { Menu, Game, Pause };

    static void Fields(FieldList<AudioManager>& f);

    static AudioManager* Instance();
    using MonoSingleton<AudioManager>::InstanceIn;  // not the menu stack's look-up
    static AudioManager* IfExists() { return MonoSingleton<AudioManager>::Instance(); }

    // The main play: at `location` (followed while it plays), or flat at the listener when
    // none. Returns the source, or none when refused.
    AudioSourceObject* PlaySound(GameObject* location, AudioType type,
                                 AudioPlaybackType playbackType = AudioPlaybackType::Random,
                                 float volumeModifier = 1, float pitchModifier = 1, float delay = 0,
                                 AudioPlayer* player = nullptr, float fadeIn = 0);
    // By member name; a name that is no member logs an error and plays nothing.
    AudioSourceObject* PlaySound(GameObject* location, const std::string& type,
                                 AudioPlaybackType playbackType = AudioPlaybackType::Random,
                                 float volumeModifier = 1, float pitchModifier = 1,
                                 float delay = 0);
    AudioSourceObject* PlaySound(GameObject* location, AudioSound& sound,
                                 AudioPlaybackType playbackType, float pitchModifier, float delay,
                                 AudioPlayer* player);

    // Plays `type` at a component's object when its world has an audio manager; else nothing.
    static AudioSourceObject* PlayAt(const Component& at, AudioType type, float fadeIn = 0);

    Sound* GetSound(AudioType type) const;
    void ResetSoundSequence(AudioType type);
    void DisablePlay() { m_disabled = true; }
    void EnablePlay() { m_disabled = false; }
    bool IsPlayDisabled() const { return m_disabled; }

    // Moves the mixer to the named snapshot over `transitionTime` seconds (real time).
    void TransitionToSnapshot(const std::string& name, float transitionTime) override;
    const std::string& GetCurrentSnapshot() const { return m_currentSnapshot; }
    // The menu stack's view of the manager.
    std::string CurrentSnapshot() const override { return m_currentSnapshot; }
    void PlaySound(const std::string& sound, Vec3 at) override;
    MenuSoundPlayer* MenuMusic() override;
    MenuSoundPlayer* GameMusic() override;

    // The snapshot of a context for the music and effects switches: "MainMenu",
    // "MainMenuSFXOnly" (music off), "MainMenuMusicOnly" (effects off), "Ads" (both off); the
    // same for "Game..." and "PauseMenu...".
    static std::string SnapshotFor(MixContext context, bool musicOn, bool sfxOn);
    // The same for the switches as stored (statistics DISABLED_MUSIC and DISABLED_SFX; both on
    // without a statistics manager).
    std::string SnapshotFor(MixContext context) const;
    // Moves to the context's snapshot over `seconds` unless it is the current one already.
    void TransitionToContext(MixContext context, float seconds);

    // What the menu stack does with the music: the game music starts unless it plays and the
    // mix goes to the run's snapshot; the menu music likewise with the menus' snapshot. Both
    // over 0.5 s, and only when the snapshot changes.
    void StartGameMusic();
    void StartMenuMusic();

    void FadeAudioClip(AudioSourceObject* sourceObj, float toValue, float time);
    void ReturnAudioSourceToList(AudioSourceObject& audSource);
    void CleanUpUnusedAudioSourceObjects();

    // Sources in use now, free in the pool, and made so far.
    int SourcesInUse() const { return sourcesMade_ - static_cast<int>(m_allAudioSources.size()); }
    int FreeSources() const { return static_cast<int>(m_allAudioSources.size()); }
    const std::vector<AudioFade>& Fades() const { return m_allAudioFades; }
    // The sound stream: every draw of the sound code.
    Random& random() { return random_; }
    AudioEngine& engine();

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void HashState(StateHasher& h) const override;

  private:
    AudioSourceObject& takeSource();
    void log(const std::string& line) const;
    void placeListener();

    std::vector<Ref<AudioSourceObject>> m_allAudioSources;  // the free ones
    std::vector<AudioFade> m_allAudioFades;
    std::unique_ptr<AudioEngine> ownEngine_;  // when the world has none: silent
    Random random_;
    Ref<GameObject> listener_;  // the main camera
    int nextListenerSearch_ = 0;
    int sourcesMade_ = 0;
    bool duplicate_ = false;
};

}  // namespace cc
