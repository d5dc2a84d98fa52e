#pragma once
// `cannonclimb clock`: a look at the waits. Prints the trusted time, where it comes from, the
// system time beside it, and the deadline of every stored timer (a key ending in "Timer" that
// holds a deadline: a decimal count of milliseconds since 1970-01-01 UTC in a string) with the
// time left. Reads the store without changing it (the anchor it would make stays in memory).
// A time server named under TIME_SERVER in the store is asked once.
#include <ostream>
#include <string>

namespace cc {

class ClockSources;

// `sources`: the raw clocks (none: the machine's). Returns 0, or 1 when the store cannot be
// reached or read (message on `err`).
int runClockCommand(const std::string& dataDirOverride, std::ostream& out, std::ostream& err,
                    ClockSources* sources = nullptr);

// "2026-12-26 01:23:45 UTC" for milliseconds since 1970-01-01 UTC.
std::string formatUtc(long long unixMs);
// "1d 2:03:04" / "0:00:05" for a span in milliseconds (rounded up to the second).
std::string formatSpan(long long ms);

}  // namespace cc
