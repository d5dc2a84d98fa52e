/*
 * Records where an object has been and draws the recorded points as a ribbon. LateUpdate ages,
 * drops and adds points; draw gives each one a width and colour by its age. New points go on the
 * back of the list, so the oldest stays at the front.
 */
#include "platform/render/TrailRenderer.h"

#include <algorithm>

#include "platform/World.h"
#include "platform/render/DrawContext.h"

namespace cc {

void TrailRenderer::Shift(Vec3 delta) {
    for (auto& p : points_) p.pos += delta;
}

Vec3 TrailRenderer::GetPosition(int i) const {
    return (i >= 0 && i < positionCount()) ? points_[static_cast<size_t>(i)].pos : Vec3{};
}

void TrailRenderer::OnEnable() {
    // A pooled object switched on elsewhere must not draw a streak from its old place.
    points_.clear();
}

void TrailRenderer::LateUpdate() {
    float dt = world().time().deltaTime;
    for (auto& p : points_) p.age += dt;
    std::erase_if(points_, [&](const Point& p) { return p.age >= time; });
    // Ageing and removal run before this check, so a trail that stops emitting still runs out.
    if (!emitting) return;
    Vec3 here = gameObject().position();
    if (points_.empty() || Vec2::distance(points_.back().pos.xy(), here.xy()) >= minVertexDistance)
        points_.push_back({here, 0.f});
}

void TrailRenderer::draw(DrawContext& ctx) const {
    // The time check also keeps the division by `time` below from dividing by zero.
    if (points_.empty() || time <= 0) return;
    Color tint = material().tint();
    auto point = [&](Vec2 p, float age) {
        // With time 0.5, an age of 0.25 gives t 0.5; the default widths then give 0.15.
        float t = clamp01(age / time);
        return RibbonPoint{ctx.worldToPixel.point(p), 0.5f * widthAt(t) * ctx.pixelsPerUnit,
                           multiply(Color::lerp(startColor, endColor, t), tint)};
    };
    // Newest first, so a trail seen from the head reads like the line it follows.
    std::vector<RibbonPoint>& ribbon = ctx.ribbon;
    ribbon.clear();
    // Joins the ribbon to the object, which may have moved less than minVertexDistance since the
    // last point.
    if (emitting) ribbon.push_back(point(gameObject().position().xy(), 0));
    for (auto it = points_.rbegin(); it != points_.rend(); ++it)
        ribbon.push_back(point(it->pos.xy(), it->age));
    ctx.drawRibbon(ribbon);
}

void TrailRenderer::HashState(StateHasher& h) const {
    Renderer::HashState(h);
    h.value(points_.size());
    for (auto& p : points_) {
        h.value(p.pos);
        h.value(p.age);
    }
}

CC_COMPONENT(TrailRenderer)

}  // namespace cc
