#pragma once
// A 16-bit PCM WAV file's bytes (the canonical 44-byte header, then the samples).
#include <cstdint>
#include <string>
#include <vector>

namespace cc {

std::string WavBytes(const std::vector<std::int16_t>& interleaved, int sampleRate, int channels);

}  // namespace cc
