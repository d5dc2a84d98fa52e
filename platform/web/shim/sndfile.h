#pragma once
// The browser build's sound-file reading. The startup download holds no sound files: each clip
// file in its data is a one-line text written by tools/web/clipstub from the real clip,
//   "CCCLIP <rate> <channels> <frames> synth <file>"  an effect the game makes itself from the
//                                                     sound catalogue's recipe for <file>
//   "CCCLIP <rate> <channels> <frames> late"          a clip fetched after the start (the music):
//                                                     its samples are in "<clip>.pcm" once the
//                                                     page has decoded it (platform/web/pre.js)
// so a clip opens at once with its real rate, channels and length (which the game's timing
// uses), and its samples are made or read on its first use by the sound device.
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
// The clip's samples: an effect is synthesised, a late clip read from its ".pcm" file (0 frames
// until that is there).
sf_count_t sf_readf_short(SNDFILE* file, short* out, sf_count_t frames);
#ifdef __cplusplus
}
#endif
