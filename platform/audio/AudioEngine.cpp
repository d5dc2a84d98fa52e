/*
 * Plays the game's voices through OpenAL, or just keeps their time when silent. Voices are plain
 * state that the game changes; EndFrame() copies that state to OpenAL sources through mirror(),
 * renders the frame's samples in loopback mode, and then advances the voices' own clocks. Sources
 * are pooled and clip buffers cached for the life of the engine. The factories return null with a
 * reason when the device or context cannot be had, and silent mode has no device structure at all,
 * so code that touches OpenAL first depends on dev_.
 */
#include "platform/audio/AudioEngine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace cc {

// Ties one voice to the OpenAL source that sounds it. The weak pointer leaves ownership with the
// game; an expired one tells EndFrame() to drop the slot. Source 0 means that none is assigned.
struct AudioEngine::Slot {
    std::weak_ptr<AudioVoice> voice;
    ALuint source = 0;
    ALuint filter = 0;
    // The voice's start count when last mirrored; a different count means that it was started
    // again, even if it never looked stopped between two frames.
    unsigned starts = 0;
    bool paused = false;
    bool stopping = false;  // silenced this frame, stopped the next (no click)
    // -1 lies outside the clamped range 0 to 1, so the first comparison in mirror() differs and
    // the filter gets set.
    float lowpass = -1;     // the filter's high-frequency gain as last set
};

struct AudioEngine::Device_ {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;
    // Keyed by address. The reference held beside each buffer keeps the clip alive, so its address
    // cannot pass to another clip and find the wrong buffer.
    std::unordered_map<const AudioClip*, std::pair<AudioClipRef, ALuint>> buffers;
    std::vector<ALuint> freeSources;

    // OpenAL calls act on the process's current context, so this must run before them in case
    // another engine has made its own current.
    void use() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }
};

AudioEngine::AudioEngine(Mode mode) : mode_(mode) {}

std::unique_ptr<AudioEngine> AudioEngine::Silent() {
    return std::unique_ptr<AudioEngine>(new AudioEngine(Mode::Silent));
}

std::unique_ptr<AudioEngine> AudioEngine::Loopback(int sampleRate, std::string* why) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        if (why) *why = "the OpenAL library has no loopback renderer";
        return nullptr;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !supported || !render) {
        if (why) *why = "the OpenAL library has no loopback renderer";
        return nullptr;
    }
    std::unique_ptr<AudioEngine> e(new AudioEngine(Mode::Loopback));
    e->dev_ = std::make_unique<Device_>();
    e->dev_->renderSamples = render;
    e->dev_->device = openLoopback(nullptr);
    // Float when the renderer makes it: the mix keeps its peaks for the limiter to round off.
    const bool flt =
        e->dev_->device && supported(e->dev_->device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT);
    // Float or 16-bit will do. On this early return the engine's destructor closes the device if
    // it was opened; there is no context yet.
    if (!e->dev_->device ||
        (!flt && !supported(e->dev_->device, sampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT))) {
        if (why) *why = "the loopback renderer cannot make 16-bit stereo at this rate";
        return nullptr;
    }
    // The limiter also marks the format: EndFrame() reads floats when it exists and 16-bit samples
    // otherwise, so it must agree with the format type requested below.
    if (flt) e->limiter_ = std::make_unique<SoftLimiter>(sampleRate);
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            flt ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT,
                            ALC_FREQUENCY,
                            sampleRate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            0};
    e->dev_->context = alcCreateContext(e->dev_->device, attrs);
    e->rate_ = sampleRate;
    // Also reports a context that could not be created; dropping the engine then closes its
    // device.
    if (!e->openContext(why)) return nullptr;
    return e;
}

std::unique_ptr<AudioEngine> AudioEngine::Device(std::string* why) {
    std::unique_ptr<AudioEngine> e(new AudioEngine(Mode::Device));
    e->dev_ = std::make_unique<Device_>();
    e->dev_->device = alcOpenDevice(nullptr);
    if (!e->dev_->device) {
        if (why) *why = "no sound device";
        return nullptr;
    }
    // The device mixes on its own thread: OpenAL's own limiter keeps its sum from clipping. A
    // library without that attribute (the browser's) gets a plain context.
    const ALCint attrs[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    e->dev_->context = alcCreateContext(e->dev_->device, attrs);
    if (!e->dev_->context) e->dev_->context = alcCreateContext(e->dev_->device, nullptr);
    ALCint rate = 0;
    alcGetIntegerv(e->dev_->device, ALC_FREQUENCY, 1, &rate);
    e->rate_ = rate;
    if (!e->openContext(why)) return nullptr;
    return e;
}

// The part of the setup that both kinds of device share. It needs the device and the context
// attempt already made, and leaves the context current.
bool AudioEngine::openContext(std::string* why) {
    if (!dev_->context) {
        if (why) *why = "the sound device refused a mixing context";
        return false;
    }
    dev_->use();
    // Volume falls in a straight line from the reference distance to the maximum and is clamped
    // outside them; mirror() sets both for each spatial voice.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    if (alcIsExtensionPresent(dev_->device, "ALC_EXT_EFX")) {
        dev_->genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
        dev_->deleteFilters =
            reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
        dev_->filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
        dev_->filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
        // All four functions or none: without them the low-pass is skipped and the rest of the
        // sound works as usual.
        efx_ = dev_->genFilters && dev_->deleteFilters && dev_->filteri && dev_->filterf;
    }
    return true;
}

AudioEngine::~AudioEngine() {
    if (!dev_) return;
    if (dev_->context) {
        dev_->use();
        // The order matters. release() moves the slots' sources into the free list, which is
        // deleted next; buffers follow, since OpenAL refuses to delete one still attached to a
        // source. The context goes before its device.
        for (Slot& s : slots_) release(s);
        for (ALuint src : dev_->freeSources) alDeleteSources(1, &src);
        for (auto& [clip, entry] : dev_->buffers) alDeleteBuffers(1, &entry.second);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(dev_->context);
    }
    if (dev_->device) alcCloseDevice(dev_->device);
}

const char* AudioEngine::modeName() const {
    switch (mode_) {
        case Mode::Silent:
            return "silent";
        case Mode::Loopback:
            return "loopback";
        case Mode::Device:
            return "device";
    }
    return "silent";
}

// Works without a device too. The slot gets its source later, when mirror() first finds the voice
// playing.
std::shared_ptr<AudioVoice> AudioEngine::CreateVoice() {
    auto v = std::make_shared<AudioVoice>();
    Slot s;
    s.voice = v;
    slots_.push_back(s);
    return v;
}

// Loopback renders on request, so it cannot fall behind and the count is a true 0. In the other
// modes there is no figure, which is not the same as zero.
std::optional<std::int64_t> AudioEngine::underruns() const {
    if (mode_ == Mode::Loopback) return 0;
    return std::nullopt;
}

unsigned AudioEngine::bufferFor(const AudioClipRef& clip) {
    if (auto it = dev_->buffers.find(clip.get()); it != dev_->buffers.end())
        return it->second.second;
    ALuint buf = 0;
    const std::vector<std::int16_t>& data = clip->samples();
    // No samples (or none yet: the browser fetches the music while the game runs): no buffer,
    // and the clip is asked again on its next start.
    if (data.empty()) return 0;
    alGenBuffers(1, &buf);
    alBufferData(buf, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data.data(),
                 static_cast<ALsizei>(data.size() * sizeof(std::int16_t)), clip->sampleRate());
    dev_->buffers.emplace(clip.get(), std::make_pair(clip, buf));
    return buf;
}

// Takes the source away from the voice but keeps it for reuse, with its buffer and filter detached
// so that nothing carries over. The filter is deleted after it is detached. The slot ends up as
// good as new apart from its start count.
void AudioEngine::release(Slot& s) {
    if (s.source) {
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, 0);
        if (efx_) alSourcei(s.source, AL_DIRECT_FILTER, AL_FILTER_NULL);
        dev_->freeSources.push_back(s.source);
        s.source = 0;
    }
    if (s.filter && efx_) dev_->deleteFilters(1, &s.filter);
    s.filter = 0;
    s.stopping = false;
    s.paused = false;
    s.lowpass = -1;
}

// Brings one source in line with its voice. A voice that stops is muted in one frame and released
// in the next, so the mixer has a frame in which to bring the gain down.
void AudioEngine::mirror(Slot& s, AudioVoice& v) {
    if (!v.isPlaying()) {
        if (!s.source) return;
        if (!s.stopping) {
            alSourcef(s.source, AL_GAIN, 0.f);
            s.stopping = true;
        } else {
            release(s);
        }
        return;
    }
    // A voice that plays again while its source is muted for stopping must restart as well, even
    // with an unchanged start count.
    const bool restart = !s.source || s.starts != v.starts() || s.stopping;
    if (restart) {
        ALuint buf = v.clip ? bufferFor(v.clip) : 0;
        // The start count is not taken over here, so the next frame tries again; a clip whose
        // samples arrive late begins then.
        if (!buf) return;  // nothing to hear
        if (!s.source) {
            if (!dev_->freeSources.empty()) {
                s.source = dev_->freeSources.back();
                dev_->freeSources.pop_back();
            } else {
                alGenSources(1, &s.source);
                if (alGetError() != AL_NO_ERROR) {
                    s.source = 0;  // the device has no more voices: this one stays silent
                    return;
                }
            }
        }
        // OpenAL rejects a new buffer on a source that is playing or paused, so it is stopped
        // first.
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, static_cast<ALint>(buf));
        s.starts = v.starts();
        s.stopping = false;
        s.paused = false;
    }
    const ALuint src = s.source;
    // From here on the settings are copied every frame, so changes to a playing voice are heard
    // without a restart. OpenAL does not accept a negative gain.
    alSourcef(src, AL_GAIN, std::max(0.f, v.outputGain()));
    alSourcef(src, AL_PITCH, AudioVoice::PlayRate(v.pitch));
    alSourcei(src, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    if (v.spatial) {
        alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
        // Our depth axis points into the screen; OpenAL's points out of it.
        alSource3f(src, AL_POSITION, v.position.x, v.position.y, -v.position.z);
        const float minD = std::max(0.f, v.minDistance);
        alSourcef(src, AL_REFERENCE_DISTANCE, minD);
        // Keeps the maximum above the reference, as the linear model divides by their difference:
        // 5 and 5 become 5 and 5.001.
        alSourcef(src, AL_MAX_DISTANCE, std::max(minD + 1e-3f, v.maxDistance));
        alSourcef(src, AL_ROLLOFF_FACTOR, 1.f);
    } else {
        // Relative to the listener and at the origin, with no rolloff: the voice sounds the same
        // wherever the listener is.
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(src, AL_POSITION, 0.f, 0.f, 0.f);
        alSourcef(src, AL_ROLLOFF_FACTOR, 0.f);
    }
    if (efx_) {
        const float lp = std::clamp(v.bus ? v.bus->lowpass : 1.f, 0.f, 1.f);
        if (lp != s.lowpass) {
            if (!s.filter) {
                dev_->genFilters(1, &s.filter);
                dev_->filteri(s.filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            }
            dev_->filterf(s.filter, AL_LOWPASS_GAIN, 1.f);
            // Only the high frequencies are turned down; 1 lets the sound through unchanged.
            dev_->filterf(s.filter, AL_LOWPASS_GAINHF, lp);
            // A source takes a copy of the filter's settings when it is attached, so it must be
            // attached again after every change.
            alSourcei(src, AL_DIRECT_FILTER, static_cast<ALint>(s.filter));
            s.lowpass = lp;
        }
    }
    // Started last, once gain, position and filter are in place, so the first samples already have
    // them. A voice that starts paused is played and paused at once, which lets a later play call
    // resume it.
    if (restart) {
        alSourcePlay(src);
        if (v.isPaused()) alSourcePause(src);
        s.paused = v.isPaused();
    } else if (v.isPaused() != s.paused) {
        if (v.isPaused())
            alSourcePause(src);
        else
            alSourcePlay(src);
        s.paused = v.isPaused();
    }
}

void AudioEngine::EndFrame(double seconds, std::vector<std::int16_t>* out) {
    // Forget voices nobody holds any more.
    if (dev_) dev_->use();
    for (size_t i = 0; i < slots_.size();) {
        if (slots_[i].voice.expired()) {
            if (dev_) release(slots_[i]);
            // The last slot fills the gap and the index stays put, so the moved slot is checked
            // too. The old one must be released before this, or its source and filter numbers
            // would be lost.
            slots_[i] = slots_.back();
            slots_.pop_back();
        } else {
            ++i;
        }
    }
    if (dev_) {
        alListener3f(AL_POSITION, listener_.x, listener_.y, -listener_.z);
        for (Slot& s : slots_)
            if (auto v = s.voice.lock()) mirror(s, *v);
    }
    if (mode_ == Mode::Loopback) {
        // Carries the fraction of a sample over, so the sound keeps pace with the frames: at 22050
        // Hz and 1/60 s, 367.5 are due, giving 367 and then 368.
        pendingSamples_ += rate_ * seconds;
        // The small addend keeps a sum that rounding left just below a whole number from losing a
        // sample this frame.
        const auto n = static_cast<ALCsizei>(std::floor(pendingSamples_ + 1e-9));
        pendingSamples_ -= n;
        if (n > 0 && limiter_) {
            mixScratch_.resize(static_cast<size_t>(n) * 2);
            // Rendered even when nobody wants the samples, since rendering is what moves the
            // sources forward in loopback mode.
            dev_->renderSamples(dev_->device, mixScratch_.data(), n);
            if (out)
                limiter_->ProcessTo16(mixScratch_.data(), static_cast<size_t>(n), *out);
            else
                limiter_->Process(mixScratch_.data(), static_cast<size_t>(n));
            framesRendered_ += n;
        } else if (n > 0) {
            std::vector<std::int16_t> frame(static_cast<size_t>(n) * 2);
            dev_->renderSamples(dev_->device, frame.data(), n);
            if (out) out->insert(out->end(), frame.begin(), frame.end());
            framesRendered_ += n;
        }
    }
    // Counted after rendering and before each voice advances, so one that ends during this frame
    // still counts. This runs in silent mode as well, where advance() alone moves the voices on.
    inUse_ = 0;
    for (Slot& s : slots_)
        if (auto v = s.voice.lock()) {
            if (v->isPlaying()) ++inUse_;
            v->advance(seconds);
        }
    peakInUse_ = std::max(peakInUse_, inUse_);
}

}  // namespace cc
