/*
 * Renders a JSON recipe into mono float samples. RenderRecipe mixes its layers by calling
 * renderNote for each note, then cross-fades a loop or fades the ends of a one-shot, and scales
 * the peak last. renderNote keeps its oscillator phase, filter memory and noise generator to
 * itself, so notes meet only by being added into the shared buffer. Noise comes from seeds counted
 * up from the recipe's own, which makes a rendering repeatable.
 */
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace soundgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A value of the wrong type counts as missing, so a number written as a string silently gives the
// default.
double num(const nlohmann::json& j, const char* key, double def) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : def;
}

// A sweep from a to b over t in 0..1, exponential when both are positive.
double sweep(double a, double b, double t, bool exponential) {
    // Equal steps in t give equal ratios: 100 to 400 passes 200 at the midpoint, where the linear
    // form gives 250. A zero or negative end has no such ratio and takes the linear form.
    if (exponential && a > 0 && b > 0) return a * std::pow(b / a, t);
    return a + (b - a) * t;
}

// A xorshift generator: the same seed gives the same sequence, and results run from -1 to just
// under 1.
struct Noise {
    std::uint32_t s;
    explicit Noise(std::uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<double>(s) / 2147483648.0 - 1.0;
    }
};

// A state-variable filter (Chamberlin), stable up to a quarter of the rate.
struct Svf {
    // The filter's memory between samples, so an instance must serve one signal only and be fed
    // its samples in order.
    double low = 0, band = 0;
    double run(double x, double cutoff, double q, int mode) {
        // Limits the cutoff to 0.22 * 48000 = 10560 Hz, which keeps the filter inside its stable
        // range.
        const double f = 2.0 * std::sin(kPi * std::min(cutoff, kRate * 0.22) / kRate);
        const double damp = 1.0 / std::max(0.5, q);
        low += f * band;
        const double high = x - low - damp * band;
        band += f * high;
        return mode == 0 ? low : (mode == 1 ? high : band);
    }
};

enum class Wave { Sine, Triangle, Square, Pulse, Saw, Noise };

Wave waveOf(const std::string& name) {
    if (name == "sine") return Wave::Sine;
    if (name == "triangle") return Wave::Triangle;
    if (name == "square") return Wave::Square;
    if (name == "pulse") return Wave::Pulse;
    if (name == "saw") return Wave::Saw;
    if (name == "noise") return Wave::Noise;
    throw std::runtime_error("unknown wave \"" + name + "\"");
}

double oscillator(Wave wave, double phase, double duty, Noise& noise) {
    // The phase counts in cycles, and floor also wraps the negative values that frequency
    // modulation can produce: -0.25 becomes 0.75.
    const double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * kPi * p);
        case Wave::Triangle:
            return 4 * std::abs(p - 0.5) - 1;
        case Wave::Square:
            return p < 0.5 ? 1 : -1;
        case Wave::Pulse:
            return p < duty ? 1 : -1;
        case Wave::Saw:
            return 2 * p - 1;
        case Wave::Noise:
            break;
    }
    return noise.next();
}

// One note of a layer added into `out` from sample `start`.
void renderNote(const nlohmann::json& L, double freqScale, double start, double dur,
                std::vector<float>& out, std::uint32_t seed) {
    const Wave wave = waveOf(L.value("wave", "sine"));
    const double f0 = num(L, "freq", 440) * freqScale;
    // The default undoes the scale because it is applied again at the end. With freq 440 and scale
    // 2, f0 is 880 and f1 is also 880, so there is no sweep.
    const double f1 = num(L, "freqEnd", f0 / freqScale) * freqScale;
    const bool expSweep = L.value("sweep", "exp") == "exp";
    // The huge default decay holds the level practically at full until the release, even though
    // sustain defaults to 0.
    const double attack = num(L, "attack", 0.003), decay = num(L, "decay", 1e9);
    const double sustain = num(L, "sustain", 0), release = num(L, "release", 0.02);
    const double gain = num(L, "gain", 1), duty = num(L, "duty", 0.25);
    const double fmRatio = num(L, "fmRatio", 0), fmIndex = num(L, "fmIndex", 0);
    const double fmIndexEnd = num(L, "fmIndexEnd", fmIndex);
    const double vibRate = num(L, "vibratoRate", 0), vibDepth = num(L, "vibratoDepth", 0);
    const double tremRate = num(L, "tremoloRate", 0), tremDepth = num(L, "tremoloDepth", 0);
    const std::string filter = L.value("filter", "");
    const bool steep = L.value("steep", false);
    // Any other non-empty name selects the band-pass; an empty one skips the filter altogether.
    const int mode = filter == "lowpass" ? 0 : (filter == "highpass" ? 1 : 2);
    const double c0 = num(L, "cutoff", 2000), c1 = num(L, "cutoffEnd", c0), q = num(L, "q", 0.7);
    Noise noise(seed + static_cast<std::uint32_t>(num(L, "seed", 1)));
    // The steep setting runs two filters in series, and they need separate memories.
    Svf svf, svf2;
    const double total = dur + release;
    const auto n = static_cast<size_t>(total * kRate);
    double phase = 0, modPhase = 0;
    double held = 0;
    const double hold = num(L, "holdNoise", 0);  // sample-and-hold noise rate (Hz), 0: off
    // Starting at 1 makes the first sample draw a value at once instead of holding silence for a
    // period.
    double holdPhase = 1;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Sweeps finish with the gate and stay at their end value during the release. The lower
        // bound avoids dividing by a zero duration.
        const double u = std::min(1.0, t / std::max(1e-6, dur));
        // Envelope: attack, exponential decay toward the sustain level, release after the gate.
        double env =
            t < attack ? t / attack : sustain + (1 - sustain) * std::exp(-(t - attack) / decay);
        // Multiplying lets the release start from whatever level the envelope has reached.
        if (t > dur) env *= std::max(0.0, 1 - (t - dur) / std::max(1e-6, release));
        double f = sweep(f0, f1, u, expSweep);
        // The depth is in semitones: 1 swings the pitch up to a semitone either way.
        if (vibDepth > 0) f *= std::pow(2.0, vibDepth / 12 * std::sin(2 * kPi * vibRate * t));
        double s;
        if (wave == Wave::Noise && hold > 0) {
            holdPhase += hold / kRate;
            if (holdPhase >= 1) {
                holdPhase -= 1;
                held = noise.next();
            }
            s = held;
        } else {
            double pm = 0;
            if (fmRatio > 0) {
                // The index is in radians, hence the division by 2 pi before it joins a phase
                // counted in cycles.
                pm = sweep(fmIndex, fmIndexEnd, u, false) * std::sin(2 * kPi * modPhase);
                modPhase += f * fmRatio / kRate;
            }
            s = oscillator(wave, phase + pm / (2 * kPi), duty, noise);
        }
        // Summing the phase step by step keeps the wave continuous while the frequency changes;
        // computing it as f * t would make it jump.
        phase += f / kRate;
        if (!filter.empty()) {
            const double c = sweep(c0, c1, u, true);
            s = svf.run(s, c, q, mode);
            if (steep) s = svf2.run(s, c, q, mode);
        }
        if (tremDepth > 0) s *= 1 - tremDepth * (0.5 + 0.5 * std::sin(2 * kPi * tremRate * t));
        const size_t k = static_cast<size_t>(start) + i;
        // Samples that fall past the end of the buffer are dropped, such as the release of a late
        // note.
        if (k < out.size()) out[k] += static_cast<float>(s * env * gain);
    }
}

}  // namespace

std::vector<float> RenderRecipe(const nlohmann::json& recipe) {
    const double dur = num(recipe, "dur", 0.5);
    const bool loop = recipe.value("loop", false);
    const double xfade = loop ? num(recipe, "crossfade", 0.15) : 0;
    // A loop is rendered longer by the cross-fade, and that surplus is folded back into the start
    // below.
    std::vector<float> out(static_cast<size_t>((dur + xfade) * kRate), 0.f);
    // Counts up with each note so that repeated noise notes differ. Inserting a note therefore
    // changes the noise of those after it.
    std::uint32_t seed = static_cast<std::uint32_t>(num(recipe, "seed", 7));
    const double pitch = num(recipe, "pitch", 1);
    for (const auto& L : recipe.at("layers")) {
        const double t0 = num(L, "t", 0);
        const double ldur = num(L, "dur", dur - t0);
        const double lpitch = pitch * num(L, "pitch", 1);
        if (L.contains("notes")) {
            // [time, semitones from the layer's pitch, duration]
            for (const auto& nt : L["notes"]) {
                const double scale = lpitch * std::pow(2.0, nt.at(1).get<double>() / 12);
                renderNote(L, scale, (t0 + nt.at(0).get<double>()) * kRate,
                           nt.size() > 2 ? nt.at(2).get<double>() : ldur, out, seed++);
            }
        } else {
            renderNote(L, lpitch, t0 * kRate, ldur, out, seed++);
        }
    }
    if (loop) {
        // The tail beyond the loop's length fades into its start.
        const auto len = static_cast<size_t>(dur * kRate);
        // With dur 2 and crossfade 0.5, 120000 samples are rendered, 96000 are kept and 24000 are
        // blended.
        const size_t x = out.size() - len;
        for (size_t i = 0; i < x; ++i) {
            const double w = static_cast<double>(i) / x;
            // The squared weights sum to 1, which keeps the loudness even. At i = 0 the result is
            // out[len], the sample that follows the loop's last one, so the repeat carries
            // straight on.
            out[i] = static_cast<float>(out[i] * std::sqrt(w) + out[len + i] * std::sqrt(1 - w));
        }
        out.resize(len);
    } else {
        // Short fades at both ends: no click at the start or the end.
        const size_t in = std::min<size_t>(out.size() / 4, kRate * 2 / 1000);
        const size_t fo = std::min<size_t>(out.size() / 4, kRate * 12 / 1000);
        for (size_t i = 0; i < in; ++i) out[i] *= static_cast<float>(i) / in;
        for (size_t i = 0; i < fo; ++i) out[out.size() - 1 - i] *= static_cast<float>(i) / fo;
    }
    // Peak-normalised: every clip leaves headroom and none clips.
    float peak = 0;
    // Measured after the fades, as they can lower the peak. A silent clip is left as it is, since
    // there is nothing to divide by.
    for (float v : out) peak = std::max(peak, std::abs(v));
    const double target = num(recipe, "peak", 0.7);
    if (peak > 0)
        for (float& v : out) v = static_cast<float>(v * target / peak);
    return out;
}

}  // namespace soundgen
