/*
 * Declares the device and context calls that accompany the AL ones, with C linkage so that they
 * link to the plain C definitions in NoSoundDevice.cpp.
 */
#pragma once
// See AL/al.h beside this file: the browser build's stand-in for a sound library without a device.
#ifdef __cplusplus
extern "C" {
#endif
// Both structs stay incomplete here: callers can hold and pass the pointers but not look inside.
typedef struct ALCdevice ALCdevice;
typedef struct ALCcontext ALCcontext;
typedef char ALCboolean;
typedef int ALCint;
typedef int ALCsizei;
typedef int ALCenum;
typedef void ALCvoid;
#define ALC_FALSE 0
#define ALC_TRUE 1
#define ALC_FREQUENCY 0x1007
// Signatures must match the definitions, since C linkage carries no parameter types for the linker
// to compare.
ALCdevice* alcOpenDevice(const char* name);
ALCboolean alcCloseDevice(ALCdevice* device);
ALCcontext* alcCreateContext(ALCdevice* device, const ALCint* attrs);
void alcDestroyContext(ALCcontext* context);
ALCboolean alcMakeContextCurrent(ALCcontext* context);
ALCcontext* alcGetCurrentContext(void);
ALCboolean alcIsExtensionPresent(ALCdevice* device, const char* name);
void* alcGetProcAddress(ALCdevice* device, const char* name);
void alcGetIntegerv(ALCdevice* device, ALCenum param, ALCsizei size, ALCint* values);
#ifdef __cplusplus
}
#endif
