#pragma once
// The game's own float elementary functions. Standard libraries differ in the last bit of sinf,
// cosf, atan2f, powf ... for some inputs, and one differing bit is enough for a replay to drift
// apart on another platform. These are computed in double precision from +, -, *, / and sqrt
// only, then rounded once to float, so they give the same bits everywhere (and, but for a very
// rare input next to a rounding tie, the correctly rounded value).
//
// Trig.cpp also defines the C library's float names (sinf, cosf, sincosf, tanf, asinf, acosf,
// atanf, atan2f, expf, exp2f, logf, log2f, log10f, powf, hypotf) on top of these. The program's
// own definitions take the place of the C library's at link time, so every caller - std::sin on
// a float, Box2D's rotations, SDL - uses these without any change at the call sites.

namespace cc::trig {

float sin(float x);
float cos(float x);
void sincos(float x, float* s, float* c);
float tan(float x);
float asin(float x);
float acos(float x);
float atan(float x);
float atan2(float y, float x);
float exp(float x);
float exp2(float x);
float log(float x);
float log2(float x);
float log10(float x);
float pow(float x, float y);
float hypot(float x, float y);

}  // namespace cc::trig
