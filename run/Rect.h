/*
 * Stores a rectangle as two opposite corners and derives centre, size and edges from them on
 * request. Nothing reorders the corners, so min must not exceed max on either axis, or contains()
 * rejects every point.
 */
#pragma once
// An axis-aligned rectangle in world units (the camera's visible area and the like).
#include "platform/Math.h"

namespace cc {

struct Rect {
    Vec2 min;
    Vec2 max;

    static Rect FromCenterSize(Vec2 center, Vec2 size) {
        return {center - size * 0.5f, center + size * 0.5f};
    }

    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    float left() const { return min.x; }
    float right() const { return max.x; }
    float bottom() const { return min.y; }
    float top() const { return max.y; }
    // Borders count as inside, so a point on an edge shared by two rectangles lies in both.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace cc
