#pragma once
// Small value types shared by the renderers: ranges, pixel rectangles and the
// default sorting layers.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/FieldCodec.h"
#include "platform/Math.h"

namespace cc {

// A value drawn uniformly between min and max (equal for a constant).
struct FloatRange {
    float min = 0, max = 0;
    constexpr FloatRange() = default;
    constexpr FloatRange(float v) : min(v), max(v) {}  // NOLINT: a constant reads as a number
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
    constexpr bool operator==(const FloatRange&) const = default;
};

// Data: a number (constant) or [min, max].
template <>
struct Codec<FloatRange> {
    static std::string name() { return "range"; }
    static void read(const nlohmann::json& j, FloatRange& v, LoadContext&) {
        if (j.is_number()) {
            v = FloatRange(j.get<float>());
            return;
        }
        if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
            v = FloatRange(j[0].get<float>(), j[1].get<float>());
            return;
        }
        throw DataError("expected a number or a range [min, max]");
    }
    static nlohmann::json write(const FloatRange& v) {
        return nlohmann::json::array({v.min, v.max});
    }
};

// An axis-aligned rectangle; in the screen helpers its y axis points down (SDL pixels).
struct PixelRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool intersects(const PixelRect& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    void include(Vec2 p) {
        x0 = p.x < x0 ? p.x : x0;
        y0 = p.y < y0 ? p.y : y0;
        x1 = p.x > x1 ? p.x : x1;
        y1 = p.y > y1 ? p.y : y1;
    }
    static PixelRect around(Vec2 p) { return {p.x, p.y, p.x, p.y}; }
};

// The sorting layers, back to front, unless the game configures its own.
inline std::vector<std::string> defaultSortingLayers() {
    return {"Skybox", "Background", "Default", "Foreground", "UI"};
}

inline Color multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace cc
