// The game's own float functions: they stand in for the C library's everywhere (our calls,
// Box2D's), agree with a double-precision reference to the last bit but for rare inputs next to
// a rounding tie, and keep the C library's special values.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Trig.h"

namespace {

using cc::trig::atan2;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Distance in units in the last place (0 for equal floats, NaN equal to NaN).
std::int64_t ulps(float a, float b) {
    // NaN has many bit patterns, so it is settled before the bits are read. NaN against a number
    // gives the largest distance, which fails the bounds used below.
    if (std::isnan(a) && std::isnan(b)) return 0;
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<std::int64_t>::max();
    // Maps the bits to integers in the same order as the floats. Negative floats grow in bits as
    // they fall in value, so they are mirrored: -0.0f has the bits of INT32_MIN and becomes 0,
    // like +0.0f, and the next float below becomes -1. The result is 64 bits wide because the keys
    // of -inf and +inf differ by more than INT32_MAX.
    auto key = [](float f) {
        const std::int32_t i = std::bit_cast<std::int32_t>(f);
        return i < 0 ? std::int64_t{INT32_MIN} - i : std::int64_t{i};
    };
    const std::int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

// A reproducible spread of floats in [lo, hi].
std::vector<float> spread(float lo, float hi, int n) {
    std::vector<float> v;
    // The fixed seed makes calls with the same arguments return the same values, so a failure can
    // be repeated. Unsigned multiplication wraps by definition.
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < n; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits, as many as a double holds exactly, divided by 2^53 give u in [0, 1).
        // With lo = -1000 and hi = 1000, u = 0.75 gives 500. Few values of a wide range land near
        // zero, which is why "sin small" has its own.
        const double u = static_cast<double>(s >> 11) / 9007199254740992.0;
        v.push_back(static_cast<float>(lo + (hi - lo) * u));
    }
    return v;
}

struct Unary {
    const char* name;
    // The captureless lambdas in the table convert to plain function pointers and pick the double
    // overload of each std function. The float overload would be no reference: std::sin(float) is
    // itself checked to equal ours further down.
    float (*ours)(float);
    double (*reference)(double);
    float lo, hi;
};

TEST(GameFloatFunctions, AgreeWithTheDoubleReferenceOverTheirRanges) {
    // The ranges of exp and exp2 stop just short of overflow (e^88 and 2^127 are finite floats)
    // and reach down into subnormal results, where float precision runs out.
    const Unary cases[] = {
        {"sin", cc::trig::sin, [](double x) { return std::sin(x); }, -1000, 1000},
        {"sin small", cc::trig::sin, [](double x) { return std::sin(x); }, -1e-3f, 1e-3f},
        {"sin far", cc::trig::sin, [](double x) { return std::sin(x); }, 1e4f, 8e5f},
        {"cos", cc::trig::cos, [](double x) { return std::cos(x); }, -1000, 1000},
        {"tan", cc::trig::tan, [](double x) { return std::tan(x); }, -10, 10},
        {"atan", cc::trig::atan, [](double x) { return std::atan(x); }, -50, 50},
        {"asin", cc::trig::asin, [](double x) { return std::asin(x); }, -1, 1},
        {"acos", cc::trig::acos, [](double x) { return std::acos(x); }, -1, 1},
        {"exp", cc::trig::exp, [](double x) { return std::exp(x); }, -100, 88},
        {"exp2", cc::trig::exp2, [](double x) { return std::exp2(x); }, -140, 127},
        {"log", cc::trig::log, [](double x) { return std::log(x); }, 1e-30f, 1e30f},
        {"log near 1", cc::trig::log, [](double x) { return std::log(x); }, 0.9f, 1.1f},
        {"log2", cc::trig::log2, [](double x) { return std::log2(x); }, 1e-3f, 1e6f},
        {"log10", cc::trig::log10, [](double x) { return std::log10(x); }, 1e-3f, 1e6f},
    };
    for (const Unary& c : cases) {
        int off = 0;
        std::int64_t worst = 0;
        const std::vector<float> xs = spread(c.lo, c.hi, 40000);
        for (float x : xs) {
            const float want = static_cast<float>(c.reference(x));
            const std::int64_t d = ulps(c.ours(x), want);
            if (d) ++off;
            worst = std::max(worst, d);
        }
        // Either bound alone is weak: worst would let each value be off by one, and off would let
        // a single value be wildly wrong.
        EXPECT_LE(worst, 1) << c.name;
        EXPECT_LE(off, 4) << c.name << ": values off by one ulp in " << xs.size();
    }
}

TEST(GameFloatFunctions, TwoArgumentFunctionsAgreeWithTheReference) {
    const std::vector<float> a = spread(-20, 20, 30000), b = spread(-20, 20, 30000);
    int offAtan2 = 0, offHypot = 0, offPow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const float y = a[i], x = b[i];
        const auto d1 = ulps(atan2(y, x), static_cast<float>(std::atan2(double{y}, double{x})));
        const auto d2 =
            ulps(cc::trig::hypot(y, x), static_cast<float>(std::hypot(double{y}, double{x})));
        // A negative base with a fractional power is NaN, so fabs keeps the base in 0 to 10 (y =
        // -8 gives 4); the power runs from -10 to 10.
        const float base = std::fabs(y) * 0.5f, power = x * 0.5f;
        const auto d3 = ulps(cc::trig::pow(base, power),
                             static_cast<float>(std::pow(double{base}, double{power})));
        EXPECT_LE(d1, 1) << "atan2(" << y << ", " << x << ")";
        EXPECT_LE(d2, 1) << "hypot(" << y << ", " << x << ")";
        EXPECT_LE(d3, 1) << "pow(" << base << ", " << power << ")";
        offAtan2 += d1 != 0, offHypot += d2 != 0, offPow += d3 != 0;
    }
    EXPECT_LE(offAtan2, 3);
    EXPECT_LE(offHypot, 3);
    EXPECT_LE(offPow, 3);
}

TEST(GameFloatFunctions, KnownValuesAndTheCLibrarysSpecialCases) {
    struct Case {
        std::string what;
        float got, want;
    };
    // Unlike the range tests, these must match exactly. The pow(x, 2) input is 1 + 2^-12, whose
    // square 1 + 2^-11 + 2^-24 lies halfway between two floats, so the slightest error in pow
    // could round it away from x * x.
    const Case cases[] = {
        {"sin(0.5)", cc::trig::sin(0.5f), 0.47942555f},
        {"cos(1)", cc::trig::cos(1.0f), 0.5403023059f},
        {"sin(-0)", cc::trig::sin(-0.0f), -0.0f},
        {"sin(inf)", cc::trig::sin(kInf), kNan},
        {"cos(nan)", cc::trig::cos(kNan), kNan},
        {"atan2(1, 1)", atan2(1, 1), 0.78539819f},
        {"atan2(+0, -0)", atan2(0.0f, -0.0f), 3.14159274f},
        {"atan2(-0, -0)", atan2(-0.0f, -0.0f), -3.14159274f},
        {"atan2(-0, +0)", atan2(-0.0f, 0.0f), -0.0f},
        {"atan2(1, 0)", atan2(1, 0), 1.57079637f},
        {"atan2(inf, -inf)", atan2(kInf, -kInf), 2.35619450f},
        {"atan2(-1, -inf)", atan2(-1, -kInf), -3.14159274f},
        {"atan2(nan, 1)", atan2(kNan, 1), kNan},
        {"asin(2)", cc::trig::asin(2), kNan},
        {"acos(-1)", cc::trig::acos(-1), 3.14159274f},
        {"pow(nan, 0)", cc::trig::pow(kNan, 0), 1},
        {"pow(1, nan)", cc::trig::pow(1, kNan), 1},
        {"pow(-0, -3)", cc::trig::pow(-0.0f, -3), -kInf},
        {"pow(-0, 3)", cc::trig::pow(-0.0f, 3), -0.0f},
        {"pow(-2, 3)", cc::trig::pow(-2, 3), -8},
        {"pow(-2, 0.5)", cc::trig::pow(-2, 0.5f), kNan},
        {"pow(-1, inf)", cc::trig::pow(-1, kInf), 1},
        {"pow(0.5, -inf)", cc::trig::pow(0.5f, -kInf), kInf},
        {"pow(-inf, -3)", cc::trig::pow(-kInf, -3), -0.0f},
        {"pow(2, 10)", cc::trig::pow(2, 10), 1024},
        {"pow(x, 2) is x*x", cc::trig::pow(1.00024414f, 2), 1.00024414f * 1.00024414f},
        {"exp2(-3)", cc::trig::exp2(-3), 0.125f},
        {"exp(100)", cc::trig::exp(100), kInf},
        {"exp(-inf)", cc::trig::exp(-kInf), 0},
        {"log(0)", cc::trig::log(0), -kInf},
        {"log(-1)", cc::trig::log(-1), kNan},
        {"log2(1024)", cc::trig::log2(1024), 10},
        {"log10(1000)", cc::trig::log10(1000), 3},
        {"hypot(inf, nan)", cc::trig::hypot(kInf, kNan), kInf},
        {"hypot(3, 4)", cc::trig::hypot(3, 4), 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ulps(c.got, c.want), 0) << c.what << " = " << c.got << ", want " << c.want;
        // ulps calls -0.0f and +0.0f equal, so the sign needs its own check; want == 0 holds for
        // both zeros.
        if (c.want == 0 && !std::isnan(c.got)) {
            EXPECT_EQ(std::signbit(c.got), std::signbit(c.want)) << c.what << ": sign of zero";
        }
    }
}

// Through a pointer the compiler cannot see through: what the program really calls.
template <class F>
F opaque(F f) {
    // A volatile read has to happen at run time, so the compiler cannot tell which function the
    // pointer names and cannot inline or fold the call.
    volatile F v = f;
    return v;
}

TEST(GameFloatFunctions, TakeThePlaceOfTheCLibrarysEverywhere) {
    const auto sinf_ = opaque(&::sinf);
    const auto cosf_ = opaque(&::cosf);
    const auto atan2f_ = opaque(&::atan2f);
    const auto powf_ = opaque(&::powf);
    for (float x : spread(-100, 100, 5000)) {
        ASSERT_EQ(ulps(sinf_(x), cc::trig::sin(x)), 0) << x;
        ASSERT_EQ(ulps(cosf_(x), cc::trig::cos(x)), 0) << x;
        ASSERT_EQ(ulps(std::sin(x), cc::trig::sin(x)), 0) << x;
        ASSERT_EQ(ulps(atan2f_(x, 3.0f), atan2(x, 3.0f)), 0) << x;
        ASSERT_EQ(ulps(powf_(std::fabs(x), 0.3f), cc::trig::pow(std::fabs(x), 0.3f)), 0) << x;
    }
    // Box2D's own rotations, made inside the physics library.
    b2World world(b2Vec2(0, -10));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&def);
    for (float angle : spread(-7, 7, 2000)) {
        // SetTransform makes Box2D compute the sine and cosine itself; the world is never stepped,
        // so gravity cannot alter q. The angles pass a full turn both ways (2 pi is about 6.28).
        body->SetTransform(b2Vec2(0, 0), angle);
        const b2Rot& q = body->GetTransform().q;
        float s = 0, c = 0;
        cc::trig::sincos(angle, &s, &c);
        ASSERT_EQ(ulps(q.s, s), 0) << angle;
        ASSERT_EQ(ulps(q.c, c), 0) << angle;
    }
}

}  // namespace
