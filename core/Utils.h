#pragma once
// Small numeric helpers and the weighted draw with regrowth behind the power-up
// balloons and the endless chunk choice.
#include <concepts>
#include <cstddef>
#include <vector>

#include "platform/Random.h"

namespace cc {

class Utils {
  public:
    // friction ^ (dt x 60): a per-frame damping factor independent of the frame rate.
    static float GetFrictionValue(float friction, float dt);
    static void Swap(float& a, float& b);
    // (value - min) / (max - min) clamped to 0..1; 0 for an empty range.
    static float GetProgressBetween(float value, float min, float max);
    // min <= value <= max.
    static bool IsBetween(float value, float min, float max);

    // The weight of one entry of a weighted draw. It drops when drawn and grows
    // back by a fixed amount each time another entry is drawn.
    struct ProbabilityRegrowth {
        int m_spawnChance = 100;    // full weight, and the ceiling of regrowth
        int m_usedChance = 0;       // weight right after being drawn
        int m_regrowthAmount = 10;  // weight regained when another entry is drawn

        void Load() { m_chance = m_spawnChance; }
        void Regrow();
        void Use() { m_chance = m_usedChance; }
        int GetChance() const { return m_chance; }
        // Takes the tunables of `other`; the current weight stays as it was.
        void Copy(const ProbabilityRegrowth& other);

        bool operator==(const ProbabilityRegrowth&) const = default;

        // Field list for authored data and the world hash: any list type with
        // add(name, &ProbabilityRegrowth::member).
        template <class List>
        static void Fields(List& f) {
            f.add("m_spawnChance", &ProbabilityRegrowth::m_spawnChance);
            f.add("m_usedChance", &ProbabilityRegrowth::m_usedChance);
            f.add("m_regrowthAmount", &ProbabilityRegrowth::m_regrowthAmount);
            f.add("m_chance", &ProbabilityRegrowth::m_chance);
        }

      protected:
        int m_chance = 100;  // current weight
    };

    // --- Weighted draw with regrowth over a list of entries.
    // `record(entry)` gives the entry's ProbabilityRegrowth&; `eligible` is called as
    // eligible(entry, index) or eligible(entry) and may be called more than once per
    // entry in one draw, so it must not change anything.

    // Sum of the current weights of the eligible entries.
    template <class Entry, class Record, class Eligible>
    static int WeightedSum(std::vector<Entry>& entries, Record&& record, Eligible&& eligible) {
        int sum = 0;
        for (size_t i = 0; i < entries.size(); ++i)
            if (isEligible(eligible, entries[i], i)) sum += record(entries[i]).GetChance();
        return sum;
    }

    // The entry that the draw value r selects, or -1 when none matches. Eligible
    // entries are walked in order with a running total t: a non-zero weight w is
    // picked when t <= r <= t + w, so a boundary value goes to the earlier entry.
    template <class Entry, class Record, class Eligible>
    static int WeightedPick(std::vector<Entry>& entries, Record&& record, Eligible&& eligible,
                            int r) {
        int t = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!isEligible(eligible, entries[i], i)) continue;
            int w = record(entries[i]).GetChance();
            if (w != 0 && t <= r && r <= t + w) return static_cast<int>(i);
            t += w;
        }
        return -1;
    }

    // Draws one entry: r uniform in [0, sum) from `random` (no draw when the sum is 0);
    // entry 0 when nothing matches. The picked entry is Used, every other entry
    // (eligible or not) Regrows. Returns the picked index, -1 for an empty list.
    template <class Entry, class Record, class Eligible>
    static int WeightedDraw(std::vector<Entry>& entries, Record&& record, Eligible&& eligible,
                            Random& random) {
        if (entries.empty()) return -1;
        int picked = -1;
        int sum = WeightedSum(entries, record, eligible);
        if (sum > 0) picked = WeightedPick(entries, record, eligible, random.range(0, sum));
        if (picked < 0) picked = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (static_cast<int>(i) == picked)
                record(entries[i]).Use();
            else
                record(entries[i]).Regrow();
        }
        return picked;
    }

    // The same over a plain list of weight records.
    template <class Eligible>
    static int WeightedDraw(std::vector<ProbabilityRegrowth>& records, Eligible&& eligible,
                            Random& random) {
        return WeightedDraw(
            records, [](ProbabilityRegrowth& p) -> ProbabilityRegrowth& { return p; }, eligible,
            random);
    }

  private:
    template <class Eligible, class Entry>
    static bool isEligible(Eligible& eligible, Entry& entry, size_t index) {
        if constexpr (std::invocable<Eligible&, Entry&, int>)
            return eligible(entry, static_cast<int>(index));
        else
            return eligible(entry);
    }
};

}  // namespace cc
