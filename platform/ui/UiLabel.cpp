/*
 * Wraps a label's text, fits it to its rectangle and draws it as rendered runs. drawUi converts
 * the font size and rectangle to pixels, has wrapLines split the text at that size, shrinking it
 * if best fit asks, and keeps the result in `layout_` until the text or one of the pixel sizes
 * changes. It then places the lines by alignment and draws shadow, outline and ink. Text is
 * measured in pixels but placed in the label's own units, with kx and ky converting between them.
 */
#include "platform/ui/UiLabel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/render/DrawContext.h"
#include "platform/render/TextCache.h"
#include "platform/ui/UiContext.h"

namespace cc {

namespace {

// Length in bytes of the UTF-8 sequence that starts with `c`.
size_t utf8Length(unsigned char c) {
    // A stray continuation byte, 0x80 to 0xBF, counts as 1, so malformed text still moves forward.
    return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

// Breaks one word that is wider than the line into pieces that fit.
void breakWord(TextCache& fonts, const std::string& word, int px, float maxWidth,
               std::vector<std::string>& out, std::string& rest) {
    std::string piece;
    for (size_t i = 0; i < word.size();) {
        // The minimum stops a sequence that is cut off at the end of the word from reaching past
        // it.
        const size_t n = std::min(utf8Length(static_cast<unsigned char>(word[i])), word.size() - i);
        std::string next = piece + word.substr(i, n);
        // A piece keeps at least one character even if that alone is too wide, so no empty piece
        // is put out. The last piece goes to `rest`, not `out`, so that following words can join
        // it.
        if (!piece.empty() && fonts.measure(next, px) > maxWidth) {
            out.push_back(piece);
            piece = word.substr(i, n);
        } else {
            piece = std::move(next);
        }
        i += n;
    }
    rest = piece;
}

}  // namespace

std::vector<std::string> wrapLines(TextCache& fonts, const std::string& text, int px,
                                   float maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        // A newline at the end of the text leaves an empty last paragraph, which becomes a line of
        // its own.
        const size_t nl = text.find('\n', start);
        const std::string para = text.substr(start, nl == std::string::npos ? nl : nl - start);
        // No width means no wrapping; drawUi passes 0 when `wrap` is off.
        if (maxWidth <= 0) {
            lines.push_back(para);
        } else {
            std::string line;
            size_t i = 0;
            const size_t before = lines.size();
            while (i <= para.size()) {
                size_t sp = para.find(' ', i);
                if (sp == std::string::npos) sp = para.size();
                const std::string word = para.substr(i, sp - i);
                i = sp + 1;
                if (word.empty() && sp < para.size()) continue;  // runs of spaces
                const std::string joined = line.empty() ? word : line + " " + word;
                if (fonts.measure(joined, px) <= maxWidth) {
                    line = joined;
                } else {
                    if (!line.empty()) lines.push_back(line);
                    // With glyphs 10 pixels wide and a width of 30, "aa bbbbb" first puts out
                    // "aa". The second word needs 50, so breakWord puts out "bbb" and leaves "bb"
                    // as the current line.
                    if (fonts.measure(word, px) > maxWidth)
                        breakWord(fonts, word, px, maxWidth, lines, line);
                    else
                        line = word;
                }
                if (sp >= para.size()) break;
            }
            // An empty paragraph adds its blank line here, while one whose text is already out
            // adds nothing.
            if (!line.empty() || lines.size() == before) lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::string UiLabel::shownText() const {
    if (term.empty()) return text;
    // A set term wins over `text`. It is formatted on each call, and drawUi compares the finished
    // string to notice a change.
    return UiContext::of(world()).localization().format(term, args);
}

void UiLabel::drawUi(DrawContext& ctx, const UiNode& node) const {
    const Color tint = drawColor(node);
    if (tint.a <= 0 || !ctx.text) return;
    const std::string shown = shownText();
    if (shown.empty()) return;
    Affine2 m = ctx.screenMatrix * node.toScreen;  // own space -> pixels
    if (!ctx.accelerated) m = SteppedScale(m, node.rect.centre(), gameObject().lossyScale());
    // Pixels per own unit along each axis. Both are divisors further down, so a label scaled to
    // nothing stops here.
    const float kx = m.vector({1, 0}).length(), ky = m.vector({0, 1}).length();
    if (kx <= 0 || ky <= 0) return;
    const UiBox& r = node.rect;
    // Text is rendered at its final pixel size, not stretched: size 24 at ky = 2 asks for 48
    // pixels.
    const int wantPx = std::max(2, static_cast<int>(std::lround(fontSize * ky)));
    const int widthPx = static_cast<int>(std::lround(r.width() * kx));
    const int heightPx = static_cast<int>(std::lround(r.height() * ky));

    Layout& L = layout_;
    if (L.text != shown || L.requestedPx != wantPx || L.widthPx != widthPx ||
        L.heightPx != heightPx) {
        L.text = shown;
        L.requestedPx = wantPx;
        L.widthPx = widthPx;
        L.heightPx = heightPx;
        const int minPx = std::max(2, static_cast<int>(std::lround(minFontSize * ky)));
        int px = wantPx;
        // Best fit wraps again at each size, since smaller text breaks differently. From 48 the
        // sizes run 43, 38, 34; with a minimum of 32 the next is 32, which is accepted even if it
        // does not fit. Integer division lowers the size by at least one pixel a step, so the loop
        // ends.
        while (true) {
            L.lines = wrapLines(*ctx.text, shown, px, wrap ? static_cast<float>(widthPx) : 0.f);
            if (!bestFit || px <= minPx) break;
            int widest = 0;
            for (auto& line : L.lines) widest = std::max(widest, ctx.text->measure(line, px));
            const float tall = ctx.text->lineHeight(px) * lineSpacing * L.lines.size();
            if (widest <= widthPx && tall <= heightPx) break;
            px = std::max(minPx, px * 9 / 10);
        }
        L.px = px;
    }
    const int px = L.px;
    const float lineH = ctx.text->lineHeight(px) * lineSpacing / ky;  // own units
    const float blockH = lineH * static_cast<float>(L.lines.size());
    const int a = static_cast<int>(alignment);
    const int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    // Own y goes up, so this is the upper edge of the block. For a rectangle from 0 to 100 and a
    // block of 60, upper starts at 100, middle at 80 and lower at 60.
    float top = row == 0 ? r.y1 : row == 1 ? r.centre().y + blockH * 0.5f : r.y0 + blockH;
    const int outlinePx = static_cast<int>(std::lround(outlineWidth * ky));
    // True for a label that is neither rotated nor mirrored; m.d is negative there because own y
    // goes up and pixel y goes down.
    const bool axisAligned = std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f && m.a > 0 && m.d < 0;
    const Affine2 flip{1, 0, 0, -1, 0, 0};  // pixels with y up, for snapped drawing
    const LocalRect uv{0, 1, 1, 0};

    // The colour goes into the rendered run (software blits it without a colour
    // pass); only the alpha is applied when drawing.
    auto rgbOf = [](Color c) {
        // Clamped and rounded per channel, then packed with red highest: {1, 0.5, 0} gives 255,
        // 128, 0, or 0xFF8000.
        auto ch = [](float v) { return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255)); };
        return (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
    };
    // Shadow and outline fade with the group and the widget state but not with the label's own
    // colour alpha, which affects the ink alone.
    const float fade = node.alpha * stateTint.a;
    for (const std::string& line : L.lines) {
        const float lineTop = top;
        // Moved on before the empty check, so a blank line keeps its height.
        top -= lineH;
        if (line.empty()) continue;
        // A counter (digits and separators) changes every frame: it is drawn from
        // cached glyphs instead of a new run per value.
        const bool glyphwise = TextCache::isCounter(line);
        // A counter's width is the sum of its glyph widths, the same steps drawLine takes, so
        // centred and right-aligned counters end where they were measured to.
        auto runWidthPx = [&](std::uint32_t rgb) {
            if (!glyphwise) return ctx.text->get(line, px, 0, rgb).w;
            int w = 0;
            for (char ch : line) w += ctx.text->get(std::string(1, ch), px, 0, rgb).w;
            return w;
        };
        const std::uint32_t ink = rgbOf(tint);
        const int wPx = runWidthPx(ink);
        if (wPx <= 0) continue;
        const float w = wPx / kx;
        const float hUnits = static_cast<float>(ctx.text->lineHeight(px)) / ky;
        const float x0 = col == 0 ? r.x0 : col == 1 ? r.centre().x - w * 0.5f : r.x1 - w;
        // Extra line spacing is split evenly above and below the run: a 40-unit line at spacing
        // 1.5 takes 60, and its run starts 10 below lineTop.
        const float y1 = lineTop - (lineH - hUnits) * 0.5f;
        // Draws one run (or one glyph) whose left edge is `dxPx` pixels into the line.
        auto drawPiece = [&](const Texture& tex, float dxPx, Vec2 offsetUnits, float growPx,
                             float alpha) {
            if (alpha <= 0 || !tex.tex) return;
            const Color c{1, 1, 1, alpha};
            if (axisAligned) {
                // Whole pixels keep glyphs crisp.
                Vec2 p = m.point({x0 + offsetUnits.x, y1 + offsetUnits.y});
                // An outlined run starts `growPx` further left and up, so its letters fall under
                // those of the ink.
                const float px0 = std::round(p.x + dxPx - growPx), py0 = std::round(p.y - growPx);
                // `flip` negates y, so the box is given with negated pixel rows, the lower edge
                // first. Its size is the texture's own, which avoids scaling.
                ctx.drawTexture(tex, flip, {px0, -(py0 + tex.h), px0 + tex.w, -py0}, uv, c);
            } else {
                // Other transforms cannot snap to whole pixels, so pixel sizes become own units
                // and the full matrix places them.
                const float gx = growPx / kx, gy = growPx / ky, dx = dxPx / kx;
                const float tw = tex.w / kx, th = tex.h / ky;
                const float left = x0 + dx + offsetUnits.x - gx, topY = y1 + offsetUnits.y + gy;
                ctx.drawTexture(tex, m, {left, topY - th, left + tw, topY}, uv, c);
            }
        };
        // `own` is the colour's own alpha, baked into the run (so a translucent shadow blits
        // on the fast path); `alpha` is applied while drawing (a group's fade).
        auto drawLine = [&](int outline, std::uint32_t rgb, float own, Vec2 offsetUnits,
                            float alpha) {
            if (alpha <= 0 || own <= 0) return;
            const auto baked = static_cast<std::uint8_t>(std::lround(clamp01(own) * 255));
            if (!glyphwise) {
                drawPiece(ctx.text->get(line, px, outline, rgb, baked), 0, offsetUnits,
                          static_cast<float>(outline), alpha);
                return;
            }
            float dx = 0;
            for (char ch : line) {
                const std::string g(1, ch);
                drawPiece(ctx.text->get(g, px, outline, rgb, baked), dx, offsetUnits,
                          static_cast<float>(outline), alpha);
                // The step is the plain glyph's width even for an outline, so shadow, outline and
                // ink stay aligned along the line.
                dx += static_cast<float>(ctx.text->get(g, px, 0, rgb).w);
            }
        };
        // Later layers cover earlier ones, hence shadow, then outline, then ink.
        if (shadowColor.a > 0) drawLine(0, rgbOf(shadowColor), shadowColor.a, shadowOffset, fade);
        if (outlinePx > 0) drawLine(outlinePx, rgbOf(outlineColor), outlineColor.a, {}, fade);
        // The ink's alpha is applied while drawing and not baked, so a label whose alpha is fading
        // keeps asking for the same run.
        drawLine(0, ink, 1, {}, tint.a);
    }
}

CC_COMPONENT(UiLabel)

}  // namespace cc
