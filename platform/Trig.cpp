#include "platform/Trig.h"

// No <cmath> here: this file defines the C library's float names itself. Only exact operations
// of the C library are used (floor, fmod, ldexp, frexp, sqrt: IEEE requires the same bits from
// every library), through the compiler's builtins.

namespace cc::trig {

namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiHalf = 1.57079632679489655800e+00;
constexpr double kTwoPi = 6.28318530717958623200e+00;
constexpr double kInvPiHalf = 6.36619772367581382433e-01;
// pi/2 in three parts of 33 bits and a tail: k * part is exact for |k| < 2^20.
constexpr double kPio2_1 = 1.57079632673412561417e+00;
constexpr double kPio2_2 = 6.07710050630396597660e-11;
constexpr double kPio2_3 = 2.02226624871116645580e-21;
constexpr double kPio2_3t = 8.47842766036889956997e-32;
constexpr double kLn2 = 6.93147180559945286227e-01;
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kLn10 = 2.30258509299404590109e+00;
constexpr double kSqrtHalf = 7.07106781186547524401e-01;
// Beyond this, sin and cos reduce by a whole turn first.
constexpr double kMediumLimit = 823550.0;  // about 2^19 * pi/2

// Taylor coefficients, built once by the compiler from exact IEEE operations.
template <int N>
struct Series {
    double c[N];
};
constexpr auto kSinCos = [] {  // 1/n!
    Series<32> s{};
    s.c[0] = 1;
    for (int i = 1; i < 32; ++i) s.c[i] = s.c[i - 1] / i;
    return s;
}();
constexpr auto kOdd = [] {  // 1/(2n+1)
    Series<16> s{};
    for (int i = 0; i < 16; ++i) s.c[i] = 1.0 / (2 * i + 1);
    return s;
}();

bool isNan(double x) {
    return x != x;
}
bool isFinite(double x) {
    return x - x == 0;
}
double absd(double x) {
    return x < 0 ? -x : x;
}
double floord(double x) {
    return __builtin_floor(x);
}
double sqrtd(double x) {
    return __builtin_sqrt(x);
}
float nanf() {
    return __builtin_nanf("");
}
float inff() {
    return __builtin_inff();
}
bool signBit(float x) {
    return __builtin_signbit(x) != 0;
}

// A double result as a float: out-of-range values become infinities explicitly.
float toFloat(double d) {
    constexpr double kFloatMax = 3.40282346638528859812e+38;
    constexpr double kHalfUlpAboveMax = 3.40282356779733661637e+38;  // rounds up to infinity here
    if (d >= kHalfUlpAboveMax) return inff();
    if (d <= -kHalfUlpAboveMax) return -inff();
    (void)kFloatMax;
    return static_cast<float>(d);
}

// sin and cos of r in [-pi/4, pi/4] (a little more is fine), by their Taylor series.
double sinKernel(double r) {
    const double z = r * r;
    double p = 0;
    for (int i = 23; i >= 3; i -= 2) p = p * z + ((i / 2) % 2 ? -kSinCos.c[i] : kSinCos.c[i]);
    return r + r * z * p;
}
double cosKernel(double r) {
    const double z = r * r;
    double p = 0;
    for (int i = 24; i >= 2; i -= 2) p = p * z + ((i / 2) % 2 ? -kSinCos.c[i] : kSinCos.c[i]);
    return 1 + z * p;
}

// x = r + k * pi/2 with |r| <= pi/4 (or a hair more); returns k mod 4.
int reduce(double x, double& r) {
    if (absd(x) > kMediumLimit) x = __builtin_fmod(x, kTwoPi);
    const double k = floord(x * kInvPiHalf + 0.5);
    r = ((x - k * kPio2_1) - k * kPio2_2) - k * kPio2_3 - k * kPio2_3t;
    const long long ki = static_cast<long long>(k);
    return static_cast<int>(ki & 3);
}

void sinCosDouble(double x, double& s, double& c) {
    double r = 0;
    const int n = reduce(x, r);
    const double sr = sinKernel(r), cr = cosKernel(r);
    switch (n) {
        case 0:
            s = sr, c = cr;
            break;
        case 1:
            s = cr, c = -sr;
            break;
        case 2:
            s = -sr, c = -cr;
            break;
        default:
            s = -cr, c = sr;
            break;
    }
}

// atan of t >= 0 (infinity included).
double atanPositive(double t) {
    bool inverted = false;
    if (t > 1) {
        t = 1 / t;
        inverted = true;
    }
    // Two halvings of the angle: tan(a/2) = t / (1 + sqrt(1 + t^2)), so |u| <= tan(pi/16).
    double u = t;
    for (int i = 0; i < 2; ++i) u = u / (1 + sqrtd(1 + u * u));
    const double z = u * u;
    double p = 0;
    for (int i = 15; i >= 0; --i) p = p * z + (i % 2 ? -kOdd.c[i] : kOdd.c[i]);
    const double a = 4 * u * p;
    return inverted ? kPiHalf - a : a;
}

// e^x for finite x.
double expDouble(double x) {
    if (x > 709.0) return __builtin_inf();
    if (x < -746.0) return 0;
    const double k = floord(x * kInvLn2 + 0.5);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    double p = 0;
    for (int i = 16; i >= 0; --i) p = p * r + kSinCos.c[i];
    return __builtin_ldexp(p, static_cast<int>(k));
}

// x = m * 2^e with log(m) returned and e in `e`; x > 0 and finite.
double logParts(double x, int& e) {
    double m = __builtin_frexp(x, &e);
    if (m < kSqrtHalf) {
        m *= 2;
        --e;
    }
    const double s = (m - 1) / (m + 1);
    const double z = s * s;
    double p = 0;
    for (int i = 15; i >= 0; --i) p = p * z + kOdd.c[i];
    return 2 * s * p;
}

// Special values of log-like functions; returns true when `out` is the answer.
bool logSpecial(float x, float& out) {
    if (isNan(x)) return out = x, true;
    if (x < 0) return out = nanf(), true;
    if (x == 0) return out = -inff(), true;
    if (!isFinite(x)) return out = x, true;
    return false;
}

bool isInteger(float y) {
    return isFinite(y) && floord(y) == y;
}
bool isOddInteger(float y) {
    return isInteger(y) && __builtin_fmod(static_cast<double>(y), 2.0) != 0;
}

}  // namespace

float sin(float x) {
    if (!isFinite(x)) return nanf();
    if (x == 0) return x;  // keeps the sign of zero
    double s = 0, c = 0;
    sinCosDouble(x, s, c);
    return toFloat(s);
}

float cos(float x) {
    if (!isFinite(x)) return nanf();
    double s = 0, c = 0;
    sinCosDouble(x, s, c);
    return toFloat(c);
}

void sincos(float x, float* s, float* c) {
    if (!isFinite(x)) {
        *s = *c = nanf();
        return;
    }
    if (x == 0) {
        *s = x;
        *c = 1;
        return;
    }
    double sd = 0, cd = 0;
    sinCosDouble(x, sd, cd);
    *s = toFloat(sd);
    *c = toFloat(cd);
}

float tan(float x) {
    if (!isFinite(x)) return nanf();
    if (x == 0) return x;
    double s = 0, c = 0;
    sinCosDouble(x, s, c);
    return toFloat(s / c);
}

float atan(float x) {
    if (isNan(x)) return x;
    const double a = atanPositive(absd(x));
    return toFloat(x < 0 || signBit(x) ? -a : a);
}

float atan2(float y, float x) {
    if (isNan(x) || isNan(y)) return x + y;
    const bool yNeg = signBit(y);
    const bool xNeg = signBit(x);
    double a = 0;
    if (y == 0) {
        a = xNeg ? kPi : 0;
    } else if (x == 0) {
        a = kPiHalf;
    } else if (!isFinite(y)) {
        a = !isFinite(x) ? (xNeg ? 3 * kPi / 4 : kPi / 4) : kPiHalf;
    } else if (!isFinite(x)) {
        a = xNeg ? kPi : 0;
    } else {
        const double ay = absd(y), ax = absd(x);
        a = atanPositive(ay / ax);
        if (xNeg) a = kPi - a;
    }
    return toFloat(yNeg ? -a : a);
}

float asin(float x) {
    if (isNan(x)) return x;
    if (x > 1 || x < -1) return nanf();
    if (x == 0) return x;
    const double d = x;
    const double c = sqrtd((1 - d) * (1 + d));
    const double a = c == 0 ? kPiHalf : atanPositive(absd(d) / c);
    return toFloat(d < 0 ? -a : a);
}

float acos(float x) {
    if (isNan(x)) return x;
    if (x > 1 || x < -1) return nanf();
    const double d = x;
    if (d == -1) return toFloat(kPi);
    return toFloat(2 * atanPositive(sqrtd((1 - d) / (1 + d))));
}

float exp(float x) {
    if (isNan(x)) return x;
    if (!isFinite(x)) return x > 0 ? x : 0.0f;
    return toFloat(expDouble(x));
}

float exp2(float x) {
    if (isNan(x)) return x;
    if (!isFinite(x)) return x > 0 ? x : 0.0f;
    const double d = x;
    if (d > 200) return inff();
    if (d < -200) return 0.0f;
    const double k = floord(d + 0.5);
    return toFloat(__builtin_ldexp(expDouble((d - k) * kLn2), static_cast<int>(k)));
}

float log(float x) {
    float special = 0;
    if (logSpecial(x, special)) return special;
    int e = 0;
    const double lm = logParts(x, e);
    return toFloat(e * kLn2 + lm);
}

float log2(float x) {
    float special = 0;
    if (logSpecial(x, special)) return special;
    int e = 0;
    const double lm = logParts(x, e);
    return toFloat(e + lm * kInvLn2);
}

float log10(float x) {
    float special = 0;
    if (logSpecial(x, special)) return special;
    int e = 0;
    const double lm = logParts(x, e);
    return toFloat((e * kLn2 + lm) / kLn10);
}

float pow(float x, float y) {
    if (y == 0 || x == 1) return 1.0f;
    if (isNan(x) || isNan(y)) return x + y;
    const bool yOdd = isOddInteger(y);
    if (x == 0) {
        if (y < 0) return yOdd ? (signBit(x) ? -inff() : inff()) : inff();
        return yOdd ? x : 0.0f;
    }
    if (!isFinite(y)) {
        const double ax = absd(x);
        if (ax == 1) return 1.0f;
        return (ax < 1) == (y < 0) ? inff() : 0.0f;
    }
    if (!isFinite(x)) {
        if (x > 0) return y < 0 ? 0.0f : inff();
        if (y < 0) return yOdd ? -0.0f : 0.0f;
        return yOdd ? -inff() : inff();
    }
    const double d = x;
    // Exact cases, as compilers rewrite them when the exponent is a constant.
    if (y == 1) return x;
    if (y == 2) return toFloat(d * d);
    if (y == -1) return toFloat(1 / d);
    if (x < 0 && !isInteger(y)) return nanf();
    int e = 0;
    const double lm = logParts(absd(d), e);
    const double r = expDouble(y * (e * kLn2 + lm));
    return toFloat(x < 0 && yOdd ? -r : r);
}

float hypot(float x, float y) {
    if (!isFinite(x) && !isNan(x)) return inff();
    if (!isFinite(y) && !isNan(y)) return inff();
    if (isNan(x) || isNan(y)) return x + y;
    const double dx = x, dy = y;
    return toFloat(sqrtd(dx * dx + dy * dy));
}

}  // namespace cc::trig

// The C library's names. Declared here rather than taken from <math.h>, whose declarations
// differ between libraries in their exception specifications.
extern "C" {
float sinf(float x) {
    return cc::trig::sin(x);
}
float cosf(float x) {
    return cc::trig::cos(x);
}
void sincosf(float x, float* s, float* c) {
    cc::trig::sincos(x, s, c);
}
float tanf(float x) {
    return cc::trig::tan(x);
}
float asinf(float x) {
    return cc::trig::asin(x);
}
float acosf(float x) {
    return cc::trig::acos(x);
}
float atanf(float x) {
    return cc::trig::atan(x);
}
float atan2f(float y, float x) {
    return cc::trig::atan2(y, x);
}
float expf(float x) {
    return cc::trig::exp(x);
}
float exp2f(float x) {
    return cc::trig::exp2(x);
}
float logf(float x) {
    return cc::trig::log(x);
}
float log2f(float x) {
    return cc::trig::log2(x);
}
float log10f(float x) {
    return cc::trig::log10(x);
}
float powf(float x, float y) {
    return cc::trig::pow(x, y);
}
float hypotf(float x, float y) {
    return cc::trig::hypot(x, y);
}
}
