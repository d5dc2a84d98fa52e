#pragma once
// How an animation clip writes a number into a component field of type M: the whole value of a
// number or flag field, or one element (x/y/z, r/g/b/a) of a vector or colour field, exactly as
// reading that number from data would set it. Types without a specialisation cannot be animated.
#include <cmath>

#include "platform/Math.h"

namespace cc {

template <class M>
struct FieldAnimation {
    static constexpr bool animatable = false;
};

template <>
struct FieldAnimation<float> {
    static constexpr bool animatable = true;
    static void set(float& f, int element, float v) {
        if (element < 0) f = v;
    }
};
template <>
struct FieldAnimation<double> {
    static constexpr bool animatable = true;
    static void set(double& f, int element, float v) {
        if (element < 0) f = static_cast<double>(v);
    }
};
template <>
struct FieldAnimation<int> {
    static constexpr bool animatable = true;
    static void set(int& f, int element, float v) {
        if (element < 0) f = static_cast<int>(static_cast<long long>(std::lround(v)));
    }
};
template <>
struct FieldAnimation<bool> {
    static constexpr bool animatable = true;
    static void set(bool& f, int element, float v) {
        if (element < 0) f = v >= 0.5f;
    }
};
template <>
struct FieldAnimation<Vec2> {
    static constexpr bool animatable = true;
    static void set(Vec2& f, int element, float v) {
        if (element == 0) f.x = v;
        if (element == 1) f.y = v;
    }
};
template <>
struct FieldAnimation<Vec3> {
    static constexpr bool animatable = true;
    static void set(Vec3& f, int element, float v) {
        if (element == 0) f.x = v;
        if (element == 1) f.y = v;
        if (element == 2) f.z = v;
    }
};
template <>
struct FieldAnimation<Color> {
    static constexpr bool animatable = true;
    static void set(Color& f, int element, float v) {
        if (element == 0) f.r = v;
        if (element == 1) f.g = v;
        if (element == 2) f.b = v;
        if (element == 3) f.a = v;
    }
};

}  // namespace cc
