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
// A point in frame pixels (x right, y down).
struct SoftPoint {
    float x, y;
};

// ceil(v) for the finite values of frame coordinates, without a library call.
inline int ceilToInt(float v) {
    const int i = static_cast<int>(v);
    return i + (static_cast<float>(i) < v ? 1 : 0);
}

// The rows of pixels whose centres lie inside the quad `q`, for rows [row0, row1) and columns
// [col0, col1): emit(row, x0, x1) for each non-empty span. The edges are taken with their ends
// in a fixed order, so that an edge shared by two quads gives both the same crossings to the
// last bit: neighbouring pieces of a ribbon cover no pixel twice and leave no gap.
template <class Emit>
void quadSpans(const SoftPoint q[4], int row0, int row1, int col0, int col1, Emit&& emit) {
    struct Edge {
        SoftPoint a, b;  // a above b (smaller y)
        float slope;     // x per y
    };
    Edge edges[4];
    int count = 0;
    float top = q[0].y, bottom = q[0].y;
    for (int i = 0; i < 4; ++i) {
        SoftPoint a = q[i], b = q[(i + 1) % 4];
        top = top < a.y ? top : a.y;
        bottom = bottom > a.y ? bottom : a.y;
        if (a.y == b.y) continue;
        if (b.y < a.y) {
            const SoftPoint t = a;
            a = b;
            b = t;
        }
        edges[count++] = {a, b, (b.x - a.x) / (b.y - a.y)};
    }
    const int first = ceilToInt(top - 0.5f), last = ceilToInt(bottom - 0.5f);
    row0 = row0 > first ? row0 : first;
    row1 = row1 < last ? row1 : last;
    for (int row = row0; row < row1; ++row) {
        const float yc = row + 0.5f;
        float xs[4];
        int m = 0;
        for (int e = 0; e < count; ++e) {
            const Edge& g = edges[e];
            if (yc < g.a.y || yc >= g.b.y) continue;  // half open: a shared vertex counts once
            xs[m++] = g.a.x + (yc - g.a.y) * g.slope;
        }
        for (int i = 1; i < m; ++i)  // at most four: an insertion sort
            for (int j = i; j > 0 && xs[j] < xs[j - 1]; --j) {
                const float t = xs[j];
                xs[j] = xs[j - 1];
                xs[j - 1] = t;
            }
        for (int k = 0; k + 1 < m; k += 2) {
            int x0 = ceilToInt(xs[k] - 0.5f), x1 = ceilToInt(xs[k + 1] - 0.5f);
            x0 = x0 > col0 ? x0 : col0;
            x1 = x1 < col1 ? x1 : col1;
            if (x1 > x0) emit(row, x0, x1);
        }
    }
}

// The pixels whose centres lie inside the quad, within the clip, under the paint.
void softQuad(const SoftTarget& t, const SoftPoint q[4], const SoftPaint& paint);
// Opaque rows of one colour 0xRRGGBB.
void softClear(const SoftTarget& t, int x, int y, int w, int h, std::uint32_t rgb);

}  // namespace cc
