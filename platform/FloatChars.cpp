#include "platform/FloatChars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace cc {

namespace {

// Whether the standard library has the float forms.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
constexpr bool kStandardFloatChars = true;
#else
constexpr bool kStandardFloatChars = false;
#endif

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Writes `s` to [first, last) as to_chars does: all of it, or nothing and value_too_large.
std::to_chars_result put(char* first, char* last, const char* s) {
    const size_t n = std::strlen(s);
    if (static_cast<size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, s, n);
    return {first + n, std::errc()};
}

// printf's %e / %g text into to_chars's plain form: "1e+06" -> "1e+06" stays, but the exponent
// loses leading zeros as to_chars writes it ("1e-05" -> "1e-05": both keep two digits).
std::string fixedOrScientific(float v, int digits) {
    char sci[48];
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(v));
    // Mantissa digits without trailing zeros, and the exponent.
    std::string s(sci);
    const size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    const int exp = std::atoi(s.c_str() + e + 1);
    if (mant.find('.') != std::string::npos) {
        while (mant.back() == '0') mant.pop_back();
        if (mant.back() == '.') mant.pop_back();
    }
    // The digits alone, and where the point goes.
    const bool neg = mant[0] == '-';
    std::string digitsOnly;
    for (char c : mant)
        if (isDigit(c)) digitsOnly += c;
    const int nd = static_cast<int>(digitsOnly.size());
    // Plain form: as many characters as needed to show the value without an exponent.
    std::string plain;
    if (exp >= 0) {
        if (exp + 1 >= nd) {
            // A whole number: its exact digits, as the standard writes it.
            char whole[64];
            std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(v < 0 ? -v : v));
            plain = whole;
        } else {
            plain = digitsOnly.substr(0, static_cast<size_t>(exp + 1)) + "." +
                    digitsOnly.substr(static_cast<size_t>(exp + 1));
        }
    } else {
        plain = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digitsOnly;
    }
    // Scientific form as to_chars writes it: d[.ddd]e(+|-)XX, at least two exponent digits.
    std::string sciForm = digitsOnly.substr(0, 1);
    if (nd > 1) sciForm += "." + digitsOnly.substr(1);
    char ex[16];
    std::snprintf(ex, sizeof ex, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    sciForm += ex;
    // to_chars picks the shorter, preferring the plain form on a tie.
    std::string out = plain.size() <= sciForm.size() ? plain : sciForm;
    return neg ? "-" + out : out;
}

}  // namespace

std::to_chars_result portableFloatToChars(char* first, char* last, float v) {
    if (std::isnan(v)) return put(first, last, std::signbit(v) ? "-nan" : "nan");
    if (std::isinf(v)) return put(first, last, v < 0 ? "-inf" : "inf");
    if (v == 0) return put(first, last, std::signbit(v) ? "-0" : "0");
    // The fewest significant digits that read back as exactly this float (at most 9).
    for (int digits = 1; digits <= 9; ++digits) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v || digits == 9)
            return put(first, last, fixedOrScientific(v, digits).c_str());
    }
    return {last, std::errc::value_too_large};
}

std::from_chars_result portableFloatFromChars(const char* first, const char* last, float& v) {
    // The general format: [-]digits[.digits][e[+-]digits], or inf / infinity / nan; no leading
    // blanks, no '+', no hexadecimal (all of which strtof would take).
    const char* p = first;
    if (p < last && *p == '-') ++p;
    const bool startsNumber =
        p < last && (isDigit(*p) || (*p == '.' && p + 1 < last && isDigit(p[1])));
    const bool startsWord = p < last && (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N');
    if (!startsNumber && !startsWord) return {first, std::errc::invalid_argument};
    if (startsNumber && *p == '0' && p + 1 < last && (p[1] == 'x' || p[1] == 'X')) {
        v = 0;  // "0x..." reads as the number 0 and stops before the 'x'
        const float zero = 0.0f;
        v = *first == '-' ? -zero : zero;
        return {p + 1, std::errc()};
    }
    const std::string text(first, last);
    errno = 0;
    char* end = nullptr;
    const float r = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && (std::isinf(r) || r == 0)) return {stop, std::errc::result_out_of_range};
    v = r;
    return {stop, std::errc()};
}

std::to_chars_result floatToChars(char* first, char* last, float v) {
    if constexpr (kStandardFloatChars) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
        return std::to_chars(first, last, v);
#endif
    }
    return portableFloatToChars(first, last, v);
}

std::from_chars_result floatFromChars(const char* first, const char* last, float& v) {
    if constexpr (kStandardFloatChars) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
        return std::from_chars(first, last, v, std::chars_format::general);
#endif
    }
    return portableFloatFromChars(first, last, v);
}

}  // namespace cc
