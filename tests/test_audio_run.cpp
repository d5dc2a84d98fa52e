// The sound of a real headless run (--audio-out): heard at the catches, fires and coins, with
// the music under them, the same file every time, and the game the same with or without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ProgramRun.h"
#include "audio/AudioManager.h"
#include "audio/Sound.h"
#include "gameplay/CharacterBall.h"
#include "platform/World.h"
#include "platform/app/Options.h"
#include "platform/app/Session.h"
#include "run/RunStats.h"

namespace cc {
namespace {

using testing_support::ProgramTest;
using testing_support::readFile;

constexpr size_t kHeader = 44;
constexpr size_t kFrameSamples = 800;  // per channel

// Mean square of frames [from, to) of a 16-bit stereo WAV's bytes.
double Energy(const std::string& wav, int from, int to) {
    const size_t begin = kHeader + static_cast<size_t>(std::max(0, from)) * kFrameSamples * 4;
    const size_t end = std::min(wav.size(), kHeader + static_cast<size_t>(to) * kFrameSamples * 4);
    double sum = 0;
    size_t n = 0;
    for (size_t i = begin; i + 1 < end; i += 2, ++n) {
        const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(wav[i]) |
                                                 (static_cast<unsigned char>(wav[i + 1]) << 8));
        sum += static_cast<double>(v) * v;
    }
    return n ? sum / static_cast<double>(n) : 0;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The frames of a run's catches, fires and first coins of a row; its sound in `wav`.
struct RunEvents {
    std::vector<int> catches, fires, coins;
};

class AudioRun : public ProgramTest {
  protected:
    // Plays seed 3 for 60 s in-process, with the coin sound at `coinVolume`.
    RunEvents play(const std::string& wav, float coinVolume) {
        Options o;
        o.mode = Options::Mode::Headless;
        o.seed = 3;
        o.autoplay = true;
        o.dataDir = path(wav + ".data");
        o.audioOutFile = path(wav);
        std::ostringstream out, err;
        RunEvents ev;
        Session session(o, out, err);
        if (auto* am = AudioManager::InstanceIn(session.world()))
            am->GetSound(AudioType::CoinCollect)->m_volume *= coinVolume;
        bool held = false;
        std::int64_t coinCount = 0;
        int lastCoin = -100;
        for (int f = 0; f < 3600; ++f) {
            session.stepFrame();
            const CharacterBall* ball = CharacterBall::InstanceIn(session.world());
            const bool nowHeld = ball && ball->CaughtBarrel();
            if (nowHeld && !held) ev.catches.push_back(f);
            if (!nowHeld && held) ev.fires.push_back(f);
            held = nowHeld;
            const std::int64_t c = session.world().counters().get(RunStats::kCoins);
            // The first coin of a row (none in the 20 frames before): later ones ring over it.
            if (c > coinCount && f - lastCoin > 20) ev.coins.push_back(f);
            if (c > coinCount) lastCoin = f;
            coinCount = c;
        }
        EXPECT_EQ(session.finish(), 0) << err.str();
        return ev;
    }
};

// Each event's frame and the three after it against the four before it (median over events).
double Rise(const std::string& wav, const std::vector<int>& frames) {
    std::vector<double> r;
    for (int f : frames)
        if (f >= 4) r.push_back(Energy(wav, f, f + 4) / std::max(1.0, Energy(wav, f - 4, f)));
    return Median(r);
}

TEST_F(AudioRun, CatchesFiresAndCoinsAreHeardOverTheMusic) {
    const RunEvents ev = play("a.wav", 1);
    const std::string wav = readFile(path("a.wav"));
    ASSERT_EQ(wav.size(), kHeader + 3600 * kFrameSamples * 4) << "60 s of 48 kHz 16-bit stereo";
    ASSERT_GT(ev.catches.size(), 20u);
    ASSERT_GT(ev.fires.size(), 20u);
    ASSERT_GT(ev.coins.size(), 8u);
    EXPECT_GT(Rise(wav, ev.catches), 1.5);
    EXPECT_GT(Rise(wav, ev.fires), 1.5);
    // Coins ring while a shot's boom fades: what they add is the difference to the same run
    // with the coin sound silenced.
    play("quiet coins.wav", 0);
    const std::string quiet = readFile(path("quiet coins.wav"));
    ASSERT_EQ(quiet.size(), wav.size());
    std::string coinsOnly = wav.substr(0, kHeader);
    for (size_t i = kHeader; i + 1 < wav.size(); i += 2) {
        auto at = [](const std::string& w, size_t k) {
            return static_cast<std::int16_t>(static_cast<unsigned char>(w[k]) |
                                             (static_cast<unsigned char>(w[k + 1]) << 8));
        };
        const auto d = static_cast<std::uint16_t>(at(wav, i) - at(quiet, i));
        coinsOnly.push_back(static_cast<char>(d & 0xff));
        coinsOnly.push_back(static_cast<char>(d >> 8));
    }
    EXPECT_GT(Rise(coinsOnly, ev.coins), 10.0);
    EXPECT_GT(std::sqrt(Energy(coinsOnly, ev.coins[0], ev.coins[0] + 4)), 500.0);
    // The music plays under everything: no half second from the first second on is quiet.
    double quietest = 1e18;
    for (int f = 60; f + 30 <= 3600; f += 30) quietest = std::min(quietest, Energy(wav, f, f + 30));
    EXPECT_GT(std::sqrt(quietest), 300.0);
}

TEST_F(AudioRun, TheSameRunGivesTheSameSoundAndTheSameGameWithoutIt) {
    const std::vector<std::string> args = {"--autoplay", "--frames", "1200", "--seed", "3"};
    auto withSound = [&](const std::string& name) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--audio-out", path(name)});
        return runReport(a, name + ".data");
    };
    const auto first = withSound("a.wav");
    const auto second = withSound("b.wav");
    const auto silent = runReport(args, "silent.data");
    const std::string a = readFile(path("a.wav")), b = readFile(path("b.wav"));
    ASSERT_EQ(a.size(), kHeader + 1200 * kFrameSamples * 4);
    EXPECT_TRUE(a == b) << "the same run twice gives the same file";
    EXPECT_EQ(first["state_hash"], silent["state_hash"]) << "sound never changes the game";
    EXPECT_EQ(first["state_hash"], second["state_hash"]);
    EXPECT_EQ(first["audio"], "loopback");
    EXPECT_EQ(first["audio_underruns"], 0);
    EXPECT_GT(first["audio_peak_voices"].get<int>(), 0);
    EXPECT_EQ(silent["audio"], "silent");
    EXPECT_TRUE(silent["audio_underruns"].is_null());
}

TEST_F(AudioRun, AudioOutIsAnOutputOfTheHeadlessRunOnly) {
    auto r = run({"--audio-out", path("a.wav")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--audio-out needs --headless"), std::string::npos) << r.err;
    r = run({"--headless", "--frames", "10", "--record-input", path("x"), "--audio-out", path("x"),
             "--data-dir", path("data")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("name the same file"), std::string::npos) << r.err;
    // A file that cannot be written fails the run and leaves nothing that looks complete.
    r = run({"--headless", "--frames", "10", "--audio-out", path("no/such/dir/a.wav"), "--data-dir",
             path("data")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("could not write the sound"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace cc
