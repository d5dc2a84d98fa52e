/*
 * Makes clips from sound files or from samples in memory, and hands out shared ones by resource
 * path. A file's header is read when the clip is made; its samples wait for the first samples()
 * call, which a once flag guards. The cache and that flag are separate, so loading a clip never
 * decodes it.
 */
#include "platform/audio/AudioClip.h"

#include <sndfile.h>

#include "platform/Resources.h"

namespace cc {

std::shared_ptr<const AudioClip> AudioClip::FromFile(const std::filesystem::path& file,
                                                     std::string name) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    // A failed open leaves no handle to ask, so the null argument fetches the library's general
    // error.
    if (!f) throw DataError(file.string() + ": " + sf_strerror(nullptr));
    sf_close(f);
    if (info.channels < 1 || info.channels > 2)
        throw DataError(file.string() + ": a clip is mono or stereo, this file has " +
                        std::to_string(info.channels) + " channels");
    if (info.samplerate < 8000 || info.samplerate > 192000 || info.frames <= 0)
        throw DataError(file.string() + ": no sound in it");
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->file_ = file;
    clip->rate_ = info.samplerate;
    clip->channels_ = info.channels;
    clip->frames_ = info.frames;
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int sampleRate,
                                                        int channels,
                                                        std::vector<std::int16_t> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->rate_ = sampleRate;
    clip->channels_ = channels < 1 ? 1 : channels;
    // A frame is one sample per channel: 10 stereo samples make 5 frames, and an odd one left over
    // is not counted.
    clip->frames_ = static_cast<std::int64_t>(samples.size()) / clip->channels_;
    clip->samples_ = std::move(samples);
    // Uses up the flag, so samples() returns these samples and never tries to open the empty path.
    std::call_once(clip->decoded_, [] {});
    return clip;
}

namespace {
// Thrown out of the one decoding so that it is tried again on the next use.
struct NotYetThere {};
}  // namespace

const std::vector<std::int16_t>& AudioClip::samples() const {
    try {
        std::call_once(decoded_, [this] {
            SF_INFO info{};
            SNDFILE* f = sf_open(file_.c_str(), SFM_READ, &info);
            // A normal return completes the flag: a file that will not open leaves the clip empty
            // for good. An exception leaves the flag unset, so the next call decodes again.
            if (!f) return;
            std::vector<std::int16_t> out(static_cast<size_t>(frames_) * channels_);
            const sf_count_t got = sf_readf_short(f, out.data(), frames_);
            sf_close(f);
#ifdef __EMSCRIPTEN__
            // In the browser the music arrives while the game runs (platform/web/shim/sndfile.h):
            // until then its clip reads as nothing and is read again on a later use.
            if (got <= 0) throw NotYetThere{};
#endif
            // Keeps what was really decoded, which may be less than the header promised; a
            // negative count becomes empty.
            out.resize(static_cast<size_t>(got < 0 ? 0 : got) * channels_);
            samples_ = std::move(out);
        });
    } catch (const NotYetThere&) {
    }
    return samples_;
}

AudioClips& AudioClips::shared() {
    static AudioClips instance;
    return instance;
}

AudioClipRef AudioClips::Load(const std::string& resourcePath) {
    // Held through the file read too, so two threads asking for one path get the same clip. A load
    // that throws caches nothing and is tried afresh next time.
    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(resourcePath); it != cache_.end()) return it->second;
    // Keeps the path below the root; two dots are refused anywhere, even inside a file name such
    // as a..b.ogg.
    if (resourcePath.empty() || resourcePath.front() == '/' ||
        resourcePath.find("..") != std::string::npos)
        throw DataError("a clip is named by its path below the resource folder, not \"" +
                        resourcePath + "\"");
    const std::filesystem::path file = Resources::shared().root() / resourcePath;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw DataError("unknown clip \"" + resourcePath + "\" (no file " + file.string() + ")");
    AudioClipRef clip = AudioClip::FromFile(file, resourcePath);
    cache_.emplace(resourcePath, clip);
    return clip;
}

void Codec<AudioClipRef>::read(const nlohmann::json& j, AudioClipRef& v, LoadContext&) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) throw DataError("expected a clip's path, such as \"Audio/Sfx/Pop_1.ogg\"");
    v = AudioClips::shared().Load(j.get<std::string>());
}

}  // namespace cc
