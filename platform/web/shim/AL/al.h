#pragma once
// The browser build has no sound device: these declarations stand for the sound library's, and
// platform/web/NoSoundDevice.cpp answers every call as a library with no device would. The game
// then runs silent, exactly as it does natively without a device.
#ifdef __cplusplus
extern "C" {
#endif
typedef char ALboolean;
typedef int ALint;
typedef unsigned int ALuint;
typedef int ALsizei;
typedef int ALenum;
typedef float ALfloat;
typedef void ALvoid;
#define AL_FALSE 0
#define AL_TRUE 1
#define AL_NO_ERROR 0
#define AL_SOURCE_RELATIVE 0x202
#define AL_PITCH 0x1003
#define AL_POSITION 0x1004
#define AL_LOOPING 0x1007
#define AL_BUFFER 0x1009
#define AL_GAIN 0x100A
#define AL_REFERENCE_DISTANCE 0x1020
#define AL_ROLLOFF_FACTOR 0x1021
#define AL_MAX_DISTANCE 0x1023
#define AL_SOURCE_STATE 0x1010
#define AL_PLAYING 0x1012
#define AL_SEC_OFFSET 0x1024
#define AL_SAMPLE_OFFSET 0x1025
#define AL_FORMAT_MONO16 0x1101
#define AL_FORMAT_STEREO16 0x1103
#define AL_LINEAR_DISTANCE_CLAMPED 0xD004
ALenum alGetError(void);
void alDistanceModel(ALenum model);
void* alGetProcAddress(const char* name);
void alGenSources(ALsizei n, ALuint* sources);
void alDeleteSources(ALsizei n, const ALuint* sources);
void alGenBuffers(ALsizei n, ALuint* buffers);
void alDeleteBuffers(ALsizei n, const ALuint* buffers);
void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq);
void alSourcef(ALuint source, ALenum param, ALfloat value);
void alSource3f(ALuint source, ALenum param, ALfloat a, ALfloat b, ALfloat c);
void alSourcei(ALuint source, ALenum param, ALint value);
void alGetSourcei(ALuint source, ALenum param, ALint* value);
void alGetSourcef(ALuint source, ALenum param, ALfloat* value);
void alSourcePlay(ALuint source);
void alSourcePause(ALuint source);
void alSourceStop(ALuint source);
void alListener3f(ALenum param, ALfloat a, ALfloat b, ALfloat c);
void alListenerf(ALenum param, ALfloat value);
#ifdef __cplusplus
}
#endif
