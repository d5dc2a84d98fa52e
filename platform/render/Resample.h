#pragma once
// Software resampling of a sprite raster into the exact pixels it covers on
// screen (size, quarter-turn-free rotation, mirror), with bilinear filtering
// and soft edges. The result is blitted 1:1, which is what makes software
// rendering fast; it depends only on its inputs, so output stays deterministic.
struct SDL_Surface;

#include "platform/render/SoftBlit.h"

namespace cc {

struct SpritePose {
    int width = 0, height = 0;  // pixels covered by the sprite's rectangle
    int angle = 0;              // whole degrees, clockwise on screen, 0..359
    bool flipX = false, flipY = false;
    bool operator==(const SpritePose&) const = default;
};

// Width and height of the surface resampleSprite makes for `pose`.
void resampledSize(const SpritePose& pose, int& w, int& h);

// A new ARGB8888 surface holding `src` (32-bit, straight alpha) stretched over
// width x height, mirrored, then turned by `angle` about its centre, which sits
// at the centre of the result. Null when out of memory.
SDL_Surface* resampleSprite(SDL_Surface* src, const SpritePose& pose);
// The same, premultiplied, for blending straight into a software frame.
SoftImage resampleSpriteSoft(SDL_Surface* src, const SpritePose& pose);

// A new ARGB8888 surface of w x h holding `src` (32-bit, straight alpha) made smaller with an
// area filter: each pixel is the mean of the part of `src` it covers. Null when out of memory.
SDL_Surface* resizeArea(SDL_Surface* src, int w, int h);

}  // namespace cc
