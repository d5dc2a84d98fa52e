// 32 voices playing through the loopback device: the cost of one 1/60 s frame of sound (mirror
// the voices, mix 800 stereo samples at 48 kHz). "core_percent" is that cost as a share of the
// frame's 16.7 ms: the target is under 5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "platform/audio/AudioEngine.h"

namespace {

cc::AudioClipRef Noise(double seconds) {
    const int n = static_cast<int>(seconds * 48000);
    std::vector<std::int16_t> s(static_cast<size_t>(n));
    std::uint32_t x = 12345;
    for (auto& v : s) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<std::int16_t>(static_cast<int>(x >> 16) - 32768) / 4;
    }
    return cc::AudioClip::FromSamples("noise", 48000, 1, std::move(s));
}

void BM_Audio32Voices(benchmark::State& state) {
    auto engine = cc::AudioEngine::Loopback();
    if (!engine) {
        state.SkipWithError("no loopback renderer");
        return;
    }
    auto bus = std::make_shared<cc::MixBus>(cc::MixBus{0.8f, 0.5f});  // a low-pass on them all
    const cc::AudioClipRef clip = Noise(2.0);
    std::vector<std::shared_ptr<cc::AudioVoice>> voices;
    for (int i = 0; i < 32; ++i) {
        auto v = engine->CreateVoice();
        v->clip = clip;
        v->loop = true;
        v->volume = 0.1f;
        v->pitch = 0.8f + 0.4f * i / 32;
        v->spatial = i % 2 == 0;
        v->position = {std::sin(i * 0.7f) * 8, std::cos(i * 0.3f) * 8, 2};
        v->bus = bus;
        v->Play();
        voices.push_back(v);
    }
    std::vector<std::int16_t> out;
    out.reserve(1600);
    double spent = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        out.clear();
        // Voices move every frame, as anchored ones do.
        for (size_t i = 0; i < voices.size(); ++i) voices[i]->position.y += 0.01f;
        engine->EndFrame(1.0 / 60, &out);
        benchmark::DoNotOptimize(out.data());
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (engine->voicesInUse() != 32) state.SkipWithError("not every voice played");
    const double frames = static_cast<double>(state.iterations());
    state.counters["core_percent"] = frames > 0 ? 100.0 * spent / (frames / 60.0) : 0.0;
}
BENCHMARK(BM_Audio32Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
