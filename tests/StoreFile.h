#pragma once
// Preference store files written by a test: the checksum computed independently of the store,
// and a whole file around a "values" object.
#include <cstdint>
#include <cstdio>
#include <string>

namespace cc::testing_support {

inline std::string fnv1a64Hex(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// A store file whose checksum matches `valuesJson` (compact, keys sorted).
inline std::string storeFile(const std::string& valuesJson, const std::string& version = "1") {
    return "{\"format\":\"cannonclimb-prefs\",\"version\":" + version + ",\"checksum\":\"" +
           fnv1a64Hex(valuesJson) + "\",\"values\":" + valuesJson + "}";
}

}  // namespace cc::testing_support
