// Writes the browser build's stand-in for a sound clip: "CCCLIP <rate> <channels> <frames>".
// Usage: clipstub IN.ogg OUT
#include <sndfile.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: clipstub IN OUT\n");
        return 2;
    }
    SF_INFO info{};
    SNDFILE* f = sf_open(argv[1], SFM_READ, &info);
    if (!f) {
        std::fprintf(stderr, "clipstub: %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    sf_close(f);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(out, "CCCLIP %d %d %lld\n", info.samplerate, info.channels,
                 static_cast<long long>(info.frames));
    return std::fclose(out) == 0 ? 0 : 1;
}
