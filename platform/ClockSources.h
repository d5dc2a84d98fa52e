#pragma once
// The raw clocks the trusted clock is built from, behind an interface so that tests can move
// them: the system (wall) clock, which the player can set; the boot clock, which counts from
// the start of this boot, through suspend, and cannot be set; and the boot's identity, which
// changes at every boot (and with it the boot clock's origin).
#include <cstdint>
#include <string>

namespace cc {

class ClockSources {
  public:
    virtual ~ClockSources() = default;
    // Milliseconds since 1970-01-01 UTC by the system clock.
    virtual std::int64_t SystemMs() = 0;
    // Milliseconds since the start of this boot, counting suspend (Linux CLOCK_BOOTTIME).
    virtual std::int64_t BootMs() = 0;
    // A name of this boot that no other boot shares; empty when the system gives none.
    virtual std::string BootId() = 0;
};

// The machine's own clocks: clock_gettime(CLOCK_REALTIME), clock_gettime(CLOCK_BOOTTIME) and
// /proc/sys/kernel/random/boot_id (read once).
class SystemClockSources : public ClockSources {
  public:
    std::int64_t SystemMs() override;
    std::int64_t BootMs() override;
    std::string BootId() override;

  private:
    bool bootIdRead_ = false;
    std::string bootId_;
};

}  // namespace cc
