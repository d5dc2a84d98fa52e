/*
 * Provides plain value types and inline helpers for 2D and 3D vectors, colours, scalars and 2D
 * transforms. Angles are passed in degrees and turned to radians just before the trigonometry.
 * Vec2 converts implicitly to Vec3 with z = 0, while going back takes an explicit xy(). Affine2
 * values are built by trs(), chained with operator* and applied through point() or vector().
 */
#pragma once
// Small value types shared by the engine and the game: vectors, colours, angles.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace cc {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrLength() const { return x * x + y * y; }
    // Vectors of length 1e-6 or less give zero instead of being divided by almost nothing; (3, 4)
    // gives (0.6, 0.8). Callers that need a unit vector must handle the zero case.
    Vec2 normalized() const {
        float l = length();
        return l > 1e-6f ? Vec2{x / l, y / l} : Vec2{};
    }
    static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
};
constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit like the engine's vectors
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-6f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
    static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
};
constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    // t is not clamped: values outside 0 to 1 run past p or q, in alpha too.
    static constexpr Color lerp(Color p, Color q, float t) {
        return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
                p.a + (q.a - p.a) * t};
    }
};

inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// NaN fails both comparisons and comes back unchanged.
inline float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
// The bits of a float (for telling exactly equal values apart, -0 and +0 included).
inline std::uint32_t floatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// std::fmod(x, y), the same to the bit (the remainder is exact), without the library call while
// |x| < 4|y|: there taking |y| or 2|y| off is exact.
inline float fmodExact(float x, float y) {
    const float ay = std::fabs(y);
    float r = std::fabs(x);
    // Written as negations so that NaN operands, too, go to std::fmod, along with a zero or
    // infinite y.
    if (!(r < ay * 4.f) || !(ay > 0) || !std::isfinite(ay)) return std::fmod(x, y);
    // For x = -7 and y = 2, r is 7, below 8; taking 4 off leaves 3, taking 2 off leaves 1, and the
    // sign of x makes it -1. The larger step must come first, since each runs at most once.
    if (r >= 2 * ay) r -= 2 * ay;
    if (r >= ay) r -= ay;
    return std::copysign(r, x);
}
inline float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
// Turns counterclockwise where y points up: (1, 0) by 90 degrees becomes (0, 1), up to rounding.
inline Vec2 rotateDeg(Vec2 v, float deg) {
    float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A 2D affine transform: | a c tx |
//                        | b d ty |
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // Scales first, then rotates, then moves: with s = (2, 2), deg = 90 and t = (5, 0), the point
    // (1, 0) goes to (2, 0), then (0, 2), and ends at (5, 2).
    static Affine2 trs(Vec2 t, float deg, Vec2 s) {
        return trsCosSin(t, std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad), s);
    }
    // The same from the cosine and sine of the angle (for callers that keep them).
    static Affine2 trsCosSin(Vec2 t, float cs, float sn, Vec2 s) {
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    // The right operand acts first: (A * B).point(p) equals A.point(B.point(p)), up to rounding.
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 point(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves the translation out, for directions and offsets rather than positions.
    Vec2 vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float det() const { return a * d - b * c; }
    Affine2 inverse() const {
        float k = det();
        // A transform that flattens the plane has no inverse; the identity is returned, with
        // nothing to tell the caller.
        if (std::fabs(k) < 1e-12f) return {};
        float ia = d / k, ib = -b / k, ic = -c / k, id = a / k;
        // Scale 2 with tx = 10 has k = 4 and ia = 2 / 4 = 0.5, so the new tx is -(0.5 * 10) = -5,
        // and x = 10 goes back to 0.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

}  // namespace cc
