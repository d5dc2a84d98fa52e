// The browser build's sound library: no device, no loopback renderer, no extensions. Every
// call answers as a library with nothing to play on would, so the game runs silent.
#include <AL/al.h>
#include <AL/alc.h>

extern "C" {
// Callers that check for errors after a call see success and carry on.
ALenum alGetError(void) {
    return AL_NO_ERROR;
}
void alDistanceModel(ALenum) {}
void* alGetProcAddress(const char*) {
    return nullptr;
}
// Fills each slot, so the caller does not read uninitialised names.
void alGenSources(ALsizei n, ALuint* sources) {
    for (ALsizei i = 0; i < n; ++i) sources[i] = 0;
}
void alDeleteSources(ALsizei, const ALuint*) {}
// 0 is the name AL reserves for no buffer.
void alGenBuffers(ALsizei n, ALuint* buffers) {
    for (ALsizei i = 0; i < n; ++i) buffers[i] = 0;
}
void alDeleteBuffers(ALsizei, const ALuint*) {}
void alBufferData(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei) {}
void alSourcef(ALuint, ALenum, ALfloat) {}
void alSource3f(ALuint, ALenum, ALfloat, ALfloat, ALfloat) {}
void alSourcei(ALuint, ALenum, ALint) {}
// As a source state, 0 differs from AL_PLAYING (0x1012), so a source reads as not playing, even
// straight after alSourcePlay.
void alGetSourcei(ALuint, ALenum, ALint* value) {
    *value = 0;
}
void alGetSourcef(ALuint, ALenum, ALfloat* value) {
    *value = 0;
}
void alSourcePlay(ALuint) {}
void alSourcePause(ALuint) {}
void alSourceStop(ALuint) {}
void alListener3f(ALenum, ALfloat, ALfloat, ALfloat) {}
void alListenerf(ALenum, ALfloat) {}

// A null device is how ALC reports that opening failed.
ALCdevice* alcOpenDevice(const char*) {
    return nullptr;
}
ALCboolean alcCloseDevice(ALCdevice*) {
    return ALC_TRUE;
}
ALCcontext* alcCreateContext(ALCdevice*, const ALCint*) {
    return nullptr;
}
void alcDestroyContext(ALCcontext*) {}
// Reports success without keeping anything; alcGetCurrentContext still answers null.
ALCboolean alcMakeContextCurrent(ALCcontext*) {
    return ALC_TRUE;
}
ALCcontext* alcGetCurrentContext(void) {
    return nullptr;
}
// Agrees with the null from both GetProcAddress calls: no extension is offered, so there is no
// entry point to fetch.
ALCboolean alcIsExtensionPresent(ALCdevice*, const char*) {
    return ALC_FALSE;
}
void* alcGetProcAddress(ALCdevice*, const char*) {
    return nullptr;
}
// Clears exactly size values; a size of zero writes nothing.
void alcGetIntegerv(ALCdevice*, ALCenum, ALCsizei size, ALCint* values) {
    for (ALCsizei i = 0; i < size; ++i) values[i] = 0;
}
}
