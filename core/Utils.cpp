/*
 * Stateless float helpers, together with the parts of a draw weight that need no template:
 * regrowth after a miss and copying of tunables.
 */
#include "core/Utils.h"

#include <algorithm>
#include <cmath>

namespace cc {

float Utils::GetFrictionValue(float friction, float dt) {
    // With friction 0.9, a frame of 1/60 s gives 0.9 and one of 1/30 s gives 0.81, the same as two
    // short frames.
    return std::pow(friction, dt * 60.0f);
}

void Utils::Swap(float& a, float& b) {
    std::swap(a, b);
}

float Utils::GetProgressBetween(float value, float min, float max) {
    float range = max - min;
    if (range == 0) return 0;
    return std::clamp((value - min) / range, 0.0f, 1.0f);
}

bool Utils::IsBetween(float value, float min, float max) {
    return min <= value && value <= max;
}

void Utils::ProbabilityRegrowth::Regrow() {
    // With the default tunables a drawn entry falls to 0 and climbs 10, 20, 30 and so on, reaching
    // the ceiling of 100 after ten draws of others.
    m_chance = std::min(m_chance + m_regrowthAmount, m_spawnChance);
}

void Utils::ProbabilityRegrowth::Copy(const ProbabilityRegrowth& other) {
    m_spawnChance = other.m_spawnChance;
    m_usedChance = other.m_usedChance;
    m_regrowthAmount = other.m_regrowthAmount;
}

}  // namespace cc
