/*
 * Turns a 32-bit sprite raster into the pixels it covers on screen. For a posed sprite,
 * resampledSize fixes the bounding box, then resampleInto maps each destination pixel centre back
 * into the source and blends the four texels around it; the surface and SoftImage variants share
 * that loop and differ in the alpha form they store. resizeArea is a separate path that averages
 * the covered source area, across and then down. Both filters work on premultiplied floats, which
 * keeps the colour of transparent texels out of the edges.
 */
#include "platform/render/Resample.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace cc {

namespace {

// The double modulo brings negative angles into range: -90 becomes 270. Quarter turns need exact
// zeros, because resampledSize compares s and c with 0 to decide on the margin, and sin or cos of
// a rounded radian value would miss it by a hair.
void sincosDeg(int deg, float& s, float& c) {
    switch (((deg % 360) + 360) % 360) {  // exact quarter turns
        case 0:
            s = 0, c = 1;
            return;
        case 90:
            s = 1, c = 0;
            return;
        case 180:
            s = 0, c = -1;
            return;
        case 270:
            s = -1, c = 0;
            return;
        default:
            s = std::sin(deg * kDeg2Rad), c = std::cos(deg * kDeg2Rad);
    }
}

}  // namespace

// The size is the bounding box of the turned rectangle. A 100 x 50 pose at 90 degrees gives 50 x
// 100; at 30 degrees the sums are 111.6 and 93.3, so 112 x 94 plus the margin makes 114 x 96.
void resampledSize(const SpritePose& p, int& w, int& h) {
    float s, c;
    sincosDeg(p.angle, s, c);
    bool square = s == 0 || c == 0;
    float fw = std::fabs(p.width * c) + std::fabs(p.height * s);
    float fh = std::fabs(p.width * s) + std::fabs(p.height * c);
    // A pixel of margin around turned sprites keeps their soft edge.
    int margin = square ? 0 : 2;
    // Taking 1e-3 off before ceil stops float noise, such as 64.00001, from adding an empty column
    // or row.
    w = static_cast<int>(std::ceil(fw - 1e-3f)) + margin;
    h = static_cast<int>(std::ceil(fh - 1e-3f)) + margin;
}

namespace {

// Fills `w` x `h` pixels (rows `pitch` bytes apart) with `src` resampled into `p`: premultiplied
// or straight alpha.
void resampleInto(SDL_Surface* src, const SpritePose& p, int w, int h, std::uint8_t* dp, int pitch,
                  bool premultiplied) {
    const int sw = src->w, sh = src->h;
    const auto* sp = static_cast<const std::uint8_t*>(src->pixels);
    const int spitch = src->pitch;
    const SDL_PixelFormat* f = src->format;

    // Straight-alpha texel as premultiplied floats; transparent outside the raster.
    auto texel = [&](int x, int y, float out[4]) {
        if (x < 0 || y < 0 || x >= sw || y >= sh) {
            out[0] = out[1] = out[2] = out[3] = 0;
            return;
        }
        // Reads whole 32-bit pixels, so src must have 4 bytes per pixel. Channel order comes from
        // its format; without an alpha mask a is 0 and the result is clear.
        std::uint32_t v = reinterpret_cast<const std::uint32_t*>(sp + y * spitch)[x];
        float a = static_cast<float>((v & f->Amask) >> f->Ashift);
        float k = a / 255.f;
        out[0] = static_cast<float>((v & f->Rmask) >> f->Rshift) * k;
        out[1] = static_cast<float>((v & f->Gmask) >> f->Gshift) * k;
        out[2] = static_cast<float>((v & f->Bmask) >> f->Bshift) * k;
        out[3] = a;
    };

    float s, c;
    sincosDeg(p.angle, s, c);
    // Destination pixel d (from the centre) -> unit texture coordinates:
    // u along the turned x axis, v along the turned down axis.
    const float ux = c / p.width, uy = s / p.width;
    // This is the inverse turn. At 90 degrees a 100 x 50 pose has uy = 0.01 and vx = -0.02 with ux
    // and vy 0: going down the destination goes right in the source, a clockwise turn. Both
    // callers check that width and height are positive before these divisions.
    const float vx = -s / p.height, vy = c / p.height;
    const float cx = w * 0.5f, cy = h * 0.5f;
    float t00[4], t10[4], t01[4], t11[4];
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(dp + y * pitch);
        float dy = y + 0.5f - cy;
        for (int x = 0; x < w; ++x) {
            float dx = x + 0.5f - cx;
            float u = dx * ux + dy * uy + 0.5f;
            float v = dx * vx + dy * vy + 0.5f;
            // Mirroring in texture coordinates, after the inverse turn, means the sprite is
            // flipped first and turned second.
            if (p.flipX) u = 1 - u;
            if (p.flipY) v = 1 - v;
            // The -0.5 moves from texel edges to texel centres: u = 0.5 over 4 texels gives 1.5,
            // halfway between texels 1 and 2.
            float fx = u * sw - 0.5f, fy = v * sh - 0.5f;
            // From here outwards the four neighbours add nothing, so the blend would be zero
            // anyway.
            if (fx <= -1 || fy <= -1 || fx >= sw || fy >= sh) {
                row[x] = 0;
                continue;
            }
            // floor, not a plain cast: fx = -0.3 must give x0 = -1 and ax = 0.7, where truncation
            // would give 0 and a negative weight.
            int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
            float ax = fx - x0, ay = fy - y0;
            texel(x0, y0, t00);
            texel(x0 + 1, y0, t10);
            texel(x0, y0 + 1, t01);
            texel(x0 + 1, y0 + 1, t11);
            float acc[4];
            for (int i = 0; i < 4; ++i) {
                float top = t00[i] + (t10[i] - t00[i]) * ax;
                float bottom = t01[i] + (t11[i] - t01[i]) * ax;
                acc[i] = top + (bottom - top) * ay;
            }
            // Such an alpha would round to 0, and leaving here also keeps the divisor below away
            // from zero.
            if (acc[3] < 0.5f) {
                row[x] = 0;
                continue;
            }
            auto a8 = static_cast<std::uint32_t>(std::clamp(std::lround(acc[3]), 0l, 255l));
            // Straight output divides alpha back out: 100.4 at alpha 128 returns to 200.
            // Premultiplied output keeps the value and caps it at a8, since no channel may exceed
            // alpha in that form.
            const float k = premultiplied ? 1.f : 255.f / acc[3];
            const long top = premultiplied ? static_cast<long>(a8) : 255l;
            auto ch = [&](float v2) {
                return static_cast<std::uint32_t>(std::clamp(std::lround(v2 * k), 0l, top));
            };
            row[x] = (a8 << 24) | (ch(acc[0]) << 16) | (ch(acc[1]) << 8) | ch(acc[2]);
        }
    }
}

}  // namespace

// The caller owns the returned surface. A pose without a positive width and height still yields a
// surface of at least 1 x 1, left clear.
SDL_Surface* resampleSprite(SDL_Surface* src, const SpritePose& p) {
    int w, h;
    resampledSize(p, w, h);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (!dst || p.width <= 0 || p.height <= 0) return dst;
    resampleInto(src, p, w, h, static_cast<std::uint8_t*>(dst->pixels), dst->pitch, false);
    return dst;
}

// The buffer starts zeroed, so an empty pose stays clear, and its rows are packed at w * 4 bytes.
// index() is called last, once the pixels have their final values.
SoftImage resampleSpriteSoft(SDL_Surface* src, const SpritePose& p) {
    SoftImage img;
    resampledSize(p, img.w, img.h);
    img.w = std::max(img.w, 1);
    img.h = std::max(img.h, 1);
    img.pixels.assign(static_cast<size_t>(img.w) * img.h, 0);
    if (p.width > 0 && p.height > 0)
        resampleInto(src, p, img.w, img.h, reinterpret_cast<std::uint8_t*>(img.pixels.data()),
                     img.w * 4, true);
    img.index();
    return img;
}

}  // namespace cc

namespace cc {

// Three passes: premultiply the source, squeeze its width into `across`, then squeeze the height
// and return to straight alpha. An empty source or target size gives a clear surface of at least 1
// x 1.
SDL_Surface* resizeArea(SDL_Surface* src, int w, int h) {
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (!dst || w <= 0 || h <= 0 || src->w <= 0 || src->h <= 0) return dst;
    const int sw = src->w, sh = src->h;
    const SDL_PixelFormat* f = src->format;
    // Premultiplied floats of the source.
    std::vector<float> pre(static_cast<size_t>(sw) * sh * 4);
    for (int y = 0; y < sh; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(src->pixels) + y * src->pitch);
        float* out = pre.data() + static_cast<size_t>(y) * sw * 4;
        for (int x = 0; x < sw; ++x) {
            const std::uint32_t v = row[x];
            const float a = static_cast<float>((v & f->Amask) >> f->Ashift);
            const float k = a / 255.f;
            out[4 * x + 0] = static_cast<float>((v & f->Rmask) >> f->Rshift) * k;
            out[4 * x + 1] = static_cast<float>((v & f->Gmask) >> f->Gshift) * k;
            out[4 * x + 2] = static_cast<float>((v & f->Bmask) >> f->Bshift) * k;
            out[4 * x + 3] = a;
        }
    }
    // Each destination pixel averages the source area it covers (a box filter with partial
    // pixels at its edges), one axis at a time.
    struct Tap {
        // weights[k] belongs to source index first + k.
        int first;
        std::vector<float> weights;
    };
    // Shrinking 5 to 2 has a step of 2.5: pixel 0 covers texels 0, 1, 2 with weights 0.4, 0.4, 0.2
    // and pixel 1 covers 2, 3, 4 with 0.2, 0.4, 0.4. Each set sums to 1, so brightness is kept.
    auto taps = [](int from, int to) {
        std::vector<Tap> out(static_cast<size_t>(to));
        const double step = static_cast<double>(from) / to;
        for (int i = 0; i < to; ++i) {
            const double a = i * step, b = (i + 1) * step;
            Tap& t = out[static_cast<size_t>(i)];
            t.first = static_cast<int>(std::floor(a));
            // ceil(b) - 1 leaves out a texel that only starts at b: b = 2 ends at texel 1. The min
            // holds the index inside the source when rounding lifts the last b above `from`.
            const int last = std::min(from - 1, static_cast<int>(std::ceil(b)) - 1);
            for (int s = t.first; s <= last; ++s) {
                const double cover = std::min<double>(b, s + 1) - std::max<double>(a, s);
                t.weights.push_back(static_cast<float>(cover / step));
            }
        }
        return out;
    };
    const std::vector<Tap> tx = taps(sw, w), ty = taps(sh, h);
    // Already w wide but still sh high; the next pass reads it by column.
    std::vector<float> across(static_cast<size_t>(w) * sh * 4, 0.f);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < w; ++x) {
            const Tap& t = tx[static_cast<size_t>(x)];
            float* o = across.data() + (static_cast<size_t>(y) * w + x) * 4;
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = pre.data() + (static_cast<size_t>(y) * sw + t.first + k) * 4;
                for (int c = 0; c < 4; ++c) o[c] += p[c] * t.weights[k];
            }
        }
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(dst->pixels) +
                                                     y * dst->pitch);
        const Tap& t = ty[static_cast<size_t>(y)];
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* p = across.data() + ((t.first + k) * w + x) * 4;
                for (int c = 0; c < 4; ++c) acc[c] += p[c] * t.weights[k];
            }
            // The same cutoff as in resampleInto, needed before dividing by alpha.
            if (acc[3] < 0.5f) {
                row[x] = 0;
                continue;
            }
            const float k = 255.f / acc[3];
            auto ch = [&](float v) {
                return static_cast<std::uint32_t>(std::clamp(std::lround(v * k), 0l, 255l));
            };
            const auto a8 = static_cast<std::uint32_t>(std::clamp(std::lround(acc[3]), 0l, 255l));
            row[x] = (a8 << 24) | (ch(acc[0]) << 16) | (ch(acc[1]) << 8) | ch(acc[2]);
        }
    }
    return dst;
}

}  // namespace cc
