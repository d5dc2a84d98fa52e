/*
 * Turns an outline of corners into convex pieces that Box2D can take as polygon shapes.
 * makeShapes() checks the raw points, maps them into body space, makes the winding
 * counter-clockwise and passes them to convexPieces(), which keeps a small convex outline whole,
 * cuts a larger one into a fan, or ear clips a concave one and joins the triangles again. The
 * splitting helpers rely on that winding, so it has to be settled first.
 */
#include "platform/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/FieldCodec.h"
#include "platform/GameObject.h"

namespace cc {

namespace {

constexpr size_t kMaxCorners = 8;  // Box2D's polygon limit

float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
// Twice the signed area of o, a, b: positive for a left turn, so (0,0), (1,0), (0,1) gives 1.
float cross(Vec2 o, Vec2 a, Vec2 b) {
    return cross(a - o, b - o);
}

float signedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += cross(p[i], p[(i + 1) % p.size()]);
    return a * 0.5f;
}

// Drops corners that repeat the one before them (the last against the first too).
std::vector<Vec2> distinct(const std::vector<Vec2>& in, float eps) {
    std::vector<Vec2> out;
    for (Vec2 p : in)
        if (out.empty() || (p - out.back()).sqrLength() > eps * eps) out.push_back(p);
    while (out.size() > 1 && (out.front() - out.back()).sqrLength() <= eps * eps) out.pop_back();
    return out;
}

bool segmentsTouch(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
    float d1 = cross(q1, q2, p1), d2 = cross(q1, q2, p2);
    float d3 = cross(p1, p2, q1), d4 = cross(p1, p2, q2);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // A zero cross product puts p on the endless line through a and b; the box test narrows that
    // to the segment.
    auto onSegment = [](Vec2 a, Vec2 b, Vec2 p, float d) {
        return d == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
               std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
    };
    return onSegment(q1, q2, p1, d1) || onSegment(q1, q2, p2, d2) || onSegment(p1, p2, q1, d3) ||
           onSegment(p1, p2, q2, d4);
}

bool isConvex(const std::vector<Vec2>& ccw) {
    size_t n = ccw.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = ccw[i], b = ccw[(i + 1) % n], c = ccw[(i + 2) % n];
        // Scaled by both edge lengths, the tolerance limits the sine of the turn, so the size of
        // the polygon doesn't matter. Straight corners pass.
        float tol = 1e-6f * (b - a).length() * (c - b).length();
        if (cross(a, b, c) < -tol) return false;
    }
    return true;
}

// Counts the border as inside, so a corner lying on an ear's edge blocks that ear.
bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon.
std::vector<std::vector<Vec2>> triangulate(std::vector<Vec2> poly) {
    std::vector<std::vector<Vec2>> tris;
    while (poly.size() > 3) {
        size_t n = poly.size();
        bool clipped = false;
        for (size_t i = 0; i < n && !clipped; ++i) {
            Vec2 a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
            float turn = cross(a, b, c);
            if (turn == 0) {  // a straight corner adds nothing
                poly.erase(poly.begin() + static_cast<long>(i));
                clipped = true;
                // The erase has made n stale, so the scan starts over with the shorter outline.
                break;
            }
            if (turn < 0) continue;
            bool ear = true;
            for (size_t j = 0; j < n && ear; ++j) {
                Vec2 p = poly[j];
                if (p == a || p == b || p == c) continue;
                if (insideTriangle(p, a, b, c)) ear = false;
            }
            if (!ear) continue;
            tris.push_back({a, b, c});
            poly.erase(poly.begin() + static_cast<long>(i));
            clipped = true;
        }
        if (!clipped) break;  // only reachable through rounding on a nearly degenerate outline
    }
    if (poly.size() == 3 && cross(poly[0], poly[1], poly[2]) > 0) tris.push_back(poly);
    return tris;
}

// Joins two convex pieces that share an edge when the result is convex and small enough.
bool tryMerge(const std::vector<Vec2>& p, const std::vector<Vec2>& q, std::vector<Vec2>& out) {
    // The two shared corners are counted once: pieces of 5 and 5 give 8 and may join, 6 and 5 give
    // 9 and may not.
    if (p.size() + q.size() - 2 > kMaxCorners) return false;
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 a = p[i], b = p[(i + 1) % p.size()];
        for (size_t j = 0; j < q.size(); ++j) {
            // Counter-clockwise neighbours run along their shared edge in opposite directions.
            // Exact comparison works because the corners are unaltered copies from one outline.
            if (!(q[j] == b && q[(j + 1) % q.size()] == a)) continue;
            // p from b round to a, then q from a round to b (without repeating the shared corners).
            out.clear();
            for (size_t k = 0; k < p.size(); ++k) out.push_back(p[(i + 1 + k) % p.size()]);
            for (size_t k = 2; k < q.size(); ++k) out.push_back(q[(j + k) % q.size()]);
            return isConvex(out);
        }
    }
    return false;
}

}  // namespace

void PolygonCollider2D::Fields(FieldList<PolygonCollider2D>& f) {
    baseFields(f);
    f.add("points", &PolygonCollider2D::points).within(-limits::kCoordinate, limits::kCoordinate);
}

std::string PolygonCollider2D::checkPoints(const std::vector<Vec2>& pts) {
    std::vector<Vec2> p = distinct(pts, 1e-6f);
    if (p.size() < 3) return "a polygon needs at least 3 distinct points";
    float scale = 0;
    for (Vec2 v : p) scale = std::max({scale, std::fabs(v.x), std::fabs(v.y)});
    // The limit grows with the square of the largest coordinate: at 100 an area up to 0.01 counts
    // as none.
    if (std::fabs(signedArea(p)) <= 1e-6f * scale * scale) return "the points enclose no area";
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            // Edges that share a corner would count as touching; among four edges that leaves the
            // pairs 0,2 and 1,3 to test.
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbouring edges
            if (segmentsTouch(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]))
                return "edges " + std::to_string(i) + " and " + std::to_string(j) + " cross";
        }
    return "";
}

std::vector<std::vector<Vec2>> PolygonCollider2D::convexPieces(const std::vector<Vec2>& ccw) {
    std::vector<Vec2> p = distinct(ccw, 1e-6f);
    if (p.size() < 3) return {};
    if (isConvex(p)) {
        if (p.size() <= kMaxCorners) return {p};
        std::vector<std::vector<Vec2>> fan;
        // The step is one less than the corners taken from i, so pieces share a spoke: 10 corners
        // give 0 with 1 to 7, then 0 with 7 to 9.
        for (size_t i = 1; i + 1 < p.size(); i += kMaxCorners - 2) {
            std::vector<Vec2> piece{p[0]};
            for (size_t k = i; k < std::min(i + kMaxCorners - 1, p.size()); ++k)
                piece.push_back(p[k]);
            fan.push_back(std::move(piece));
        }
        return fan;
    }
    std::vector<std::vector<Vec2>> pieces = triangulate(p);
    std::vector<Vec2> merged;
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < pieces.size() && !again; ++i)
            for (size_t j = i + 1; j < pieces.size() && !again; ++j)
                if (tryMerge(pieces[i], pieces[j], merged)) {
                    // Each merge removes one piece, so the loop ends; the scan restarts because
                    // the erase shifts the later indexes.
                    pieces[i] = merged;
                    pieces.erase(pieces.begin() + static_cast<long>(j));
                    again = true;
                }
    }
    return pieces;
}

void PolygonCollider2D::makeShapes(const Affine2& k, std::vector<BodyShape>& out) const {
    if (points.empty()) return;  // not filled in yet
    if (std::string why = checkPoints(points); !why.empty())
        throw DataError("PolygonCollider2D on '" + gameObject().path() + "': " + why);
    std::vector<Vec2> pts;
    pts.reserve(points.size());
    for (Vec2 p : points) pts.push_back(k.point(p + offset));
    // A mirroring scale flips the winding, so the area is measured after the transform and not on
    // the raw points.
    float area = signedArea(pts);
    if (area == 0) return;  // squashed flat by its scale
    if (area < 0) std::reverse(pts.begin(), pts.end());
    for (auto& piece : convexPieces(pts)) addPolygon(std::move(piece), out);
}

CC_COMPONENT(PolygonCollider2D)

}  // namespace cc
