/*
 * Reads the system's own clocks and boot identity: each clock query goes to the kernel afresh,
 * while the identity is fetched once per object and then served from memory.
 */
#include "platform/ClockSources.h"

#include <time.h>

#include <fstream>

namespace cc {

namespace {

std::int64_t Millis(clockid_t id) {
    timespec ts{};
    // A clock that cannot be read counts as 0, not as an error.
    if (clock_gettime(id, &ts) != 0) return 0;
    // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

std::int64_t SystemClockSources::SystemMs() {
    return Millis(CLOCK_REALTIME);
}

std::int64_t SystemClockSources::BootMs() {
#ifdef CLOCK_BOOTTIME
    return Millis(CLOCK_BOOTTIME);
#else
    return Millis(CLOCK_MONOTONIC);
#endif
}

std::string SystemClockSources::BootId() {
    if (!bootIdRead_) {
        bootIdRead_ = true;
        std::ifstream f("/proc/sys/kernel/random/boot_id");
        std::getline(f, bootId_);
        // Only the identity's own characters: a stray byte must not reach the store.
        std::string clean;
        for (char c : bootId_)
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-') clean += c;
        bootId_ = clean;
    }
    return bootId_;
}

}  // namespace cc
