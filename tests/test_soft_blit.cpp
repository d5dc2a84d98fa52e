// The software blitter against a plain reference, pixel by pixel: premultiplied "over" and
// additive blits, tinted or not, with runs of every length (short ones are blended a pixel at a
// time, long ones in vector loops), clipped at the frame's edges; and the spans and fills of one
// colour that ribbons and rectangles are made of.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/render/SoftBlit.h"
#include "platform/render/SoftQueue.h"

using namespace cc;

namespace {

std::uint32_t byteOf(std::uint32_t p, int i) {
    return (p >> (8 * i)) & 0xFFu;
}

std::uint32_t mulDiv255(std::uint32_t x, std::uint32_t y) {
    return (x * y + 127) / 255;  // rounded to nearest: the blitter's shifts must agree
}

// What one source pixel (premultiplied) makes of one frame pixel.
std::uint32_t reference(std::uint32_t d, std::uint32_t s, SoftTint t, bool additive) {
    const std::uint32_t pattern[4] = {mulDiv255(t.b, t.a), mulDiv255(t.g, t.a), mulDiv255(t.r, t.a),
                                      t.a};
    std::uint32_t src[4], out = 0;
    for (int i = 0; i < 4; ++i) src[i] = mulDiv255(byteOf(s, i), pattern[i]);
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = additive ? std::min<std::uint32_t>(255, byteOf(d, i) + src[i])
                                   : (src[i] + mulDiv255(byteOf(d, i), 255 - src[3])) & 0xFFu;
        out |= v << (8 * i);
    }
    return out;
}

// An image whose rows hold transparent gaps and opaque and translucent runs of many lengths.
SoftImage testImage(std::mt19937& rng, int w, int h) {
    SoftImage img;
    img.w = w;
    img.h = h;
    img.pixels.resize(static_cast<size_t>(w) * h);
    std::uniform_int_distribution<int> len(1, 40), kind(0, 2), byte(0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;) {
            const int n = std::min(len(rng), w - x), k = kind(rng);
            for (int i = 0; i < n; ++i, ++x) {
                const std::uint32_t a = k == 0 ? 0 : k == 1 ? 255 : 1 + byte(rng) % 254;
                std::uint32_t p = a << 24;
                for (int c = 0; c < 3; ++c)
                    p |= mulDiv255(static_cast<std::uint32_t>(byte(rng)), a) << (8 * c);
                img.pixels[static_cast<size_t>(y) * w + x] = p;
            }
        }
    img.index();
    return img;
}

}  // namespace

TEST(SoftBlit, BlitsMatchThePlainFormulaForEveryRunLengthTintAndClip) {
    std::mt19937 rng(7);
    const SoftImage img = testImage(rng, 150, 24);
    const int W = 120, H = 20;
    struct Case {
        SoftTint tint;
        bool additive;
        int x, y;
    } cases[] = {
        {{}, false, 5, 2},                     // plain: opaque runs copied, the rest blended
        {{255, 128, 0, 255}, false, -30, -6},  // tinted, clipped left and top
        {{255, 255, 255, 90}, false, 10, 8},   // faded, clipped right and bottom
        {{}, true, 0, 0},                      // additive
        {{40, 200, 255, 160}, true, -7, 3},    // additive, tinted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tint a=" << int(c.tint.a) << " additive "
                                          << c.additive << " at " << c.x << "," << c.y);
        std::vector<std::uint32_t> frame(static_cast<size_t>(W) * H);
        std::uniform_int_distribution<std::uint32_t> any;
        for (std::uint32_t& p : frame) p = any(rng) | 0xFF000000u;
        std::vector<std::uint32_t> want = frame;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int ix = x - c.x, iy = y - c.y;
                if (ix < 0 || iy < 0 || ix >= img.w || iy >= img.h) continue;
                const std::uint32_t s = img.pixels[static_cast<size_t>(iy) * img.w + ix];
                if (s >> 24 == 0) continue;
                std::uint32_t& d = want[static_cast<size_t>(y) * W + x];
                d = reference(d, s, c.tint, c.additive);
            }
        SoftTarget t{frame.data(), W, W, H, 0, 0, W, H};
        softBlit(t, img, c.x, c.y, c.tint, c.additive);
        int wrong = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            if (frame[i] != want[i] && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << i % W << "," << i / W << ": " << std::hex << frame[i]
                              << " instead of " << want[i];
        EXPECT_EQ(wrong, 0);
    }
}

TEST(SoftBlit, SpansAndFillsMatchThePlainFormulaAtEveryWidthAndClip) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::uint32_t> any;
    const int W = 90, H = 6;
    const SoftTint colours[] = {{255, 255, 255, 255},
                                {30, 200, 90, 1},
                                {250, 20, 120, 128},
                                {0, 0, 0, 254},
                                {255, 255, 255, 0}};
    for (const SoftTint& c : colours) {
        SCOPED_TRACE(::testing::Message() << "alpha " << int(c.a));
        std::vector<std::uint32_t> frame(static_cast<size_t>(W) * H);
        for (std::uint32_t& p : frame) p = any(rng) | 0xFF000000u;
        std::vector<std::uint32_t> want = frame;
        // Spans of every width from 1 to 70 starting at every kind of offset, some running off
        // either edge, on rows in and out of the clip (rows 1 to 4).
        SoftTarget t{frame.data(), W, W, H, 0, 1, W, 5};
        const SoftPaint paint = softPaint(c);
        for (int n = 1; n <= 70; ++n) {
            const int row = n % H, x0 = (n * 7) % 40 - 10, x1 = x0 + n;
            for (int x = std::max(x0, 0); x < std::min(x1, W) && row >= 1 && row < 5; ++x) {
                std::uint32_t& d = want[static_cast<size_t>(row) * W + x];
                d = reference(d, 0xFFFFFFFFu, c, false);
            }
            softSpan(t, row, x0, x1, paint);
        }
        EXPECT_EQ(frame, want);
        // A fill of the same colour over the whole clip agrees with the spans.
        std::vector<std::uint32_t> filled = want, spanned = want;
        SoftTarget f{filled.data(), W, W, H, 0, 1, W, 5}, s{spanned.data(), W, W, H, 0, 1, W, 5};
        softFill(f, -3, 0, W + 6, H, c);
        for (int row = 0; row < H; ++row) softSpan(s, row, -3, W + 3, paint);
        EXPECT_EQ(filled, spanned);
    }
}

TEST(SoftQueue, BandsMadeByAnyNumberOfThreadsEqualDrawingOneByOne) {
    std::mt19937 rng(5);
    const SoftImage img = testImage(rng, 70, 90);
    const int W = 200, H = 300;  // bands of 64 rows: draws cross band edges and the clip's
    std::vector<std::uint32_t> start(static_cast<size_t>(W) * H);
    std::uniform_int_distribution<std::uint32_t> any;
    for (std::uint32_t& p : start) p = any(rng) | 0xFF000000u;
    const SoftTarget clip{nullptr, W, W, H, 3, 5, W - 7, H - 2};
    const SoftTint tints[] = {{}, {255, 128, 0, 200}, {40, 200, 255, 160}};
    const SoftPoint quad[4] = {{-20, 50}, {150, 10}, {190, 250}, {30, 280}};
    // One pass of every kind of draw; `draw` gets each in order.
    auto scene = [&](auto&& blit, auto&& span, auto&& fill, auto&& quadFill, auto&& midway) {
        for (int i = 0; i < 12; ++i)
            blit(img, -30 + 23 * i, -40 + 29 * i, tints[i % 3], i % 4 == 3);
        fill(10, 60, 150, 140, SoftTint{20, 40, 60, 255});  // opaque over what came before
        for (int row = 0; row < H; row += 3)
            span(row, row % 50 - 10, row % 50 + 40, softPaint({200, 10, 10, 100}));
        midway();
        quadFill(quad, softPaint({10, 220, 90, 140}));
        fill(-5, 120, 80, 200, SoftTint{250, 250, 0, 60});
        blit(img, 120, 200, SoftTint{}, false);
    };
    std::vector<std::uint32_t> want = start;
    SoftTarget direct = clip;
    direct.pixels = want.data();
    scene([&](const SoftImage& im, int x, int y, SoftTint t,
              bool add) { softBlit(direct, im, x, y, t, add); },
          [&](int row, int x0, int x1, SoftPaint p) { softSpan(direct, row, x0, x1, p); },
          [&](int x, int y, int w, int h, SoftTint c) { softFill(direct, x, y, w, h, c); },
          [&](const SoftPoint* q, SoftPaint p) { softQuad(direct, q, p); }, [] {});
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        std::vector<std::uint32_t> frame = start;
        SoftTarget t = clip;
        t.pixels = frame.data();
        SoftQueue queue(threads);
        queue.begin(t);
        scene([&](const SoftImage& im, int x, int y, SoftTint c,
                  bool add) { queue.blit(im, x, y, c, add); },
              [&](int row, int x0, int x1, SoftPaint p) { queue.span(row, x0, x1, p); },
              [&](int x, int y, int w, int h, SoftTint c) { queue.fill(x, y, w, h, c); },
              [&](const SoftPoint* q, SoftPaint p) { queue.quad(q, p); },
              [&] { queue.flush(); });  // a flush in the middle keeps the order
        EXPECT_FALSE(queue.empty());
        queue.flush();
        EXPECT_TRUE(queue.empty());
        EXPECT_TRUE(frame == want);
    }
}
