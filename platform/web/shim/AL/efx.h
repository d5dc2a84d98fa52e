#pragma once
// See AL/al.h beside this file. The filter extension's names (never present here).
#include "AL/al.h"
#define ALC_EXT_EFX_NAME "ALC_EXT_EFX"
#define AL_DIRECT_FILTER 0x20005
#define AL_FILTER_TYPE 0x8001
#define AL_FILTER_NULL 0x0000
#define AL_FILTER_LOWPASS 0x0001
#define AL_LOWPASS_GAIN 0x0001
#define AL_LOWPASS_GAINHF 0x0002
typedef void (*LPALGENFILTERS)(ALsizei, ALuint*);
typedef void (*LPALDELETEFILTERS)(ALsizei, const ALuint*);
typedef void (*LPALFILTERI)(ALuint, ALenum, ALint);
typedef void (*LPALFILTERF)(ALuint, ALenum, ALfloat);
