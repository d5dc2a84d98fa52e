// Reads the browser build's clip stubs (see shim/sndfile.h): effects are synthesised from the
// sound catalogue, late clips read from the samples the page has decoded.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "tools/soundgen/Catalogue.h"
#include "tools/soundgen/Synth.h"

struct SNDFILE_tag {
    std::string path;
    std::string kind;  // "synth" or "late"
    std::string file;  // synth: the clip's file name in the catalogue
    sf_count_t frames = 0;
    int channels = 1;
    int rate = 0;
    sf_count_t read = 0;
};

namespace {

const char* lastError = "";

// The catalogue's recipes by clip file name (and in its order), read on the first synthesis.
struct Recipes {
    std::vector<std::string> order;
    std::unordered_map<std::string, nlohmann::json> byFile;
};

const Recipes& recipes() {
    static const Recipes all = [] {
        Recipes r;
        std::ifstream in(CC_WEB_CATALOGUE);
        if (!in) {
            std::fprintf(stderr, "cannonclimb: no sound catalogue at %s\n", CC_WEB_CATALOGUE);
            return r;
        }
        try {
            for (soundgen::CatalogueClip& c : soundgen::CatalogueClips(nlohmann::json::parse(in))) {
                r.order.push_back(c.file);
                r.byFile.emplace(c.file, std::move(c.recipe));
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannonclimb: %s: %s\n", CC_WEB_CATALOGUE, e.what());
        }
        return r;
    }();
    return all;
}

// Effects made ahead in the page's idle time (cc_web_make_next_effect), until their clip takes
// them; and the clips that have taken theirs.
std::unordered_map<std::string, std::vector<float>> madeAhead;
std::unordered_set<std::string> taken;

// Synthesises the clip into `out` (frames x channels, the rest silent).
sf_count_t synthesise(const SNDFILE_tag& s, short* out, sf_count_t frames) {
    const auto& all = recipes().byFile;
    auto it = all.find(s.file);
    if (it == all.end()) {
        std::fprintf(stderr, "cannonclimb: %s: the sound catalogue has no recipe for %s\n",
                     s.path.c_str(), s.file.c_str());
        return 0;
    }
    std::vector<float> pcm;
    if (auto ahead = madeAhead.find(s.file); ahead != madeAhead.end()) {
        pcm = std::move(ahead->second);
        madeAhead.erase(ahead);
    } else {
        pcm = soundgen::RenderRecipe(it->second);
    }
    taken.insert(s.file);
    if (static_cast<sf_count_t>(pcm.size()) != s.frames)
        std::fprintf(stderr, "cannonclimb: %s: synthesised %zu frames, the clip has %lld\n",
                     s.path.c_str(), pcm.size(), static_cast<long long>(s.frames));
    const sf_count_t n = std::min<sf_count_t>(frames, static_cast<sf_count_t>(pcm.size()));
    for (sf_count_t i = 0; i < n; ++i) {
        const float v = std::clamp(pcm[static_cast<size_t>(i)], -1.f, 1.f);
        const auto q = static_cast<short>(std::lrint(v * 32767.f));
        for (int c = 0; c < s.channels; ++c) out[i * s.channels + c] = q;
    }
    return n;
}

// Reads the late clip's decoded samples (16-bit, the clip's channels, interleaved).
sf_count_t readLate(const SNDFILE_tag& s, short* out, sf_count_t frames) {
    std::FILE* f = std::fopen((s.path + ".pcm").c_str(), "rb");
    if (!f) {
        // Not in yet; or never coming ("<clip>.none": the page could not fetch or decode it).
        std::FILE* none = std::fopen((s.path + ".none").c_str(), "rb");
        if (none) std::fclose(none);
        return none ? -1 : 0;
    }
    const size_t got = std::fread(out, sizeof(short) * static_cast<size_t>(s.channels),
                                  static_cast<size_t>(frames), f);
    std::fclose(f);
    // Read once into the clip: the file's memory goes back to the page.
    if (got > 0) std::remove((s.path + ".pcm").c_str());
    return static_cast<sf_count_t>(got);
}

}  // namespace

extern "C" {

// Makes the next effect not yet made, so that its first start need not wait for it; pre.js calls
// this in the page's idle time. 0 once every effect is made.
EMSCRIPTEN_KEEPALIVE int cc_web_make_next_effect() {
    static size_t next = 0;
    const Recipes& all = recipes();
    while (next < all.order.size()) {
        const std::string& file = all.order[next++];
        if (taken.count(file) || madeAhead.count(file)) continue;
        madeAhead.emplace(file, soundgen::RenderRecipe(all.byFile.at(file)));
        return 1;
    }
    return 0;
}

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info) {
    if (mode != SFM_READ) {
        lastError = "only reading is supported";
        return nullptr;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        lastError = "cannot open the file";
        return nullptr;
    }
    char magic[8] = {}, kind[8] = {}, file[256] = {};
    long long rate = 0, channels = 0, frames = 0;
    const int got = std::fscanf(f, "%7s %lld %lld %lld %7s %255s", magic, &rate, &channels, &frames,
                                kind, file);
    std::fclose(f);
    const bool synth = got == 6 && std::strcmp(kind, "synth") == 0;
    const bool late = got >= 5 && std::strcmp(kind, "late") == 0;
    if (got < 5 || std::strcmp(magic, "CCCLIP") != 0 || rate <= 0 || channels <= 0 || frames < 0 ||
        !(synth || late)) {
        lastError = "not a clip of the browser build";
        return nullptr;
    }
    *info = SF_INFO{};
    info->frames = frames;
    info->samplerate = static_cast<int>(rate);
    info->channels = static_cast<int>(channels);
    auto* s = new SNDFILE_tag;
    s->path = path;
    s->kind = kind;
    s->file = synth ? file : "";
    s->frames = frames;
    s->channels = info->channels;
    s->rate = info->samplerate;
    return s;
}

int sf_close(SNDFILE* file) {
    delete file;
    return 0;
}

const char* sf_strerror(SNDFILE*) {
    return lastError;
}

sf_count_t sf_readf_short(SNDFILE* file, short* out, sf_count_t frames) {
    frames = std::min(frames, file->frames - file->read);
    if (frames <= 0 || file->read > 0) return 0;  // the game reads a clip whole, once
    sf_count_t got =
        file->kind == "synth" ? synthesise(*file, out, frames) : readLate(*file, out, frames);
    // A late clip not in yet reads as nothing (the game asks again); one that will not come, or
    // an effect that cannot be made (said once), reads as silence.
    if (got == 0 && file->kind == "late") return 0;
    got = std::max<sf_count_t>(got, 0);
    // Short of the clip's length: silence to its end (the game's timing keeps the length).
    std::memset(
        out + got * file->channels, 0,
        static_cast<size_t>(frames - got) * static_cast<size_t>(file->channels) * sizeof(short));
    file->read = frames;
    return frames;
}
}
