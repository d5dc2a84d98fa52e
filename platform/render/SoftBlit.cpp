/*
 * Blends images and solid colours into a 32-bit frame in memory. Images come in through
 * fromSurface, which premultiplies the pixels and has index() list each row's runs; softBlit then
 * walks those runs inside the clip and picks a copy or a blend for each. Solid colours go through
 * softFill for rectangles, or through softPaint and then softSpan or softQuad for spans.
 * Premultiplied colour bytes must not exceed their alpha: that keeps source plus scaled frame
 * within a byte. The byte loops and the two-lane arithmetic round alike, so the path chosen for a
 * run does not change the result.
 */
#include "platform/render/SoftBlit.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace cc {

// The loops below are written to be vectorised (bytes widened to 16-bit lanes); GCC does that
// from -O3 on, so this file asks for it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

namespace {

constexpr int kChunk = 256;  // pixels per pass through the scratch arrays

// x * y / 255, rounded, exact for bytes.
inline std::uint8_t mulDiv255(std::uint32_t x, std::uint32_t y) {
    // The largest product, 255 * 255 + 128 = 65153, still fits 16 bits, which lets the loops use
    // narrow lanes. For 200 * 128, t is 25728 and (25728 + 100) >> 8 gives 100, the rounded
    // 100.39.
    const std::uint16_t t = static_cast<std::uint16_t>(x * y + 128);
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

inline std::uint8_t mul255(int a, int b) {
    return mulDiv255(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b));
}

// Premultiplied `s` over `d`, n pixels (n <= kChunk).
void overChunk(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
    alignas(16) std::uint32_t keep[kChunk];  // 255 - source alpha, in every byte of the pixel
    // Alpha 192 leaves 63, spread to 0x3F3F3F3F, so the loop below treats all bytes alike. Alpha
    // is blended too: over a frame alpha of 255 the result is a + (255 - a), so an opaque frame
    // stays opaque.
    for (int i = 0; i < n; ++i) keep[i] = (255u - (s[i] >> 24)) * 0x01010101u;
    auto* d8 = reinterpret_cast<std::uint8_t*>(d);
    const auto* s8 = reinterpret_cast<const std::uint8_t*>(s);
    const auto* k8 = reinterpret_cast<const std::uint8_t*>(keep);
    for (int j = 0; j < 4 * n; ++j)
        d8[j] = static_cast<std::uint8_t>(s8[j] + mulDiv255(d8[j], k8[j]));
}

// Every byte of n pixels times the factor of its channel, from a 4-byte pattern.
void scaleChunk(std::uint32_t* __restrict out, const std::uint32_t* __restrict s, int n,
                std::uint32_t pattern) {
    alignas(16) std::uint32_t k[kChunk];
    // Repeating the pattern per pixel makes the multiply a plain byte-by-byte loop over two
    // arrays.
    for (int i = 0; i < n; ++i) k[i] = pattern;
    auto* o8 = reinterpret_cast<std::uint8_t*>(out);
    const auto* s8 = reinterpret_cast<const std::uint8_t*>(s);
    const auto* k8 = reinterpret_cast<const std::uint8_t*>(k);
    for (int j = 0; j < 4 * n; ++j) o8[j] = mulDiv255(s8[j], k8[j]);
}

void addChunk(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int n) {
    auto* d8 = reinterpret_cast<std::uint8_t*>(d);
    const auto* s8 = reinterpret_cast<const std::uint8_t*>(s);
    for (int j = 0; j < 4 * n; ++j) {
        // The sum can reach 510, so it is formed in a wider type and held at 255 instead of
        // wrapping to a dark value.
        const unsigned v = d8[j] + s8[j];
        d8[j] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
}

// A premultiplied colour (`s8`: kChunk copies) over n pixels, keeping `keep` / 255 of them.
void fillChunk(std::uint32_t* __restrict d, const std::uint8_t* __restrict s8, int n,
               std::uint8_t keep) {
    auto* d8 = reinterpret_cast<std::uint8_t*>(d);
    for (int j = 0; j < 4 * n; ++j)
        d8[j] = static_cast<std::uint8_t>(s8[j] + mulDiv255(d8[j], keep));
}

// Two bytes in 16-bit lanes (0x00XX00YY) times k / 255, rounded as mulDiv255 rounds.
inline std::uint32_t mulLanes(std::uint32_t lanes, std::uint32_t k) {
    // Each lane holds at most 65153 after the rounding term is added, so the low lane cannot carry
    // into the high one.
    const std::uint32_t t = lanes * k + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// A premultiplied pixel over another, all four channels in two multiplies: for the short runs
// (the anti-aliased rims of sprites), where a chunked pass costs more than the pixels.
inline std::uint32_t overPixel(std::uint32_t d, std::uint32_t s) {
    const std::uint32_t k = 255u - (s >> 24);
    // Blue and red go through one multiply, green and alpha, shifted down, through the other. The
    // final addition carries between bytes only if a colour byte exceeds its alpha, so s must be
    // premultiplied.
    return s + (mulLanes(d & 0x00FF00FFu, k) | (mulLanes((d >> 8) & 0x00FF00FFu, k) << 8));
}

constexpr int kShortRun = 8;

// One run of a blit: tinted by `pattern` (bytes B, G, R, A factors) unless `white`.
void blendRun(std::uint32_t* d, const std::uint32_t* s, int n, bool white, std::uint32_t pattern,
              bool additive) {
    alignas(16) std::uint32_t tinted[kChunk];
    // Works in pieces of at most kChunk because the scratch arrays here and in the chunk functions
    // hold no more. A run of 600 becomes 256, 256 and 88.
    for (int base = 0; base < n; base += kChunk) {
        const int m = std::min(kChunk, n - base);
        const std::uint32_t* src = s + base;
        if (!white) {
            // The pattern is premultiplied as well, so the scaled colour bytes stay within the
            // scaled alpha, as overChunk needs.
            scaleChunk(tinted, src, m, pattern);
            src = tinted;
        }
        if (additive)
            addChunk(d + base, src, m);
        else
            overChunk(d + base, src, m);
    }
}

// A pixel's premultiplied copy of a straight-alpha one.
inline std::uint32_t premultiply(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    if (a == 255) return p;
    return (a << 24) | (std::uint32_t{mulDiv255((p >> 16) & 0xFFu, a)} << 16) |
           (std::uint32_t{mulDiv255((p >> 8) & 0xFFu, a)} << 8) | mulDiv255(p & 0xFFu, a);
}

}  // namespace

// Rebuilds runs from the alpha bytes; call it again after changing pixels, since softBlit trusts
// the runs to decide what to skip, copy or blend. A row with alphas 0, 128, 255, 255, 0 gives a
// translucent run at 1 of length 1 and an opaque run at 2 of length 2.
void SoftImage::index() {
    runs.clear();
    rowRuns.assign(static_cast<size_t>(h) + 1, 0);
    for (int y = 0; y < h; ++y) {
        rowRuns[static_cast<size_t>(y)] = static_cast<std::uint32_t>(runs.size());
        const std::uint32_t* row = pixels.data() + static_cast<size_t>(y) * w;
        int x = 0;
        while (x < w) {
            const std::uint32_t a = row[x] >> 24;
            if (a == 0) {
                ++x;
                continue;
            }
            const bool opaque = a == 255;
            int e = x + 1;
            // A run ends at a transparent pixel, at a change between opaque and translucent, or at
            // 65535 pixels, the most its 16-bit length holds; the rest then starts another run.
            while (e < w && (row[e] >> 24) != 0 && ((row[e] >> 24) == 255) == opaque &&
                   e - x < 0xFFFF)
                ++e;
            runs.push_back(
                {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(e - x), opaque});
            x = e;
        }
    }
    // The closing offset lets softBlit read rowRuns[row + 1] for the last row too.
    rowRuns[static_cast<size_t>(h)] = static_cast<std::uint32_t>(runs.size());
}

SoftImage SoftImage::fromSurface(SDL_Surface* s) {
    SoftImage img;
    // A null surface gives an image of height 0, which softBlit leaves before touching the empty
    // rowRuns.
    if (!s) return img;
    img.w = s->w;
    img.h = s->h;
    img.pixels.resize(static_cast<size_t>(img.w) * img.h);
    for (int y = 0; y < img.h; ++y) {
        // The surface's pitch is in bytes and may include padding, so rows are found by byte
        // offset; the image's own rows are packed.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
        std::uint32_t* out = img.pixels.data() + static_cast<size_t>(y) * img.w;
        for (int x = 0; x < img.w; ++x) {
            out[x] = premultiply(row[x]);
        }
    }
    img.index();
    return img;
}

SDL_Surface* SoftImage::toSurface() const {
    // An image with no pixels still yields a 1 by 1 surface.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        const std::uint32_t* in = pixels.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = in[x], a = p >> 24;
            // Transparent pixels would divide by zero below, and opaque ones are the same in both
            // forms.
            if (a == 0 || a == 255) {
                row[x] = a ? p : 0;
                continue;
            }
            auto un = [&](int shift) {
                // Divides alpha back out, rounded: 100 at alpha 128 becomes (25500 + 64) / 128 =
                // 199. The limit of 255 stops a colour byte larger than its alpha from spilling
                // into the next channel.
                return std::min<std::uint32_t>(255, (((p >> shift) & 0xFFu) * 255 + a / 2) / a)
                       << shift;
            };
            row[x] = (a << 24) | un(16) | un(8) | un(0);
        }
    }
    return s;
}

void softBlit(const SoftTarget& t, const SoftImage& img, int x, int y, SoftTint tint,
              bool additive) {
    if (!t || tint.a == 0) return;
    const int y0 = std::max(y, t.clipY0), y1 = std::min(y + img.h, t.clipY1);
    // With x = -10, a clip of [0, 540) and an image 64 wide, these are 10 and 550, so columns 10
    // to 63 are drawn.
    const int cx0 = t.clipX0 - x, cx1 = t.clipX1 - x;  // the clip in image columns
    if (y0 >= y1 || cx0 >= img.w || cx1 <= 0) return;
    const bool white = tint.white();
    // Premultiplied tint: colour times alpha for B, G, R, the alpha itself for A.
    const std::uint32_t pattern =
        (std::uint32_t{tint.a} << 24) | (std::uint32_t{mul255(tint.r, tint.a)} << 16) |
        (std::uint32_t{mul255(tint.g, tint.a)} << 8) | mul255(tint.b, tint.a);
    // For example, a tint of r 255, g 128, b 0, a 128 gives the pattern 0x80804000. Any tint or
    // additive draw rules out the plain copy, even for opaque runs.
    const bool plain = white && !additive;  // opaque runs copied, the rest blended over
    const bool whole = cx0 <= 0 && cx1 >= img.w;
    for (int row = y0; row < y1; ++row) {
        const int iy = row - y;
        const std::uint32_t* src = img.pixels.data() + static_cast<size_t>(iy) * img.w;
        // Offset by x, so that dst and src are both indexed by image column.
        std::uint32_t* dst = t.pixels + static_cast<size_t>(row) * t.pitch + x;
        const SoftImage::Run* run = img.runs.data() + img.rowRuns[static_cast<size_t>(iy)];
        const SoftImage::Run* end = img.runs.data() + img.rowRuns[static_cast<size_t>(iy) + 1];
        for (; run != end; ++run) {
            int a = run->x, b = run->x + run->length;
            // Runs need trimming only when the clip cuts the image's columns; a run wholly outside
            // comes out empty and is skipped.
            if (!whole) {
                a = std::max(a, cx0);
                b = std::min(b, cx1);
                if (a >= b) continue;
            }
            const int n = b - a;
            if (!plain) {
                blendRun(dst + a, src + a, n, white, pattern, additive);
            } else if (run->opaque) {
                std::memcpy(dst + a, src + a, static_cast<size_t>(n) * 4);
            } else if (n <= kShortRun) {
                for (int i = a; i < b; ++i) dst[i] = overPixel(dst[i], src[i]);
            } else {
                blendRun(dst + a, src + a, n, true, pattern, false);
            }
        }
    }
}

// Rectangles are blended one after another, so where two translucent ones overlap the colour lands
// twice.
void softFill(const SoftTarget& t, const SDL_Rect* rects, int count, SoftTint c) {
    if (!t || c.a == 0 || count <= 0) return;
    const std::uint32_t s = (std::uint32_t{c.a} << 24) | (std::uint32_t{mul255(c.r, c.a)} << 16) |
                            (std::uint32_t{mul255(c.g, c.a)} << 8) | mul255(c.b, c.a);
    const std::uint8_t keep = static_cast<std::uint8_t>(255 - c.a);
    alignas(16) std::uint32_t colour[kChunk];
    int widest = 0;  // copies of the colour made so far
    const auto* s8 = reinterpret_cast<const std::uint8_t*>(colour);
    for (int k = 0; k < count; ++k) {
        const SDL_Rect& r = rects[k];
        const int x0 = std::max(r.x, t.clipX0), x1 = std::min(r.x + r.w, t.clipX1);
        const int y0 = std::max(r.y, t.clipY0), y1 = std::min(r.y + r.h, t.clipY1);
        if (x0 >= x1 || y0 >= y1) continue;
        // Copies are made only as far as the widest rectangle so far needs, and are reused by
        // later ones. Widths of 10, 300 and 40 add 10 copies, then 246, then none. An opaque
        // colour uses std::fill and needs no copies.
        if (c.a < 255 && x1 - x0 > widest) {
            const int n = std::min(kChunk, x1 - x0);
            for (int i = widest; i < n; ++i) colour[i] = s;
            widest = n;
        }
        for (int row = y0; row < y1; ++row) {
            std::uint32_t* d = t.pixels + static_cast<size_t>(row) * t.pitch;
            if (c.a == 255) {
                std::fill(d + x0, d + x1, s);
                continue;
            }
            for (int base = x0; base < x1; base += kChunk)
                fillChunk(d + base, s8, std::min(kChunk, x1 - base), keep);
        }
    }
}

// The two ends of keep act as signals: 255 means alpha 0, which softSpan and softQuad skip, and 0
// means opaque, which softSpan writes without reading the frame.
SoftPaint softPaint(SoftTint c) {
    return {(std::uint32_t{c.a} << 24) | (std::uint32_t{mul255(c.r, c.a)} << 16) |
                (std::uint32_t{mul255(c.g, c.a)} << 8) | mul255(c.b, c.a),
            static_cast<std::uint8_t>(255 - c.a)};
}

void softSpan(const SoftTarget& t, int row, int x0, int x1, const SoftPaint& p) {
    // A default target has an empty clip, so this test turns away every row before pixels is used.
    if (row < t.clipY0 || row >= t.clipY1) return;
    x0 = std::max(x0, t.clipX0);
    x1 = std::min(x1, t.clipX1);
    if (x0 >= x1 || p.keep == 255) return;
    std::uint32_t* d = t.pixels + static_cast<size_t>(row) * t.pitch;
    if (p.keep == 0) {
        std::fill(d + x0, d + x1, p.premultiplied);
        return;
    }
    const std::uint32_t s = p.premultiplied, k = p.keep;
    // The same arithmetic as overPixel with the factor worked out once, in step with fillChunk's
    // rounding.
    for (int i = x0; i < x1; ++i)
        d[i] =
            s + (mulLanes(d[i] & 0x00FF00FFu, k) | (mulLanes((d[i] >> 8) & 0x00FF00FFu, k) << 8));
}

void softQuad(const SoftTarget& t, const SoftPoint q[4], const SoftPaint& paint) {
    if (!t || paint.keep == 255) return;
    // The clip only limits which rows and columns are visited; crossings come from the quad
    // itself, so a quad drawn in several clipped parts covers the same pixels as one drawn whole.
    quadSpans(q, t.clipY0, t.clipY1, t.clipX0, t.clipX1,
              [&](int row, int x0, int x1) { softSpan(t, row, x0, x1, paint); });
}

void softFill(const SoftTarget& t, int x, int y, int w, int h, SoftTint c) {
    const SDL_Rect r{x, y, w, h};
    softFill(t, &r, 1, c);
}

// Alpha 255 takes softFill's overwriting path, so the old contents do not show through; the top
// byte of rgb is ignored.
void softClear(const SoftTarget& t, int x, int y, int w, int h, std::uint32_t rgb) {
    softFill(t, x, y, w, h,
             {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
              static_cast<std::uint8_t>(rgb), 255});
}

}  // namespace cc
