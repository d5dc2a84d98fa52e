/*
 * Builds a complete WAV file in memory as a byte string, header first and samples after. put16 and
 * put32 write the low byte first by shifting, so the result is little-endian on any host.
 */
#include "platform/audio/WavFile.h"

namespace cc {

namespace {

void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::string WavBytes(const std::vector<std::int16_t>& interleaved, int sampleRate, int channels) {
    const auto dataBytes = static_cast<std::uint32_t>(interleaved.size() * 2);
    std::string s;
    s.reserve(44 + dataBytes);
    s += "RIFF";
    // This size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the samples.
    put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);  // PCM
    put16(s, static_cast<std::uint16_t>(channels));
    put32(s, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second: 48000 Hz in stereo gives 48000 * 2 * 2 = 192000.
    put32(s, static_cast<std::uint32_t>(sampleRate * channels * 2));
    put16(s, static_cast<std::uint16_t>(channels * 2));
    put16(s, 16);
    s += "data";
    put32(s, dataBytes);
    for (std::int16_t v : interleaved) put16(s, static_cast<std::uint16_t>(v));
    return s;
}

}  // namespace cc
