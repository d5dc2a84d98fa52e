// The portable float text (used where the standard library has no float to_chars/from_chars)
// writes and reads exactly what the standard forms do.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/FloatChars.h"

namespace {

// Compares the portable float conversions with the standard library's to_chars and from_chars,
// which serve as the reference, so these tests need a library that has the float forms. Writing is
// checked on chosen edge values and a large pseudo-random set, reading on a list of valid, partial
// and malformed texts.
std::string stdText(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
std::string portableText(float v) {
    char buf[64];
    auto r = cc::portableFloatToChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc()) << v;
    return std::string(buf, r.ptr);
}

TEST(PortableFloatText, WritesTheShortestTextAsTheStandardDoes) {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.5f,
                                 0.1f,
                                 1e-7f,
                                 123456789.0f,
                                 1e21f,
                                 3.4028235e38f,
                                 1.17549435e-38f,
                                 1e-45f,
                                 0.3f,
                                 2.5e-5f,
                                 1e6f,
                                 1234567.0f,
                                 12345678.0f,
                                 100.0f,
                                 1e16f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
    // A fixed start gives the same sequence on every run. The unsigned product wraps modulo 2^32,
    // and each 32-bit result is taken as the bits of a float, so tiny, huge and negative values
    // all turn up.
    std::uint32_t s = 12345;
    for (int i = 0; i < 200000; ++i) {
        s = s * 1664525u + 1013904223u;
        const float f = std::bit_cast<float>(s);
        // Only a NaN differs from itself; those patterns are left out.
        if (f == f) values.push_back(f);
    }
    for (float v : values)
        ASSERT_EQ(portableText(v), stdText(v)) << std::bit_cast<std::uint32_t>(v);
    // 1.25 needs four characters, one more than fits, so the writer must report the overflow.
    char small[3];
    EXPECT_EQ(cc::portableFloatToChars(small, small + sizeof small, 1.25f).ec,
              std::errc::value_too_large);
}

TEST(PortableFloatText, ReadsAsTheStandardDoes) {
    const char* texts[] = {"1.5",   "-0",           "0.1",
                           "1e10",  "1e",           "1e+",
                           ".5",    "5.",           "-.5",
                           "+1",    " 1",           "0x10",
                           "-0x1",  "abc",          "",
                           "-",     "inf",          "-infinity",
                           "nan",   "1e39",         "-1e39",
                           "1e-60", "3.4028235e38", "1.5garbage",
                           "00012", "1e-45",        "123456789012345678901234567890"};
    for (const char* t : texts) {
        const std::string s(t);
        float a = -7, b = -7;
        auto ra = std::from_chars(s.data(), s.data() + s.size(), a, std::chars_format::general);
        auto rb = cc::portableFloatFromChars(s.data(), s.data() + s.size(), b);
        EXPECT_EQ(rb.ec, ra.ec) << "'" << s << "'";
        // The stop position matters as much as the value: 1e is read as 1 and stops before the e,
        // and 0x10 as 0 before the x.
        EXPECT_EQ(rb.ptr - s.data(), ra.ptr - s.data()) << "'" << s << "'";
        // Values are compared only after a successful read, and a NaN never equals itself.
        // Comparing bits tells -0 from 0, which == would not.
        if (ra.ec == std::errc() && a == a) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(b), std::bit_cast<std::uint32_t>(a)) << s;
        }
    }
}

}  // namespace
