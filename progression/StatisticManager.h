#pragma once
// The player's statistics: best score, level progress, tutorial flags, run and session counts
// and the music and sound switches. Each lives in the preference store under its member name
// (BEST_DISTANCE, GAME_COUNT, ...). A statistic is read from the store once, on its first use in
// the process, and kept in memory from then on; Set writes through and saves at once. The store
// is assumed to change only through Set, so the cache is never invalidated. The keys are
// declared to the store with the types below (PrefStore::DeclareKey): an int stored under
// BEST_DISTANCE reads as that float, and `prefs set` writes each key's type.
//
// The cache holds floats, so an int statistic beyond 2^24 comes back rounded to a float.
// A statistic first read with one default keeps that value; a later read with another default
// returns the cached one.
//
// Lives on a long-lived scene object: the first one survives scene loads, later copies remove
// themselves.
#include <array>
#include <optional>
#include <string>

#include "core/MonoSingleton.h"
#include "platform/FieldCodec.h"

namespace cc {

class PrefStore;

class StatisticManager : public MonoSingleton<StatisticManager> {
  public:
    enum class STAT {
        BEST_DISTANCE = 0,            // float
        MAX_LEVEL_COMPLETED = 1,      // int, -1 before any level is completed
        MAX_LEVEL_UNLOCKED_SEEN = 2,  // int
        TUTORIAL_LEVEL_SEEN = 3,      // int
        TUTORIAL_PAN_COMPLETE = 4,    // int
        GAME_COUNT = 5,               // int
        SESSION_COUNT = 6,            // int
        DISABLED_MUSIC = 7,           // int
        DISABLED_SFX = 8,             // int
        MAX = 9,                      // the number of statistics; never stored
    };
    using enum STAT;
    static constexpr int kCount = static_cast<int>(MAX);

    // The member's name, which is also its store key; MAX and values outside the enumeration
    // are spelled as their number.
    static std::string KeyOf(STAT item);
    // The statistic with that member name (case-sensitive), or none; MAX is not a statistic.
    static std::optional<STAT> FromName(const std::string& name);

    // Cached value of each statistic, indexed by value; int statistics are held as floats.
    std::array<float, kCount> m_values{};
    // Whether the slot holds a value read from or written to the store in this process.
    std::array<bool, kCount> m_valuesSet{};

    void Start() override;
    void HashState(StateHasher& h) const override;

    // The slot's value, read from the store (with `defaultValue` for an absent key) on the
    // first use; an int read truncates the slot toward zero.
    int GetInt(STAT item, int defaultValue);
    float GetFloat(STAT item, float defaultValue);
    // Fills the slot, writes the store and saves it.
    void Set(STAT item, int value);
    void Set(STAT item, float value);

  private:
    PrefStore& store() const;
    // The slot of a statistic, or -1 for MAX and values outside the enumeration.
    static int slotOf(STAT item);
};

}  // namespace cc

CC_ENUM_NAMES(cc::StatisticManager::STAT, "BEST_DISTANCE", "MAX_LEVEL_COMPLETED",
              "MAX_LEVEL_UNLOCKED_SEEN", "TUTORIAL_LEVEL_SEEN", "TUTORIAL_PAN_COMPLETE",
              "GAME_COUNT", "SESSION_COUNT", "DISABLED_MUSIC", "DISABLED_SFX")
