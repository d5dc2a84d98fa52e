#pragma once
// Blending straight into a software frame (a 32-bit surface), without SDL's per-pixel blitter.
// A SoftImage holds premultiplied ARGB pixels and, for every row, the runs that are not fully
// transparent, each marked opaque or translucent: found once when the image is made, so a blit
// skips empty space, copies opaque runs and blends only the translucent ones, in plain loops
// the compiler vectorises (no intrinsics: the browser build uses the same code).
#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Rect;
struct SDL_Surface;

namespace cc {

struct SoftImage {
    struct Run {
        std::uint16_t x, length;
        bool opaque;
    };
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied ARGB, row by row
    std::vector<Run> runs;
    std::vector<std::uint32_t> rowRuns;  // h + 1 offsets into runs

    // Finds the runs of `pixels` (already premultiplied).
    void index();
    size_t bytes() const { return pixels.size() * 4 + runs.size() * sizeof(Run); }
    // The image with straight alpha, ARGB8888, for a renderer's own texture (caller frees).
    SDL_Surface* toSurface() const;
    // A premultiplied image of an ARGB8888 surface of straight alpha.
    static SoftImage fromSurface(SDL_Surface* straight);
};

// Where a software frame's pixels are: ARGB8888 or XRGB8888, and the clip to honour.
struct SoftTarget {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels
    int w = 0, h = 0;
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    explicit operator bool() const { return pixels != nullptr; }
};

struct SoftTint {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool white() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// `img` with its top-left corner at (x, y), tinted, blended over (or added to, `additive`)
// the frame.
void softBlit(const SoftTarget& t, const SoftImage& img, int x, int y, SoftTint tint,
              bool additive);
// Rectangles of one colour (straight alpha), blended over the frame.
void softFill(const SoftTarget& t, int x, int y, int w, int h, SoftTint colour);
void softFill(const SoftTarget& t, const SDL_Rect* rects, int count, SoftTint colour);
// One colour made ready for blending many short spans (the rows of a ribbon's pieces).
struct SoftPaint {
    std::uint32_t premultiplied = 0;  // ARGB
    std::uint8_t keep = 255;          // what is kept of the frame, of 255
};
SoftPaint softPaint(SoftTint colour);
// Pixels [x0, x1) of one row of the frame (clipped to it) under the paint.
void softSpan(const SoftTarget& t, int row, int x0, int x1, const SoftPaint& paint);
// Opaque rows of one colour 0xRRGGBB.
void softClear(const SoftTarget& t, int x, int y, int w, int h, std::uint32_t rgb);

}  // namespace cc
