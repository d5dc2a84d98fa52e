// The limiter at the end of the mix: nothing changes below its knee, nothing leaves its ceiling,
// and a loud pile-up of voices through the loopback renderer comes out rounded, not clipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SoftLimiter.h"

namespace cc {
namespace {

// Feeds SoftLimiter interleaved stereo buffers and holds the result against the limiter's own
// knee, ceiling and curve. Process works in place, so tests that compare keep a copy of what went
// in; the sine made here has a right channel at half its left, which lets a check see whether both
// get the same gain. Each case starts with a new limiter, because its gain and deepest reduction
// carry on from earlier samples. The last test goes through the engine instead, where eight voices
// are mixed and limited before they become 16-bit samples.
std::vector<float> Sine(float amp, int frames, float freq = 440) {
    std::vector<float> s(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const float v = amp * static_cast<float>(std::sin(2 * M_PI * freq * i / 48000.0));
        s[2 * static_cast<size_t>(i)] = v;
        s[2 * static_cast<size_t>(i) + 1] = 0.5f * v;
    }
    return s;
}

// `from` counts interleaved values, not frames: 48000 in a one-second stereo buffer is the
// half-second point.
float Peak(const std::vector<float>& s, size_t from = 0) {
    float p = 0;
    for (size_t i = from; i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

float Db(float a) {
    return 20 * std::log10(a);
}

TEST(AudioLimiter, SteadyTonesBelowTheKneePassUntouchedAndLouderOnesStayUnderTheCeiling) {
    struct Case {
        float inDb;
        bool untouched;
    };
    // The knee is at -6 dB, an amplitude of about 0.501. So -6.5 dB (0.473) lies just below it and
    // -3 dB (0.708) is the first case above.
    const Case cases[] = {{-30, true}, {-12, true}, {-6.5f, true}, {-3, false},
                          {0, false},  {6, false},  {12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inDb);
        SoftLimiter lim(48000);
        const float amp = std::pow(10.f, c.inDb / 20);
        std::vector<float> s = Sine(amp, 48000);
        const std::vector<float> in = s;
        lim.Process(s.data(), 48000);
        if (c.untouched) {
            EXPECT_EQ(s, in) << "bit for bit below the knee";
            EXPECT_EQ(lim.deepestReductionDb(), 0.f);
            continue;
        }
        const float out = Peak(s, 48000);  // the second half: settled
        EXPECT_LT(out, lim.ceiling());
        EXPECT_GT(out, lim.knee()) << "limited, not ducked below the knee";
        EXPECT_NEAR(out, lim.Curve(amp), 0.01f);
        // The stereo picture stays: both channels get the same gain.
        for (size_t i = 24000; i < 24100; i += 2) {
            // Near a zero crossing the ratio would divide by almost nothing, so those frames are
            // passed over.
            if (std::fabs(in[i]) <= 1e-3f) continue;
            EXPECT_NEAR(s[i + 1] / s[i], in[i + 1] / in[i], 1e-4f);
        }
    }
}

TEST(AudioLimiter, TheCurveLeavesTheKneeSmoothlyAndNeverPassesTheCeiling) {
    SoftLimiter lim(48000);
    EXPECT_NEAR(Db(lim.knee()), -6, 1e-3);
    EXPECT_NEAR(Db(lim.ceiling()), -1, 1e-3);
    float last = 0;
    // Walks the input up to about 8, or +18 dB, holding each output against the one before. `last`
    // starts at 0 for silence, and the 1e-5 in the slope check allows for float rounding.
    for (float x = 0.01f; x < 8; x += 0.01f) {
        const float y = lim.Curve(x);
        ASSERT_GE(y, last) << x;
        ASSERT_LE(y - last, 0.01f + 1e-5f) << "slope at most 1 at " << x;
        ASSERT_LE(y, lim.ceiling()) << x;
        last = y;
    }
    const float k = lim.knee();
    EXPECT_NEAR((lim.Curve(k + 1e-3f) - lim.Curve(k)) / 1e-3f, 1, 0.01) << "slope 1 at the knee";
}

TEST(AudioLimiter, ASuddenBurstIsCaughtOnItsFirstSampleAndTheGainComesBack) {
    SoftLimiter lim(48000);
    std::vector<float> s(48000 * 2, 0.f);
    // The burst lasts 100 frames, about 2 ms, and flips sign on each. Bringing 1.8 under the
    // ceiling of about 0.891 takes at least 6.1 dB, hence the check for more than 5.
    for (int i = 4800; i < 4900; ++i) s[2 * i] = s[2 * i + 1] = (i % 2 ? 1.8f : -1.8f);
    const std::vector<float> quiet = Sine(0.3f, 48000);
    // A peak of 0.3 is below the knee, so the tone itself asks for no reduction. The exact
    // comparison at the end therefore needs the gain to be back at 1, not merely close to it.
    for (int i = 24000; i < 48000; ++i) s[2 * i] = quiet[2 * i];
    lim.Process(s.data(), 48000);
    EXPECT_LT(Peak(s), lim.ceiling());
    EXPECT_LT(lim.deepestReductionDb(), -5.f);
    // Far past the burst (a quarter second is three release times) the quiet tone is whole.
    for (int i = 36000; i < 48000; ++i) ASSERT_EQ(s[2 * i], quiet[2 * i]) << i;
}

TEST(AudioLimiter, APileUpOfLoudVoicesThroughTheLoopbackRendererIsNotClipped) {
    auto engine = AudioEngine::Loopback();
    if (!engine) GTEST_SKIP() << "no loopback renderer";
    ASSERT_NE(engine->limiter(), nullptr) << "the loopback mix goes through the limiter";
    std::vector<std::int16_t> clip(48000);
    for (int i = 0; i < 48000; ++i)
        clip[static_cast<size_t>(i)] =
            static_cast<std::int16_t>(26000 * std::sin(2 * M_PI * 220 * i / 48000.0));
    auto tone = AudioClip::FromSamples("loud", 48000, 1, std::move(clip));
    std::vector<std::shared_ptr<AudioVoice>> voices;
    // Eight voices in phase, each peaking at 26000, can add up to 208000, more than six times what
    // 16 bits hold.
    for (int i = 0; i < 8; ++i) {
        auto v = engine->CreateVoice();
        v->clip = tone;
        v->volume = 1;
        v->Play();
        voices.push_back(v);
    }
    std::vector<std::int16_t> out;
    for (int f = 0; f < 30; ++f) engine->EndFrame(1.0 / 60, &out);
    int peak = 0, atFullScale = 0;
    for (std::int16_t v : out) {
        peak = std::max(peak, std::abs(static_cast<int>(v)));
        atFullScale += std::abs(static_cast<int>(v)) >= 32767;
    }
    EXPECT_EQ(atFullScale, 0);
    EXPECT_LE(peak, std::lround(32767 * engine->limiter()->ceiling())) << "-1 dBFS at most";
    EXPECT_GT(peak, static_cast<int>(32767 * engine->limiter()->knee())) << "it is loud";
}

}  // namespace
}  // namespace cc
