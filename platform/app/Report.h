#pragma once
// The JSON report of a run (--report): the fixed fields every run has, plus
// any number of named fields that features add (in the order they are set).
#include <cstdint>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace cc {

class Report {
  public:
    int frames = 0;
    std::uint64_t seed = 1;
    double simSeconds = 0;
    double wallSeconds = 0;
    long peakRssKb = 0;
    std::uint64_t stateHash = 0;

    // Adds or replaces a feature's field. The fixed names above are reserved.
    void set(const std::string& key, nlohmann::ordered_json value);
    const nlohmann::ordered_json& extra() const { return extra_; }

    nlohmann::ordered_json toJson() const;
    // Writes the report as indented JSON and a final newline.
    void write(std::ostream& out) const;
    // The same as the whole of the file `path`, replaced only once complete (a failed write
    // leaves the old file or none). Returns "" or the reason it could not be written.
    std::string writeFile(const std::string& path) const;

    // The process's peak resident set size so far, in KiB.
    static long currentPeakRssKb();
    // 16 lower-case hex digits.
    static std::string hashText(std::uint64_t h);

  private:
    nlohmann::ordered_json extra_ = nlohmann::ordered_json::object();
};

}  // namespace cc
