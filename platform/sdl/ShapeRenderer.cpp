/*
 * Walks the object tree from the world's roots and turns colliders into SDL triangles and lines.
 * draw stores the renderer, letterbox, view and game size in members that the helpers below it
 * read, so they work only after draw has set them. Collider shapes are built in world units, and
 * toPixels converts them at the last moment. The vertex and line buffers are members that are
 * cleared and refilled for each shape.
 */
#include "platform/sdl/ShapeRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/Collider2D.h"
#include "platform/PolygonCollider2D.h"
#include "platform/World.h"

namespace cc {

namespace {

// Clamping first keeps each channel within 0 to 255, so the cast to Uint8 cannot wrap; 0.5 becomes
// 127.5 and rounds to 128.
SDL_Color toSdl(Color c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

constexpr int kCircleSegments = 32;

}  // namespace

Color ShapeRenderer::tagColor(const std::string& tag) {
    struct Entry {
        const char* tag;
        Color color;
    };
    static constexpr Entry kKnown[] = {
        {"Player", {1.00f, 0.85f, 0.20f, 1}},      {"Ball", {1.00f, 0.85f, 0.20f, 1}},
        {"Wall", {0.55f, 0.60f, 0.70f, 1}},        {"Box", {0.35f, 0.70f, 0.95f, 1}},
        {"Hazard", {0.95f, 0.25f, 0.25f, 1}},      {"HazardFire", {1.00f, 0.50f, 0.10f, 1}},
        {"HazardSharp", {0.90f, 0.20f, 0.45f, 1}}, {"Bumper", {0.30f, 0.90f, 0.50f, 1}},
        {"Coin", {1.00f, 0.95f, 0.40f, 1}},        {"Finish", {1.00f, 1.00f, 1.00f, 1}},
        {"Untagged", {0.75f, 0.75f, 0.75f, 1}},
    };
    // The match is exact and case-sensitive; a tag that differs in one letter falls through to the
    // hashed colour.
    for (const Entry& e : kKnown)
        if (tag == e.tag) return e.color;
    // Any other tag: a stable hue from its name.
    unsigned h = 2166136261u;
    // Unsigned arithmetic wraps by definition, and the result depends only on the bytes of the
    // tag, so a tag keeps its colour from run to run.
    for (unsigned char ch : tag) h = (h ^ ch) * 16777619u;
    // The hue runs from 0 to just under 6, which keeps sector within the six rows of rgb. For a
    // remainder of 90, hue is 1.5, x is 0.5 and sector is 1, giving red 0.625, green 0.95 and blue
    // 0.3.
    float hue = static_cast<float>(h % 360u) / 60.0f;
    float x = 1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f);
    int sector = static_cast<int>(hue);
    Color c{0.9f, 0.9f, 0.9f, 1};
    const float lo = 0.3f, span = 0.65f;
    float rgb[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
    c.r = lo + span * rgb[sector][0];
    c.g = lo + span * rgb[sector][1];
    c.b = lo + span * rgb[sector][2];
    return c;
}

SDL_FPoint ShapeRenderer::toPixels(Vec2 w) const {
    // One scale serves both axes, so shapes keep their proportions. With a game 540 wide and a
    // view of 10 units, a unit is 54 game pixels, and a point 2 units right of the centre lands at
    // x = 270 + 108 = 378.
    float pixelsPerUnit = gameW_ / view_.worldWidth;
    Vec2 game{gameW_ * 0.5f + (w.x - view_.center.x) * pixelsPerUnit,
              gameH_ * 0.5f + (w.y - view_.center.y) * pixelsPerUnit};
    Vec2 p = gameToWindow(game, box_, gameH_);
    return {p.x, p.y};
}

void ShapeRenderer::fillPolygon(const std::vector<Vec2>& pts, Color c) {
    if (pts.size() < 3) return;
    SDL_Color col = toSdl(c);
    verts_.clear();
    // Four points give the triangles (0, 1, 2) and (0, 2, 3). A concave outline would be filled
    // outside its edges, which is why polygons are split before they come here.
    for (size_t i = 1; i + 1 < pts.size(); ++i)  // a fan: colliders are convex
        for (Vec2 p : {pts[0], pts[i], pts[i + 1]}) verts_.push_back({toPixels(p), col, {0, 0}});
    SDL_RenderGeometry(r_, nullptr, verts_.data(), static_cast<int>(verts_.size()), nullptr, 0);
}

void ShapeRenderer::outlinePolygon(const std::vector<Vec2>& pts, Color c) {
    if (pts.size() < 2) return;
    SDL_Color col = toSdl(c);
    SDL_SetRenderDrawColor(r_, col.r, col.g, col.b, col.a);
    line_.clear();
    for (Vec2 p : pts) line_.push_back(toPixels(p));
    // SDL draws an open strip of lines, so the first point is repeated to close the shape.
    line_.push_back(line_.front());
    SDL_RenderDrawLinesF(r_, line_.data(), static_cast<int>(line_.size()));
}

void ShapeRenderer::drawCircle(Vec2 center, float radius, float angleDeg, Color c, bool filled) {
    std::vector<Vec2> pts;
    pts.reserve(kCircleSegments);
    for (int i = 0; i < kCircleSegments; ++i) {
        // The first point lies at the object's own angle, so a line from the centre to it turns
        // with the object.
        float a = (angleDeg * kDeg2Rad) + 2 * kPi * static_cast<float>(i) / kCircleSegments;
        pts.push_back({center.x + radius * std::cos(a), center.y + radius * std::sin(a)});
    }
    if (filled) {
        fillPolygon(pts, c);
        // A spoke shows the rotation.
        Color dark{c.r * 0.4f, c.g * 0.4f, c.b * 0.4f, 1};
        outlinePolygon({center, pts[0]}, dark);
    } else {
        outlinePolygon(pts, c);
    }
}

void ShapeRenderer::drawMarker(Vec2 p, Color c) {
    SDL_FPoint q = toPixels(p);
    // The arm length is in window pixels and follows the letterbox scale, but stays at least 2 so
    // the cross remains visible in a small window.
    float s = std::max(2.0f, 4.0f * box_.scale);
    SDL_Color col = toSdl(c);
    SDL_SetRenderDrawColor(r_, col.r, col.g, col.b, col.a);
    SDL_RenderDrawLineF(r_, q.x - s, q.y, q.x + s, q.y);
    SDL_RenderDrawLineF(r_, q.x, q.y - s, q.x, q.y + s);
}

void ShapeRenderer::drawCollider(const GameObject& o, const Collider2D& c) {
    const Affine2& m = o.worldMatrix();
    Color color = tagColor(o.tag());
    bool filled = !c.isTrigger;
    if (auto* circle = dynamic_cast<const CircleCollider2D*>(&c)) {
        Vec3 s = o.lossyScale();
        // The larger absolute scale is used, so the circle stays round when the axes differ:
        // radius 0.5 under scale (2, -3) is drawn as 1.5.
        float radius = circle->radius * std::max(std::fabs(s.x), std::fabs(s.y));
        drawCircle(m.point(c.offset), radius, o.rotation(), color, filled);
    } else if (auto* box = dynamic_cast<const BoxCollider2D*>(&c)) {
        Vec2 h = box->size * 0.5f;
        std::vector<Vec2> pts;
        for (Vec2 corner : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}})
            pts.push_back(m.point(c.offset + corner));
        filled ? fillPolygon(pts, color) : outlinePolygon(pts, color);
    } else if (auto* poly = dynamic_cast<const PolygonCollider2D*>(&c)) {
        std::vector<Vec2> pts;
        for (Vec2 p : poly->points) pts.push_back(m.point(c.offset + p));
        // Points that checkPoints complains about are only outlined, even for a solid, and never
        // reach convexPieces.
        if (!filled || !PolygonCollider2D::checkPoints(pts).empty()) {
            outlinePolygon(pts, color);
            return;
        }
        float area2 = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            area2 += a.x * b.y - b.x * a.y;
        }
        // The sum is twice the signed area, negative for clockwise points. Reversing those hands
        // convexPieces a counterclockwise outline, also when a mirroring scale has flipped the
        // shape.
        if (area2 < 0) std::reverse(pts.begin(), pts.end());
        for (const auto& piece : PolygonCollider2D::convexPieces(pts)) fillPolygon(piece, color);
    } else {
        drawMarker(m.point(c.offset), color);
    }
}

void ShapeRenderer::drawObject(const GameObject& o) {
    // Returning here also skips the children, so an inactive object hides its whole subtree.
    if (!o.activeInHierarchy()) return;
    bool drawn = false;
    for (const Collider2D* c : o.GetComponents<Collider2D>()) {
        // A disabled collider does not count as drawn, so an object with no enabled one still gets
        // its marker.
        if (!c->enabled()) continue;
        drawCollider(o, *c);
        drawn = true;
    }
    if (!drawn) drawMarker(o.position().xy(), tagColor(o.tag()));
    for (const GameObject* ch : o.children()) drawObject(*ch);
}

void ShapeRenderer::draw(SDL_Renderer* r, const World& world, const Letterbox& box,
                         const ShapeView& view) {
    r_ = r;
    box_ = box;
    view_ = view;
    gameW_ = static_cast<float>(world.screenWidth);
    gameH_ = static_cast<float>(world.screenHeight);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    for (const GameObject* root : world.roots()) drawObject(*root);
}

}  // namespace cc
