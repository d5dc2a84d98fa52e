#pragma once
// Named integer tallies of one world: how often things happened (coins collected, chunks placed,
// balloons popped, ...). Game code bumps them at the real events; reports read them. They are
// bookkeeping only: nothing in the game reads them back, and they are not part of the world hash.
//
//   world.counters().add("coins", 3);
//   std::int64_t n = world.counters().get("coins");  // 0 for a name never bumped
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace cc {

class Counters {
  public:
    using Map = std::map<std::string, std::int64_t, std::less<>>;

    void add(std::string_view name, std::int64_t n = 1) {
        auto it = values_.find(name);
        if (it == values_.end()) it = values_.emplace(std::string(name), 0).first;
        it->second += n;
    }
    std::int64_t get(std::string_view name) const {
        auto it = values_.find(name);
        return it == values_.end() ? 0 : it->second;
    }
    // Every tally bumped so far, by name.
    const Map& all() const { return values_; }
    void clear() { values_.clear(); }

  private:
    Map values_;
};

}  // namespace cc
