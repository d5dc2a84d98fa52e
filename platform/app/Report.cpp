/*
 * Gathers a run's figures into one JSON object and writes it to a stream or a file. toJson() lays
 * down the fixed members first and the fields collected by set() after them, and both writers use
 * its text, so their output is the same.
 */
#include "platform/app/Report.h"

#include <sys/resource.h>

#include <array>
#include <cstdio>
#include <stdexcept>

#include "platform/OutputFile.h"

namespace cc {

namespace {
constexpr std::array<const char*, 6> kFixedFields = {"frames",       "seed",        "sim_seconds",
                                                     "wall_seconds", "peak_rss_kb", "state_hash"};
}

void Report::set(const std::string& key, nlohmann::ordered_json value) {
    // toJson() copies the extra fields last, so one with a fixed name would overwrite the real
    // value.
    for (const char* f : kFixedFields)
        if (key == f) throw std::logic_error("report field '" + key + "' is reserved");
    extra_[key] = std::move(value);
}

nlohmann::ordered_json Report::toJson() const {
    nlohmann::ordered_json j;
    j["frames"] = frames;
    j["seed"] = seed;
    j["sim_seconds"] = simSeconds;
    j["wall_seconds"] = wallSeconds;
    j["peak_rss_kb"] = peakRssKb;
    j["state_hash"] = hashText(stateHash);
    for (auto& [k, v] : extra_.items()) j[k] = v;
    return j;
}

void Report::write(std::ostream& out) const {
    out << toJson().dump(2) << '\n' << std::flush;
}

std::string Report::writeFile(const std::string& path) const {
    return writeWholeFile(path, toJson().dump(2) + '\n');
}

long Report::currentPeakRssKb() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return u.ru_maxrss;  // KiB on Linux
}

std::string Report::hashText(std::uint64_t h) {
    char buf[17];
    // Zero-padded to 16 digits, which with the terminator fill the 17 bytes: 255 becomes
    // 00000000000000ff.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace cc
