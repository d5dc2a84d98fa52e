/*
 * Runs the pool of sources behind the game's sounds, the volume fades on them and the changes of
 * mixer snapshot. The PlaySound() overloads end in the one that takes an AudioType, which pulls a
 * source from the free list, has the catalogue entry set it up and starts it with
 * InitialiseAudio(). The source later hands itself back through ReturnAudioSourceToList(). Awake()
 * sets up the holder object, the random stream and the prewarmed pool that the rest draws on.
 * Update() then moves the listener and the fades.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <iostream>

#include "audio/AudioPlayer.h"
#include "audio/AudioSourceObject.h"
#include "audio/Sound.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioMixerGroup.h"
#include "progression/StatisticManager.h"

namespace cc {

namespace {

// Sources made with the manager, so that the first sounds of a run make no objects.
constexpr int kPrewarmedSources = 24;

}  // namespace

void AudioManager::Fields(FieldList<AudioManager>& f) {
    f.add("m_folderPath", &AudioManager::m_folderPath)
        .add("m_audioMixer", &AudioManager::m_audioMixer)
        .add("m_defaultMixGroup", &AudioManager::m_defaultMixGroup)
        .add("m_debugLog", &AudioManager::m_debugLog)
        .add("m_allSounds", &AudioManager::m_allSounds)
        .add("m_disabled", &AudioManager::m_disabled)
        .add("m_currentSnapshot", &AudioManager::m_currentSnapshot)
        .add("m_objectParent", &AudioManager::m_objectParent)
        .add("m_menuMusicPlayer", &AudioManager::m_menuMusicPlayer)
        .add("m_gameMusicPlayer", &AudioManager::m_gameMusicPlayer);
}

// Returns null when there is no current world or the template can't be loaded. A manager found by
// the search is registered with SetInstance(), so the next call ends at the first look-up.
AudioManager* AudioManager::Instance() {
    World* w = World::current();
    if (!w) return nullptr;
    if (AudioManager* m = InstanceIn(*w)) return m;
    for (GameObject* root : w->roots()) {
        if (root->destroying()) continue;
        if (AudioManager* m = root->GetComponentInChildren<AudioManager>(); m && !m->duplicate_) {
            SetInstance(m);
            return m;
        }
    }
    try {
        auto prefab = Resources::shared().LoadPrefab("AudioManager");
        Instantiate(*w, *prefab);
    } catch (const DataError& e) {
        std::cerr << "AudioManager: could not make the audio manager: " << e.what() << "\n";
        return nullptr;
    }
    return InstanceIn(*w);
}

// The world's own engine wins on each call. Without one, a silent engine is made on first need and
// kept, so callers get a working reference either way.
AudioEngine& AudioManager::engine() {
    if (AudioEngine* e = world().audio()) return *e;
    if (!ownEngine_) ownEngine_ = AudioEngine::Silent();
    return *ownEngine_;
}

void AudioManager::log(const std::string& line) const {
    std::cerr << "AudioManager: " << line << "\n";
}

void AudioManager::Awake() {
    MonoSingleton::Awake();
    if (!IsInstance()) {
        // A later copy: the first manager stays.
        duplicate_ = true;
        world().Destroy(gameObject());
        // Leaving here keeps a duplicate from making a pool, a holder object and a menu audio
        // registration of its own.
        return;
    }
    gameObject().root().setKeepAlive(true);
    m_allAudioFades.reserve(64);  // fades running at once: room made now, none made in play
    MenuAudio::Register(*this);
    // Its own stream, seeded from the world's seed without drawing from the game's streams.
    random_.reseed(world().effectsRandom().state() ^ 0x5eed50a4d0ull);
    m_objectParent = Ref<GameObject>(&world().CreateObject("AudioSourceParent", &gameObject()));
    {
        World::CreationTag tag(world(), "AudioSources");
        std::vector<AudioSourceObject*> made;
        // All are taken before one is given back. If each were returned at once, takeSource()
        // would hand out the same source on every turn and the pool would end up with one instead
        // of 24.
        for (int i = 0; i < kPrewarmedSources; ++i) made.push_back(&takeSource());
        for (AudioSourceObject* src : made) ReturnAudioSourceToList(*src);
    }
}

void AudioManager::Start() {
    MonoSingleton::Start();
}

void AudioManager::OnDestroy() {
    MonoSingleton::OnDestroy();
    m_allAudioSources.clear();
}

// Takes from the front while returns go to the back, so the source that has rested longest is used
// next. Entries whose object is gone are dropped and uncounted on the way. When the list runs out
// a new source is made, so the pool grows with demand and has no upper limit.
AudioSourceObject& AudioManager::takeSource() {
    while (!m_allAudioSources.empty()) {
        Ref<AudioSourceObject> first = m_allAudioSources.front();
        m_allAudioSources.erase(m_allAudioSources.begin());
        if (first) return *first;
        --sourcesMade_;  // destroyed behind the pool's back
    }
    World::CreationTag tag(world(), "AudioSources");
    GameObject* parent = m_objectParent ? m_objectParent.get() : &gameObject();
    GameObject& obj = world().CreateObject("AudioSourceObject", parent);
    obj.SetActive(false);
    auto& src = obj.AddComponent<AudioSourceObject>();
    src.SetAudioSource(engine().CreateVoice());
    // Free sources count here and in the list, so SourcesInUse() works by subtraction: 24 made and
    // 21 in the list means 3 in use.
    ++sourcesMade_;
    return src;
}

// A type past the end of the catalogue gives null, and so does an empty entry.
Sound* AudioManager::GetSound(AudioType type) const {
    const auto i = static_cast<size_t>(type);
    return i < m_allSounds.size() ? m_allSounds[i].get() : nullptr;
}

AudioSourceObject* AudioManager::PlaySound(GameObject* location, AudioType type,
                                           AudioPlaybackType playbackType, float volumeModifier,
                                           float pitchModifier, float delay, AudioPlayer* player,
                                           float fadeIn) {
    if (type == AudioType::None || m_disabled) return nullptr;
    Sound* sound = GetSound(type);
    if (!sound) return nullptr;
    AudioSourceObject& src = takeSource();
    src.gameObject().SetActive(true);
    if (!sound->ApplySoundInformation(type, playbackType, src, m_defaultMixGroup.get(), random_)) {
        // The entry refused the play, so the source goes straight back. Its type is still None
        // here, which keeps ReturnAudioSourceToList() from reporting the end of a play that never
        // began.
        ReturnAudioSourceToList(src);
        return nullptr;
    }
    src.InitialiseAudio(type, delay, location, volumeModifier, pitchModifier, player, fadeIn);
    return &src;
}

AudioSourceObject* AudioManager::PlaySound(GameObject* location, const std::string& type,
                                           AudioPlaybackType playbackType, float volumeModifier,
                                           float pitchModifier, float delay) {
    if (m_disabled) {
        if (m_debugLog) log("Play Sound Disabled - " + type);
        return nullptr;
    }
    const std::optional<AudioType> t = AudioTypeFromName(type);
    if (!t) {
        log("Audio string cannot convert to AudioType: " + type);
        return nullptr;
    }
    return PlaySound(location, *t, playbackType, volumeModifier, pitchModifier, delay);
}

AudioSourceObject* AudioManager::PlaySound(GameObject* location, AudioSound& sound,
                                           AudioPlaybackType playbackType, float pitchModifier,
                                           float delay, AudioPlayer* player) {
    const AudioType type = sound.GetAudioType();
    if (m_disabled) {
        if (m_debugLog) log("Play Sound Disabled - " + AudioTypeName(type));
        return nullptr;
    }
    return PlaySound(location, type, playbackType, sound.GetVolume(), pitchModifier, delay, player);
}

AudioSourceObject* AudioManager::PlayAt(const Component& at, AudioType type, float fadeIn) {
    AudioManager* am = InstanceIn(at.world());
    return am ? am->PlaySound(&at.gameObject(), type, AudioPlaybackType::Random, 1, 1, 0, nullptr,
                              fadeIn)
              : nullptr;
}

void AudioManager::ResetSoundSequence(AudioType type) {
    if (Sound* s = GetSound(type)) s->ResetSequence();
}

void AudioManager::TransitionToSnapshot(const std::string& name, float transitionTime) {
    if (!m_audioMixer) {
        log("No Audio mixer on Audio manager, Ensure Mixer is dragged onto the Manager");
        return;
    }
    if (!m_audioMixer->TransitionTo(name, transitionTime)) {
        log("Audio Snapshot could not be found: " + name);
        return;
    }
    // Stored after the mixer has accepted the name. A failed transition leaves the old name, so
    // TransitionToContext() tries again on its next call.
    m_currentSnapshot = name;
}

std::string AudioManager::SnapshotFor(MixContext context, bool musicOn, bool sfxOn) {
    // With both switches off the context no longer matters: menu, run and pause share one name, so
    // TransitionToContext() finds nothing to change between them.
    if (!musicOn && !sfxOn) return "Ads";
    const char* base = context == MixContext::Menu   ? "MainMenu"
                       : context == MixContext::Game ? "Game"
                                                     : "PauseMenu";
    return std::string(base) + (musicOn && sfxOn ? "" : (musicOn ? "MusicOnly" : "SFXOnly"));
}

std::string AudioManager::SnapshotFor(MixContext context) const {
    bool musicOn = true, sfxOn = true;
    if (auto* stats = StatisticManager::InstanceIn(world())) {
        // The statistics hold the switches the other way round, as disabled flags: 0, which is
        // also the fallback passed here, means on.
        musicOn = stats->GetInt(StatisticManager::DISABLED_MUSIC, 0) == 0;
        sfxOn = stats->GetInt(StatisticManager::DISABLED_SFX, 0) == 0;
    }
    return SnapshotFor(context, musicOn, sfxOn);
}

void AudioManager::TransitionToContext(MixContext context, float seconds) {
    const std::string name = SnapshotFor(context);
    if (name != m_currentSnapshot) TransitionToSnapshot(name, seconds);
}

void AudioManager::StartGameMusic() {
    if (AudioPlayer* p = m_gameMusicPlayer.get(); p && !p->IsPlaying()) p->PlaySound();
    TransitionToContext(MixContext::Game, 0.5f);
}

void AudioManager::StartMenuMusic() {
    if (AudioPlayer* p = m_menuMusicPlayer.get(); p && !p->IsPlaying()) p->PlaySound();
    TransitionToContext(MixContext::Menu, 0.5f);
}

void AudioManager::FadeAudioClip(AudioSourceObject* sourceObj, float toValue, float time) {
    toValue = std::clamp(toValue, 0.f, 1.f);
    if (!sourceObj) return;
    // With no time to fade, the volume is set at once. The entry added below then starts and ends
    // at the same value, and the next Update() removes it.
    if (time <= 0) sourceObj->SetVolume(toValue);
    // A newer fade of a source replaces the one it had.
    std::erase_if(m_allAudioFades,
                  [&](const AudioFade& f) { return f.sourceObj.get() == sourceObj; });
    AudioFade fade;
    fade.sourceObj = Ref<AudioSourceObject>(sourceObj);
    fade.startValue = sourceObj->GetVolume();
    fade.endValue = toValue;
    fade.transitionTime = time;
    m_allAudioFades.push_back(fade);
}

// Reads the source's type, so a caller must clear that type afterwards, as release() does;
// otherwise the catalogue entry would not hear that its play has ended.
void AudioManager::ReturnAudioSourceToList(AudioSourceObject& audSource) {
    if (audSource.GetAudioType() != AudioType::None)
        if (Sound* s = GetSound(audSource.GetAudioType())) s->FinishedPlayingSound();
    audSource.gameObject().SetActive(false);
    audSource.gameObject().setLocalPosition({0, 0, 0});
    m_allAudioSources.push_back(Ref<AudioSourceObject>(&audSource));
}

void AudioManager::CleanUpUnusedAudioSourceObjects() {
    // The list holds free sources, so those still playing are left alone and join the emptied pool
    // when they finish.
    for (auto& src : m_allAudioSources)
        if (src) {
            world().Destroy(src->gameObject());
            --sourcesMade_;
        }
    m_allAudioSources.clear();
}

void AudioManager::placeListener() {
    // An active camera is kept. Without one, the search by tag runs at most once in 30 frames:
    // after a miss at frame 100 the next comes at frame 130.
    if (!listener_ || !listener_->activeInHierarchy()) {
        if (world().time().frameCount < nextListenerSearch_) return;
        nextListenerSearch_ = world().time().frameCount + 30;
        std::vector<GameObject*> cams = world().FindWithTag("MainCamera");
        listener_ = Ref<GameObject>(cams.empty() ? nullptr : cams.front());
        if (!listener_) return;
    }
    engine().SetListener(listener_->position());
}

void AudioManager::Update() {
    placeListener();
    const float dt = world().time().deltaTime;
    for (size_t i = 0; i < m_allAudioFades.size();) {
        AudioFade& f = m_allAudioFades[i];
        AudioSourceObject* src = f.sourceObj.get();
        // A source that has finished or been destroyed drops its fade. Erasing moves the next
        // entry to index i, which is why i is not raised here.
        if (!src || !src->IsActive()) {
            m_allAudioFades.erase(m_allAudioFades.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The timer is a share of the fade: 0.5 s of a 2 s fade adds 0.25, which takes a fade from
        // 0.8 to 0 down to 0.6. Without a duration the step of 2 passes 1 at once, so the end
        // value is set in this call.
        f.timer += f.transitionTime > 0 ? dt / f.transitionTime : 2.f;
        if (f.timer <= 1) {
            src->SetVolume(f.startValue + (f.endValue - f.startValue) * f.timer);
            ++i;
        } else {
            // The overshot timer would carry the formula beyond the end value, so that value is
            // written directly. f refers into the list and must be read before the erase.
            src->SetVolume(f.endValue);
            m_allAudioFades.erase(m_allAudioFades.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void AudioManager::LateUpdate() {
    // A world without a sound output still keeps the voices' clocks.
    if (ownEngine_ && !world().audio()) ownEngine_->EndFrame(world().time().unscaledDeltaTime);
}

// The random state shows an extra or missing draw, and the two counts show a difference in pool
// use. Fades go in by list order, without the source they belong to.
void AudioManager::HashState(StateHasher& h) const {
    h.value(random_.state());
    h.value(sourcesMade_);
    h.value(m_allAudioSources.size());
    for (const AudioFade& f : m_allAudioFades) {
        h.value(f.startValue);
        h.value(f.endValue);
        h.value(f.transitionTime);
        h.value(f.timer);
    }
}

CC_COMPONENT(AudioManager)

void AudioManager::PlaySound(const std::string& sound, Vec3 /*at*/) {
    // Menu sounds are flat: heard at the listener wherever the button is.
    PlaySound(nullptr, sound);
}

MenuSoundPlayer* AudioManager::MenuMusic() {
    return m_menuMusicPlayer.get();
}

MenuSoundPlayer* AudioManager::GameMusic() {
    return m_gameMusicPlayer.get();
}

}  // namespace cc
