#pragma once
// A clock for waits that setting the device clock cannot shorten or lengthen.
//
// Within one boot it counts from the boot clock (which the system time does not move, and which
// keeps counting through suspend) from an anchor: a trusted instant and the boot-clock reading
// at that instant, kept in the preference store with the boot's identity. After a reboot (a new
// boot identity, or a boot clock below the anchor's) it takes the system time again, but never
// an instant before the last one it trusted: a clock set back while the machine was off cannot
// end a wait early. A time server's answer (AnchorToServer) replaces the anchor outright.
//
//   TrustedClock clock(world.prefs(), sources);
//   std::int64_t now = clock.NowMs();   // milliseconds since 1970-01-01 UTC, as trusted
//
// Store keys (strings holding decimal 64-bit integers, written as the clock moves; the store is
// saved by its owner): kBootKey (the anchor's boot identity), kAnchorKey (the anchor's trusted
// instant, ms), kAnchorBootKey (the boot clock at the anchor, ms), kLastKey (the latest
// trusted instant handed out, ms; refreshed at most once a second).
#include <cstdint>
#include <string>

namespace cc {

class ClockSources;
class PrefStore;

class TrustedClock {
  public:
    static constexpr const char* kBootKey = "TrustedClockBoot";
    static constexpr const char* kAnchorKey = "TrustedClockAnchor";
    static constexpr const char* kAnchorBootKey = "TrustedClockAnchorBoot";
    static constexpr const char* kLastKey = "TrustedClockLast";

    // Where the current anchor came from.
    enum class Source {
        BootClock,    // a checkpoint of this boot: counting from the boot clock
        SystemClock,  // a new boot (or the first use): the system time, held at the last trusted
        TimeServer,   // a time server's answer
    };
    static const char* SourceName(Source s);

    // Both must outlive the clock. Nothing is read or written until the first query.
    TrustedClock(PrefStore& store, ClockSources& sources);

    // The trusted now, in milliseconds since 1970-01-01 UTC. Never decreases within one boot.
    std::int64_t NowMs();
    Source source();
    // The latest trusted instant known (stored or handed out), 0 when none.
    std::int64_t LastTrustedMs();

    // Re-anchors on a time server's answer (ms since 1970-01-01 UTC), read now.
    void AnchorToServer(std::int64_t serverMs);

    // The decimal text of a 64-bit integer stored under `key`, or `fallback` when absent or not
    // a whole decimal number.
    static std::int64_t ReadInt64(const PrefStore& store, const std::string& key,
                                  std::int64_t fallback);
    static void WriteInt64(PrefStore& store, const std::string& key, std::int64_t value);

  private:
    void EnsureAnchored();
    void Anchor(std::int64_t trustedMs, std::int64_t bootMs, Source source);
    void NoteTrusted(std::int64_t ms);

    PrefStore& store_;
    ClockSources& sources_;
    bool anchored_ = false;
    Source source_ = Source::SystemClock;
    std::string bootId_;
    std::int64_t anchorMs_ = 0;
    std::int64_t anchorBootMs_ = 0;
    std::int64_t lastMs_ = 0;         // latest trusted instant, in memory
    std::int64_t lastWrittenMs_ = 0;  // the one last written to the store
};

}  // namespace cc
