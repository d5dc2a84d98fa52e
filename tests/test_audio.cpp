// Sound: the catalogue as shipped, the audio manager's plays (clip choice, voice limits, fades,
// anchors), the mixer's snapshots and the switches, audio players, and what the loopback
// renderer makes of pitch and distance.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numeric>

#include "audio/AudioManager.h"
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

// Drives the shipped audio manager one sixtieth of a second at a time and checks its state or the
// samples it renders. Tests build an AudioScene, swap a sound entry's clips for synthetic tones of
// known length, play them and count steps against durations, so 0.5 s is 30 steps. In each step
// the world moves first and the engine's audio clock follows. Tests of logic run on the silent
// engine; the AudioRendering tests need the loopback one and skip themselves where it cannot be
// made.
constexpr double kFrame = 1.0 / 60;

// A clip of a steady tone (mono, 48 kHz) with short ramps at both ends.
AudioClipRef Tone(const std::string& name, double seconds, double freq = 440, double amp = 0.5) {
    const int n = static_cast<int>(seconds * 48000);
    std::vector<std::int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Ramps of 96 samples are 2 ms at 48 kHz. Sample 0 and sample n - 1 come out as exactly 0,
        // so the tone starts and stops without the jump that would be heard as a click.
        const double ramp = std::min({1.0, i / 96.0, (n - 1 - i) / 96.0});
        s[static_cast<size_t>(i)] =
            static_cast<std::int16_t>(32767 * amp * ramp * std::sin(2 * M_PI * freq * i / 48000.0));
    }
    return AudioClip::FromSamples(name, 48000, 1, std::move(s));
}

// Root mean square of the raw samples [from, to). The indices count interleaved values, not stereo
// frames; `to` is cut to the buffer, and an empty range gives 0 instead of a division by zero.
double Rms(const std::vector<std::int16_t>& s, size_t from, size_t to) {
    to = std::min(to, s.size());
    if (to <= from) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// A world with the shipped audio manager, rendering through the loopback device (or silent).
struct AudioScene {
    // Stands before the world because members are destroyed in reverse order: the world was given
    // a plain pointer to this engine and must go first.
    std::unique_ptr<AudioEngine> engine;
    World w;
    AudioManager* am = nullptr;
    std::vector<std::int16_t> out;  // interleaved stereo

    explicit AudioScene(bool render = true) {
        engine = render ? AudioEngine::Loopback() : AudioEngine::Silent();
        // Loopback() can come back null. The silent engine then takes its place, and rendering()
        // tells a test whether there are samples to look at.
        if (!engine) engine = AudioEngine::Silent();
        w.makeCurrent();
        w.setAudio(engine.get());
        Instantiate(w, *Resources::shared().LoadPrefab("AudioManager"));
        am = AudioManager::IfExists();
        w.Step();
    }
    bool rendering() const { return engine->mode() == AudioEngine::Mode::Loopback; }
    // The order matters: the world step starts and stops voices, then EndFrame runs the same
    // sixtieth of a second of audio. When rendering, `out` grows by 1600 interleaved values a step
    // (48000 / 60 frames, two channels) until a test clears it.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            w.Step();
            engine->EndFrame(kFrame, &out);
        }
    }
    // Gives the steps taken until the player sounds, 0 if it already does. It gives up at 600
    // steps (10 s), so a player that never starts fails a comparison and does not hang the test.
    int stepUntilPlayed(const AudioPlayer& p) {
        int n = 0;
        while (!p.IsPlaying() && n < 600) {
            step();
            ++n;
        }
        return n;
    }
    // A sound entry reduced to the given clips, flat, at unit pitch and volume.
    Sound& sound(AudioType t, std::vector<AudioClipRef> clips) {
        // The entry is edited in place, so the change lasts for the rest of the scene. The voice
        // limit is left as it was: tests that overlap many voices set m_maxPlayingAtOnce
        // themselves.
        Sound& s = *am->GetSound(t);
        s.m_allAudioClips = std::move(clips);
        s.m_minMaxPitch = {1, 1};
        s.m_volume = 1;
        s.m_3dSound = false;
        s.m_loop = false;
        s.m_audioMixerGroup.reset();
        return s;
    }
    int clipIndexOf(const AudioSourceObject* src, const Sound& s) const {
        for (int i = 0; i < s.GetNumberOfClips(); ++i)
            if (src->GetAudioSource()->clip == s.m_allAudioClips[static_cast<size_t>(i)]) return i;
        return -1;
    }
};

TEST(AudioCatalogue, EveryMemberHasClipsThatSoundAndNeitherClipNorClick) {
    AudioScene s(false);
    ASSERT_NE(s.am, nullptr);
    ASSERT_EQ(s.am->m_allSounds.size(), static_cast<size_t>(kAudioTypeCount));
    // Stops one short of the count because None has no clips and would fail the check for at least
    // one; it is looked at by itself below.
    for (int i = 0; i < kAudioTypeCount - 1; ++i) {
        const auto type = static_cast<AudioType>(i);
        const Sound* snd = s.am->GetSound(type);
        ASSERT_NE(snd, nullptr) << AudioTypeName(type);
        EXPECT_EQ(snd->gameObject().name(), AudioTypeName(type));
        ASSERT_GE(snd->GetNumberOfClips(), 1) << AudioTypeName(type);
        for (const AudioClipRef& c : snd->m_allAudioClips) {
            const auto& pcm = c->samples();
            ASSERT_FALSE(pcm.empty()) << c->name();
            int peak = 0;
            for (std::int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
            EXPECT_LT(peak, 32000) << c->name() << " clips";
            EXPECT_GT(peak, 3000) << c->name() << " is nearly silent";
            // Loops are let off, since a fade at their ends would be heard as a dip at each turn.
            if (!snd->m_loop) {
                // Faded at both ends: the first and last samples are near zero.
                EXPECT_LT(std::abs(pcm.front()), 1600) << c->name();
                EXPECT_LT(std::abs(pcm.back()), 1600) << c->name();
            }
        }
    }
    EXPECT_EQ(s.am->GetSound(AudioType::None)->GetNumberOfClips(), 0);
    for (AudioType music : {AudioType::GameMusic, AudioType::MenuMusic}) {
        const Sound* m = s.am->GetSound(music);
        EXPECT_TRUE(m->m_loop);
        EXPECT_GE(m->m_allAudioClips.front()->length(), 60.0);
        EXPECT_EQ(m->m_allAudioClips.front()->channels(), 2);
    }
    std::uintmax_t bytes = 0;
    for (auto& e :
         std::filesystem::recursive_directory_iterator(Resources::shared().root() / "Audio"))
        if (e.is_regular_file()) bytes += e.file_size();
    EXPECT_LT(bytes, 12u * 1024 * 1024);
}

TEST(AudioCatalogue, TheMixerHasEverySnapshotTheGameAsksFor) {
    AudioScene s(false);
    const AudioMixer* mixer = s.am->m_audioMixer.get();
    ASSERT_NE(mixer, nullptr);
    for (const char* name :
         {"MainMenu", "MainMenuSFXOnly", "MainMenuMusicOnly", "Game", "GameSFXOnly",
          "GameMusicOnly", "PauseMenu", "PauseMenuSFXOnly", "PauseMenuMusicOnly", "Ads"})
        EXPECT_NE(mixer->FindSnapshot(name), nullptr) << name;
    ASSERT_NE(s.am->m_menuMusicPlayer.get(), nullptr);
    ASSERT_NE(s.am->m_gameMusicPlayer.get(), nullptr);
    EXPECT_EQ(s.am->m_gameMusicPlayer->m_sound, "GameMusic");
}

TEST(AudioManagerPlay, ClipChoiceFirstRandomAndSequence) {
    AudioScene s(false);
    Sound& snd = s.sound(AudioType::Pop, {Tone("a", 0.05), Tone("b", 0.05), Tone("c", 0.05)});
    auto play = [&](AudioPlaybackType t) {
        AudioSourceObject* src = s.am->PlaySound(nullptr, AudioType::Pop, t);
        EXPECT_NE(src, nullptr);
        return s.clipIndexOf(src, snd);
    };
    // Sequence starts after the last one played (0 at start): 1, 2, 0, 1 ...
    std::vector<int> seq;
    for (int i = 0; i < 4; ++i) seq.push_back(play(AudioPlaybackType::Sequence));
    EXPECT_EQ(seq, (std::vector<int>{1, 2, 0, 1}));
    // A reset puts the next Sequence play on clip 0, unlike a fresh sound, whose first one is clip
    // 1.
    s.am->ResetSoundSequence(AudioType::Pop);
    EXPECT_EQ(play(AudioPlaybackType::Sequence), 0);
    EXPECT_EQ(play(AudioPlaybackType::First), 0);
    EXPECT_EQ(play(AudioPlaybackType::First), 0);
    s.step(10);  // all over
    // Sixty plays with no step between them all overlap, so the limit has to be out of the way or
    // some would come back null.
    snd.m_maxPlayingAtOnce = 100;
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 60; ++i) ++seen[static_cast<size_t>(play(AudioPlaybackType::Random))];
    for (int n : seen) EXPECT_GT(n, 5);
}

TEST(AudioManagerPlay, TheEleventhVoiceOfASoundIsRefusedUntilOneEnds) {
    AudioScene s(false);
    Sound& snd = s.sound(AudioType::WallBounce, {Tone("long", 2.0)});
    snd.m_maxPlayingAtOnce = 10;
    std::vector<AudioSourceObject*> playing;
    for (int i = 0; i < 10; ++i) playing.push_back(s.am->PlaySound(nullptr, AudioType::WallBounce));
    for (auto* p : playing) ASSERT_NE(p, nullptr);
    const int freeBefore = s.am->FreeSources();
    EXPECT_EQ(s.am->PlaySound(nullptr, AudioType::WallBounce), nullptr);
    EXPECT_EQ(s.am->FreeSources(), freeBefore) << "a refused play costs no source";
    playing[3]->StopAudio();
    s.step();  // the stopped source goes back to the pool
    // The count is read after the step because that is when a stopped voice is given back: 10 - 1
    // = 9, which leaves room for just one more.
    EXPECT_EQ(snd.m_numberPlayingInScene, 9);
    EXPECT_NE(s.am->PlaySound(nullptr, AudioType::WallBounce), nullptr);
    // None and a disabled manager play nothing.
    EXPECT_EQ(s.am->PlaySound(nullptr, AudioType::None), nullptr);
    s.am->DisablePlay();
    EXPECT_EQ(s.am->PlaySound(nullptr, AudioType::Pop), nullptr);
    EXPECT_EQ(s.am->PlaySound(nullptr, std::string("Pop")), nullptr);
    s.am->EnablePlay();
    EXPECT_EQ(s.am->PlaySound(nullptr, std::string("pop")), nullptr) << "names are exact";
}

TEST(AudioManagerPlay, FadeInReachesItsVolumeOnGameTimeAndStandsStillInPause) {
    AudioScene s(false);
    s.sound(AudioType::MagnetLP, {Tone("loop", 1.0)}).m_loop = true;
    GameObject& anchor = s.w.CreateObject("Ball");
    AudioSourceObject* src = s.am->PlaySound(&anchor, AudioType::MagnetLP,
                                             AudioPlaybackType::Random, 0.8f, 1, 0, nullptr, 0.25f);
    ASSERT_NE(src, nullptr);
    EXPECT_FLOAT_EQ(src->GetVolume(), 0.f);
    s.step(6);  // 0.1 s of 0.25 s
    EXPECT_NEAR(src->GetVolume(), 0.8f * 0.4f, 0.02f);
    // The 30 paused steps are 0.5 s of real time, twice the length of the fade. If it ran on real
    // time, the volume would have reached 0.8 by the next check.
    s.w.time().timeScale = 0;
    s.step(30);
    EXPECT_NEAR(src->GetVolume(), 0.8f * 0.4f, 0.02f) << "a fade waits while the game is paused";
    s.w.time().timeScale = 1;
    s.step(10);
    EXPECT_NEAR(src->GetVolume(), 0.8f, 1e-4f);
    EXPECT_TRUE(s.am->Fades().empty());

    // Its anchor switched off: the loop fades out over 1 s and goes back to the pool.
    anchor.SetActive(false);
    // Half of the 1 s fade takes 0.8 down to 0.4 with the source still in use. The 32 steps after
    // that make 62, past the 60 the fade needs.
    s.step(30);
    EXPECT_TRUE(src->IsActive());
    EXPECT_NEAR(src->GetVolume(), 0.4f, 0.03f);
    s.step(32);
    EXPECT_FALSE(src->IsActive());
}

TEST(AudioManagerPlay, AOneShotOutlivesItsAnchorAndDelaysRunOnGameTime) {
    AudioScene s(false);
    s.sound(AudioType::Pop, {Tone("pop", 0.5)});
    GameObject& anchor = s.w.CreateObject("Coin");
    anchor.setPosition({3, 4, 0});
    AudioSourceObject* shot = s.am->PlaySound(&anchor, AudioType::Pop);
    // The anchor goes before the shot has run a single step. `shot` is still read below, which
    // works only because the source is no part of the anchor.
    s.w.Destroy(anchor);
    s.step(10);
    EXPECT_TRUE(shot->IsActive());
    EXPECT_FLOAT_EQ(shot->gameObject().position().x, 3.f) << "stays where its anchor was";
    s.step(25);
    EXPECT_FALSE(shot->IsActive());

    AudioSourceObject* late =
        s.am->PlaySound(nullptr, AudioType::Pop, AudioPlaybackType::First, 1, 1, 0.5f);
    s.w.time().timeScale = 0;
    // Sixty paused steps are twice the 0.5 s delay, yet nothing may start. The 31 steps after the
    // pause are one more than the 30 the delay needs.
    s.step(60);
    EXPECT_FALSE(late->IsPlaying());
    s.w.time().timeScale = 1;
    s.step(31);
    EXPECT_TRUE(late->IsPlaying());
}

TEST(AudioMixerSnapshots, ATransitionIsHalfWayAtItsMidpoint) {
    AudioScene s(false);
    AudioMixer& mixer = *s.am->m_audioMixer;
    AudioMixerGroup& music = *mixer.FindGroup("Music");
    AudioMixerGroup& sfx = *mixer.FindGroup("SFX");
    // A time of 0 takes effect at once, without a step, so the values read below are the full Game
    // mix and give the blend a known start.
    s.am->TransitionToSnapshot("Game", 0);
    EXPECT_EQ(s.am->GetCurrentSnapshot(), "Game");
    const float m0 = music.gain(), f0 = sfx.gain(), l0 = sfx.lowpass();
    s.am->TransitionToSnapshot("PauseMenu", 1.0f);
    const MixerSnapshot& pause = *mixer.FindSnapshot("PauseMenu");
    auto target = [&](const char* group) {
        for (auto& g : pause.m_settings)
            if (g.m_group == group) return g;
        return MixerGroupSetting{};
    };
    s.step(30);
    EXPECT_NEAR(music.gain(), (m0 + target("Music").m_volume) / 2, 0.01f);
    EXPECT_NEAR(sfx.gain(), (f0 + target("SFX").m_volume) / 2, 0.01f);
    EXPECT_NEAR(sfx.lowpass(), (l0 + target("SFX").m_lowpass) / 2, 0.01f);
    // Paused games still change their mix: transitions run on real time.
    s.w.time().timeScale = 0;
    s.step(31);
    EXPECT_FLOAT_EQ(sfx.gain(), target("SFX").m_volume);
    // An unknown snapshot changes nothing.
    s.am->TransitionToSnapshot("Nowhere", 0);
    EXPECT_EQ(s.am->GetCurrentSnapshot(), "PauseMenu");
    EXPECT_FLOAT_EQ(sfx.gain(), target("SFX").m_volume);
    // A voice in a group is heard through it.
    Sound& snd = s.sound(AudioType::Pop, {Tone("pop", 0.5)});
    snd.m_audioMixerGroup = Ref<AudioMixerGroup>(&sfx);
    AudioSourceObject* src = s.am->PlaySound(nullptr, AudioType::Pop);
    EXPECT_FLOAT_EQ(src->GetAudioSource()->outputGain(), target("SFX").m_volume);
}

TEST(AudioMixerSnapshots, TheSwitchesChooseTheSnapshot) {
    struct Case {
        AudioManager::MixContext ctx;
        bool music, sfx;
        const char* name;
    };
    using C = AudioManager::MixContext;
    const Case cases[] = {
        {C::Menu, true, true, "MainMenu"},
        {C::Menu, false, true, "MainMenuSFXOnly"},
        {C::Menu, true, false, "MainMenuMusicOnly"},
        {C::Menu, false, false, "Ads"},
        {C::Game, true, true, "Game"},
        {C::Game, false, true, "GameSFXOnly"},
        {C::Game, true, false, "GameMusicOnly"},
        {C::Game, false, false, "Ads"},
        {C::Pause, true, true, "PauseMenu"},
        {C::Pause, false, true, "PauseMenuSFXOnly"},
        {C::Pause, true, false, "PauseMenuMusicOnly"},
        {C::Pause, false, false, "Ads"},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioManager::SnapshotFor(c.ctx, c.music, c.sfx), c.name);

    // The stored switches: music off.
    AudioScene s(false);
    auto& stats = s.w.CreateObject("Progression").AddComponent<StatisticManager>();
    stats.Set(StatisticManager::DISABLED_MUSIC, 1);
    // The new name is reported from the start of a transition: no step is run here, so the 0.5 s
    // blend has not begun to move.
    s.am->TransitionToContext(C::Game, 0.5f);
    EXPECT_EQ(s.am->GetCurrentSnapshot(), "GameSFXOnly");
    // Music is still off from above, so now both switches are off and the answer is Ads, whatever
    // the context.
    stats.Set(StatisticManager::DISABLED_SFX, 1);
    s.am->TransitionToContext(C::Pause, 0);
    EXPECT_EQ(s.am->GetCurrentSnapshot(), "Ads");
}

TEST(AudioPlayers, IntervalsLoopsAndOneShots) {
    AudioScene s(false);
    s.sound(AudioType::Pop, {Tone("pop", 0.1)});
    s.sound(AudioType::fanLP, {Tone("fan", 0.5)}).m_loop = true;

    GameObject& o = s.w.CreateObject("Ticker");
    // Switched off while the fields are set, because the player acts when it is enabled. Sound and
    // timing have to be in place by then, and the first wait is drawn at that moment.
    o.SetActive(false);
    auto& interval = o.AddComponent<AudioPlayer>();
    interval.m_sound = "Pop";
    interval.m_playbackTiming = AudioPlayer::Type::PlayOnInterval;
    o.SetActive(true);
    const float first = interval.m_timer;
    EXPECT_GE(first, 1.f);
    EXPECT_LE(first, 5.f);
    int frames = s.stepUntilPlayed(interval);
    EXPECT_NEAR(frames * kFrame, first, 2 * kFrame);

    GameObject& f = s.w.CreateObject("Fan");
    f.SetActive(false);
    auto& loop = f.AddComponent<AudioPlayer>();
    loop.m_sound = "fanLP";
    loop.m_playInArea = AudioPlayer::Shape::Cube;
    f.SetActive(true);
    ASSERT_TRUE(loop.IsPlayingLoop());
    AudioSourceObject* voice = loop.Source();
    EXPECT_NE(f.find("Location Object"), nullptr);
    loop.PauseSound();
    // Sixty steps are twice the loop's 0.5 s clip, so a source given back at the clip's end would
    // show here.
    s.step(60);
    EXPECT_TRUE(voice->IsActive()) << "a paused loop keeps its voice";
    const int inUse = s.am->SourcesInUse();
    loop.PlaySound();
    EXPECT_EQ(loop.Source(), voice);
    EXPECT_FALSE(voice->GetAudioSource()->isPaused());
    EXPECT_EQ(s.am->SourcesInUse(), inUse) << "a loop is never started twice";
    f.SetActive(false);  // disabled: stopped
    EXPECT_FALSE(loop.IsPlaying());
    s.step();
    EXPECT_FALSE(voice->IsActive());

    GameObject& b = s.w.CreateObject("Button");
    auto& shot = b.AddComponent<AudioPlayer>();  // PlayOnAwake
    shot.m_sound = "Pop";
    shot.PlaySound();
    shot.StopSound();  // a one-shot: nothing
    EXPECT_TRUE(shot.IsPlaying());
    EXPECT_NE(shot.Source(), nullptr);

    shot.m_sound = "Popp";
    testing::internal::CaptureStderr();
    // RemoveSound lets go of the Pop voice first, so the null source at the end tells of the
    // failed play and not of an old one.
    shot.RemoveSound();
    shot.PlaySound();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot convert to AudioType: Popp"),
              std::string::npos);
    EXPECT_EQ(shot.Source(), nullptr);
}

TEST(AudioRendering, PitchShortensAClipAndTheClockAgrees) {
    AudioScene s;
    if (!s.rendering()) GTEST_SKIP() << "no loopback renderer";
    Sound& snd = s.sound(AudioType::Pop, {Tone("half second", 0.5)});
    // Equal bounds pin the pitch. At 2 the 0.5 s clip lasts 0.25 s, which is 15 steps.
    snd.m_minMaxPitch = {2, 2};
    AudioSourceObject* src = s.am->PlaySound(nullptr, AudioType::Pop);
    const int frames = [&] {
        int n = 0;
        while (src->IsPlaying() && n < 120) {
            s.step();
            ++n;
        }
        return n;
    }();
    EXPECT_NEAR(frames, 15, 1);  // 0.25 s
    // Ten more frames are rendered after the voice says it is over, so that a tail left in the
    // sound would show in `out`.
    s.step(10);
    // Loud samples only within the first 0.25 s (+ one frame of slack).
    size_t lastLoud = 0;
    // Index i runs over both channels, so i / 2 is the frame. The last loud one should lie near
    // frame 12000; 1000 is far below the tone's peak of about 16383.
    for (size_t i = 0; i < s.out.size(); ++i)
        if (std::abs(s.out[i]) > 1000) lastLoud = i / 2;
    EXPECT_NEAR(static_cast<double>(lastLoud) / 48000, 0.25, 0.02);
}

TEST(AudioRendering, DistanceRollsOffLinearlyFromMinToMax) {
    AudioScene s;
    if (!s.rendering()) GTEST_SKIP() << "no loopback renderer";
    Sound& snd = s.sound(AudioType::Pop, {Tone("tone", 1.0, 300, 0.3)});
    snd.m_3dSound = true;
    // The expected gain is 1 - (d - 5) / 25 between the two distances: 17.5 gives 1 - 12.5 / 25 =
    // 0.5, and 30 gives 0.
    snd.m_minMaxDistance = {5, 30};
    auto heard = [&](float d) {
        GameObject& at = s.w.CreateObject("Source");
        at.setPosition({0, 0, d});  // straight ahead of a listener at the origin
        s.out.clear();
        s.am->PlaySound(&at, AudioType::Pop);
        s.step(30);
        s.w.Destroy(at);
        // With the 30 steps before, these make 70 and outlast the 1 s tone, so no voice is left to
        // sound into the next distance.
        s.step(40);
        // At 1600 values a frame this measures frames 10 to 25, where the tone is steady and its
        // anchor still exists.
        return Rms(s.out, 10 * 1600, 25 * 1600);
    };
    s.engine->SetListener({0, 0, 0});
    s.w.setAudio(s.engine.get());
    const double full = heard(5), mid = heard(17.5f), far = heard(30), near = heard(2);
    ASSERT_GT(full, 500);
    EXPECT_NEAR(mid / full, 0.5, 0.05);
    EXPECT_LT(far / full, 0.02);
    EXPECT_NEAR(near / full, 1.0, 0.02) << "closer than the minimum is full volume";
}

}  // namespace
}  // namespace cc
