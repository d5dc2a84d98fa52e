// Reads the browser build's clip stubs (see shim/sndfile.h).
#include <sndfile.h>

#include <cstdio>
#include <cstring>

struct SNDFILE_tag {
    sf_count_t frames = 0;
    int channels = 1;
    sf_count_t read = 0;
};

namespace {
const char* lastError = "";
}

extern "C" {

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
    char magic[8] = {};
    long long rate = 0, channels = 0, frames = 0;
    const int got = std::fscanf(f, "%7s %lld %lld %lld", magic, &rate, &channels, &frames);
    std::fclose(f);
    if (got != 4 || std::strcmp(magic, "CCCLIP") != 0 || rate <= 0 || channels <= 0 || frames < 0) {
        lastError = "not a clip of the browser build";
        return nullptr;
    }
    *info = SF_INFO{};
    info->frames = frames;
    info->samplerate = static_cast<int>(rate);
    info->channels = static_cast<int>(channels);
    auto* s = new SNDFILE_tag;
    s->frames = frames;
    s->channels = info->channels;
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
    sf_count_t n = file->frames - file->read;
    if (n > frames) n = frames;
    if (n < 0) n = 0;
    std::memset(out, 0,
                static_cast<size_t>(n) * static_cast<size_t>(file->channels) * sizeof(short));
    file->read += n;
    return n;
}
}
