#include "progression/StatisticManager.h"

#include <cmath>
#include <limits>

#include "platform/PrefStore.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"

namespace cc {

namespace {

// Truncation toward zero; values beyond the int range saturate and NaN reads as 0.
int truncateToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// The best score is a float, every other statistic an int. Declared so that the store and
// `prefs set` know it.
const bool kKeysDeclared = [] {
    for (int i = 0; i < StatisticManager::kCount; ++i) {
        const auto stat = static_cast<StatisticManager::STAT>(i);
        PrefStore::DeclareKey(StatisticManager::KeyOf(stat), stat == StatisticManager::BEST_DISTANCE
                                                                 ? PrefStore::Type::Float
                                                                 : PrefStore::Type::Int);
    }
    return true;
}();

}  // namespace

std::string StatisticManager::KeyOf(STAT item) {
    const int slot = slotOf(item);
    if (slot < 0) return std::to_string(static_cast<int>(item));
    return EnumNames<STAT>::get()[static_cast<size_t>(slot)];
}

std::optional<StatisticManager::STAT> StatisticManager::FromName(const std::string& name) {
    const auto& names = EnumNames<STAT>::get();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<STAT>(i);
    return std::nullopt;
}

int StatisticManager::slotOf(STAT item) {
    const int i = static_cast<int>(item);
    return i >= 0 && i < kCount ? i : -1;
}

void StatisticManager::Start() {
    MonoSingleton::Start();
    if (!KeepAliveOrDestroyDuplicate()) return;
    m_valuesSet.fill(false);
}

void StatisticManager::HashState(StateHasher& h) const {
    for (int i = 0; i < kCount; ++i) {
        h.value(m_valuesSet[static_cast<size_t>(i)]);
        h.value(m_values[static_cast<size_t>(i)]);
    }
}

PrefStore& StatisticManager::store() const {
    return world().prefs();
}

// MAX and values outside the enumeration have no slot: reads give the default and writes are
// dropped, so nothing is ever stored under them.
int StatisticManager::GetInt(STAT item, int defaultValue) {
    const int slot = slotOf(item);
    if (slot < 0) return defaultValue;
    const auto i = static_cast<size_t>(slot);
    if (!m_valuesSet[i]) {
        m_values[i] = static_cast<float>(store().GetInt(KeyOf(item), defaultValue));
        m_valuesSet[i] = true;
    }
    return truncateToInt(m_values[i]);
}

float StatisticManager::GetFloat(STAT item, float defaultValue) {
    const int slot = slotOf(item);
    if (slot < 0) return defaultValue;
    const auto i = static_cast<size_t>(slot);
    if (!m_valuesSet[i]) {
        m_values[i] = store().GetFloat(KeyOf(item), defaultValue);
        m_valuesSet[i] = true;
    }
    return m_values[i];
}

// A save that fails leaves the store changed in memory and marked unsaved: the next save
// (at the latest the one when the program ends, which reports a failure) writes it.
void StatisticManager::Set(STAT item, int value) {
    const int slot = slotOf(item);
    if (slot < 0) return;
    m_values[static_cast<size_t>(slot)] = static_cast<float>(value);
    m_valuesSet[static_cast<size_t>(slot)] = true;
    PrefStore& prefs = store();
    prefs.SetInt(KeyOf(item), value);
    prefs.Save();
}

void StatisticManager::Set(STAT item, float value) {
    const int slot = slotOf(item);
    if (slot < 0) return;
    m_values[static_cast<size_t>(slot)] = value;
    m_valuesSet[static_cast<size_t>(slot)] = true;
    PrefStore& prefs = store();
    prefs.SetFloat(KeyOf(item), value);
    prefs.Save();
}

CC_COMPONENT(StatisticManager)

}  // namespace cc
