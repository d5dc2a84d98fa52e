#pragma once
// A sound clip: 16-bit samples at some rate, mono (positional) or stereo (music). A clip read
// from a file knows its length from the file's header at once; its samples are decoded on
// first use by a device, so a run without sound never decodes anything.
//
// In data a clip is its file's path below resources/ ("Audio/Sfx/CannonFire_1.ogg"). Files
// are read once per program and shared.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/FieldCodec.h"

namespace cc {

class AudioClip {
  public:
    // Reads the header of a sound file (WAV, OGG, FLAC...). Throws DataError with the reason.
    static std::shared_ptr<const AudioClip> FromFile(const std::filesystem::path& file,
                                                     std::string name);
    // A clip from samples in memory (interleaved when stereo).
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, int sampleRate,
                                                        int channels,
                                                        std::vector<std::int16_t> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    std::int64_t frames() const { return frames_; }
    double length() const { return rate_ > 0 ? static_cast<double>(frames_) / rate_ : 0.0; }
    // The decoded samples, interleaved; decoded on the first call (empty if the file has
    // become unreadable since its header was read).
    const std::vector<std::int16_t>& samples() const;

  private:
    std::string name_;
    std::filesystem::path file_;
    int rate_ = 0;
    int channels_ = 0;
    std::int64_t frames_ = 0;
    mutable std::once_flag decoded_;
    mutable std::vector<std::int16_t> samples_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// The program's clips by resource path, read once (like the templates).
class AudioClips {
  public:
    static AudioClips& shared();
    // Throws DataError naming the path when the file is missing or not a sound.
    AudioClipRef Load(const std::string& resourcePath);

  private:
    std::mutex mutex_;
    std::unordered_map<std::string, AudioClipRef> cache_;
};

template <>
struct Codec<AudioClipRef> {
    static std::string name() { return "clip"; }
    static void read(const nlohmann::json& j, AudioClipRef& v, LoadContext&);
    static nlohmann::json write(const AudioClipRef& v) {
        return v ? nlohmann::json(v->name()) : nlohmann::json(nullptr);
    }
};

}  // namespace cc
