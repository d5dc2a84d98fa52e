#pragma once
// Asks a time server for the time (SNTP, RFC 4330, over UDP port 123). Blocks for at most
// `timeoutMs`; used once per launch, and only when a server is named.
#include <cstdint>
#include <optional>
#include <string>

namespace cc {

struct SntpAnswer {
    std::optional<std::int64_t> unixMs;  // the server's time, corrected by half the round trip
    std::string problem;                 // why there is none
};

// `host` may be "name" or "name:port".
SntpAnswer QuerySntp(const std::string& host, int timeoutMs);

}  // namespace cc
