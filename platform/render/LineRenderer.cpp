/*
 * Draws a polyline as one ribbon, or as one ribbon per dash. draw() brings the points into world
 * space, measures the distance along them, asks visibleSpans() which stretches show, and passes
 * each to the context's drawRibbon. Width and colour follow the fraction of the whole length, so a
 * dash shows only its share of the gradient.
 */
#include "platform/render/LineRenderer.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/DrawContext.h"

namespace cc {

// An index out of range is ignored; the list never grows here.
void LineRenderer::SetPosition(int i, Vec3 p) {
    if (i >= 0 && i < positionCount()) positions[static_cast<size_t>(i)] = p;
}

Vec3 LineRenderer::GetPosition(int i) const {
    return (i >= 0 && i < positionCount()) ? positions[static_cast<size_t>(i)] : Vec3{};
}

std::vector<std::pair<float, float>> LineRenderer::visibleSpans(float length) const {
    std::vector<std::pair<float, float>> spans;
    float period = dashLength + gapLength;
    // Without a gap the line is solid; a near-zero period would leave the loop below hardly
    // advancing.
    if (!dashed || period <= 1e-6f || gapLength <= 0) {
        spans.emplace_back(0.f, length);
        return spans;
    }
    if (dashLength <= 0) return spans;
    // Pattern coordinate u = s / period + offset; a dash covers frac(u) in [0, dash / period).
    float offset = material().GetTextureOffset("_MainTex").x;
    // Wrapped into [0, 1), so dash 0 starts at or before the line's start and no earlier dash can
    // reach it. With dash 2, gap 1, offset 0.5: dash 0 runs -1.5..0.5, clipped to 0..0.5, and dash
    // 1 runs 1.5..3.5.
    offset -= std::floor(offset);
    for (int k = 0;; ++k) {
        float a = (k - offset) * period;
        if (a >= length) break;
        float b = a + dashLength;
        if (b > 0) spans.emplace_back(std::max(a, 0.f), std::min(b, length));
    }
    return spans;
}

void LineRenderer::draw(DrawContext& ctx) const {
    if (positions.size() < 2) return;
    std::vector<Vec2>& world = ctx.points;
    world.clear();
    const Affine2& local = gameObject().worldMatrix();
    for (const Vec3& p : positions) world.push_back(useWorldSpace ? p.xy() : local.point(p.xy()));
    // Repeating the first point gives the closing segment its own length.
    if (loop) world.push_back(world.front());

    std::vector<float>& along = ctx.lengths;
    along.assign(world.size(), 0.f);
    for (size_t i = 1; i < world.size(); ++i)
        along[i] = along[i - 1] + Vec2::distance(world[i - 1], world[i]);
    float length = along.back();
    // pointAt divides by this length.
    if (length <= 1e-6f) return;

    Color tint = material().tint();
    auto pointAt = [&](float s, Vec2 p) {
        float t = s / length;
        return RibbonPoint{ctx.worldToPixel.point(p), 0.5f * widthAt(t) * ctx.pixelsPerUnit,
                           multiply(Color::lerp(startColor, endColor, t), tint)};
    };
    auto at = [&](float s) {  // position at arc length s
        // Stops at the last segment even if s rounds past the end.
        size_t i = 1;
        while (i + 1 < world.size() && along[i] < s) ++i;
        float seg = along[i] - along[i - 1];
        float t = seg > 0 ? (s - along[i - 1]) / seg : 0.f;
        return world[i - 1] + (world[i] - world[i - 1]) * t;
    };

    std::vector<RibbonPoint>& ribbon = ctx.ribbon;
    for (auto [a, b] : visibleSpans(length)) {
        if (b - a <= 1e-6f) continue;
        ribbon.clear();
        ribbon.push_back(pointAt(a, at(a)));
        // Strict bounds, since both ends are added separately.
        for (size_t i = 0; i < world.size(); ++i)
            if (along[i] > a && along[i] < b) ribbon.push_back(pointAt(along[i], world[i]));
        ribbon.push_back(pointAt(b, at(b)));
        ctx.drawRibbon(ribbon);
    }
}

CC_COMPONENT(LineRenderer)

}  // namespace cc
