/*
 * Prints a report on the trusted clock and the stored timers. runClockCommand() opens the
 * preference store read-only, builds a TrustedClock on it, and asks the time server if one is
 * named. Only then does it read the time, so the output reflects a server answer when there was
 * one. That single reading is used for the system clock's offset and for the time left on every
 * timer.
 */
#include "platform/app/ClockCommand.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "platform/ClockSources.h"
#include "platform/DataDir.h"
#include "platform/PrefStore.h"
#include "platform/Sntp.h"
#include "platform/TrustedClock.h"

namespace cc {

namespace {
constexpr const char* kPrefix = "cannonclimb: clock: ";
constexpr const char* kServerKey = "TIME_SERVER";

// The size test comes first because the subtraction would wrap around for a string shorter than
// the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

// Rounds down to the second on both sides of 1970. Plain division would round -1 ms up to 0; (-1 -
// 999) / 1000 gives -1, the last second of 1969.
std::string formatUtc(long long unixMs) {
    time_t secs = static_cast<time_t>(unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000);
    tm t{};
    gmtime_r(&secs, &t);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &t);
    return buf;
}

// Rounding up keeps a running timer from showing zero: 1 ms left reads 0:00:01. Days appear from
// 86400 seconds on, so 90061000 ms reads 1d 1:01:01.
std::string formatSpan(long long ms) {
    if (ms <= 0) return "0:00:00";
    const long long s = (ms + 999) / 1000;
    char buf[64];
    if (s >= 86400)
        std::snprintf(buf, sizeof buf, "%lldd %lld:%02lld:%02lld", s / 86400, s / 3600 % 24,
                      s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

int runClockCommand(const std::string& dataDirOverride, std::ostream& out, std::ostream& err,
                    ClockSources* sources) {
    std::string dir;
    try {
        dir = resolveDataDir(dataDirOverride);
    } catch (const DataDirError& e) {
        err << kPrefix << e.what() << "\n";
        return 1;
    }
    PrefStore store(
        dir, [&err](const std::string& message) { err << kPrefix << message << "\n"; },
        PrefStore::Access::ReadOnly);
    if (store.unreadable()) return 1;

    // Declared at function scope because the clock goes on using these sources until the report is
    // done.
    std::unique_ptr<SystemClockSources> own;
    if (!sources) {
        own = std::make_unique<SystemClockSources>();
        sources = own.get();
    }
    TrustedClock clock(store, *sources);
    const std::string server = store.GetString(kServerKey, "");
    std::string serverNote =
        "none set ('prefs set " + std::string(kServerKey) + " HOST' names one)";
    if (!server.empty()) {
        const SntpAnswer a = QuerySntp(server, 1500);
        if (a.unixMs) {
            clock.AnchorToServer(*a.unixMs);
            serverNote = server;
        } else {
            // A failed query isn't an error for the command: the problem goes into the report, and
            // the time comes from whatever source the clock has without the server.
            serverNote = server + " (" + a.problem + ")";
        }
    }
    const long long now = clock.NowMs();
    const long long system = sources->SystemMs();
    out << "trusted time: " << formatUtc(now) << " (" << now << " ms)\n";
    out << "source:       " << TrustedClock::SourceName(clock.source());
    switch (clock.source()) {
        case TrustedClock::Source::BootClock:
            out << " (counting from this boot's checkpoint)\n";
            break;
        case TrustedClock::Source::SystemClock:
            out << " (a new boot: the system time, never before the last trusted time)\n";
            break;
        case TrustedClock::Source::TimeServer:
            out << "\n";
            break;
    }
    out << "time server:  " << serverNote << "\n";
    const long long diff = system - now;
    out << "system time:  " << formatUtc(system);
    // Differences below a whole second are left out: 999 / 1000 is 0. The sign is written
    // separately since formatSpan() shows any negative span as 0:00:00, so -1500 reads -0:00:02.
    if (diff / 1000 != 0)
        out << " (" << (diff > 0 ? "+" : "-") << formatSpan(diff > 0 ? diff : -diff) << " off)";
    out << "\n";
    out << "timers:\n";
    int listed = 0;
    for (const std::string& key : store.keys()) {
        if (!EndsWith(key, "Timer")) continue;
        const long long deadline = TrustedClock::ReadInt64(store, key, 0);
        // Zero is also the fallback passed to the read, so it counts as no deadline and the key is
        // neither listed nor counted.
        if (deadline == 0) continue;
        ++listed;
        out << "  " << key << ": " << formatUtc(deadline);
        // A deadline equal to the current time has already run out.
        if (deadline > now)
            out << ", " << formatSpan(deadline - now) << " left\n";
        else
            out << ", run out\n";
    }
    if (listed == 0) out << "  (none stored: every wait has run out)\n";
    return 0;
}

}  // namespace cc
