#pragma once
// The browser build ships no sound (it has no device, and the clips would outweigh the rest of
// the download): each clip file in its data is a short text, "CCCLIP <rate> <channels> <frames>",
// written by tools/web/clipstub from the real clip. This stands for the sound-file library's
// reading side: a clip opens with its real rate, channels and length (which the game's timing
// uses) and reads as silence.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
typedef int64_t sf_count_t;
typedef struct SNDFILE_tag SNDFILE;
typedef struct SF_INFO {
    sf_count_t frames;
    int samplerate;
    int channels;
    int format;
    int sections;
    int seekable;
} SF_INFO;
#define SFM_READ 0x10
SNDFILE* sf_open(const char* path, int mode, SF_INFO* info);
int sf_close(SNDFILE* file);
const char* sf_strerror(SNDFILE* file);
sf_count_t sf_readf_short(SNDFILE* file, short* out, sf_count_t frames);
#ifdef __cplusplus
}
#endif
