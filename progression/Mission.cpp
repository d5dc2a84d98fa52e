/*
 * Keeps one objective's progress, its stored copy and its displayed text. Events reach Count,
 * which raises m_value and, at the target, calls CompleteObjective; that marks the mission and
 * notifies the manager. Cumulative progress is loaded when the mission is named and written back
 * by SaveProgress, while single-run progress stays in memory.
 */
#include "progression/Mission.h"

#include <algorithm>

#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiContext.h"
#include "progression/MissionManager.h"

namespace cc {

void Mission::Fields(FieldList<Mission>& f) {
    AddMissionFields(f);
}

CC_COMPONENT(Mission)

void Mission::SetObjectiveName(const std::string& name) {
    m_objectiveName = name;
    // m_singleRun must already be set here, since it decides whether stored progress is loaded.
    m_value = m_singleRun ? 0 : GetSavedProgress();
}

int Mission::GetSavedProgress() const {
    return world().prefs().GetInt(GetObjectiveProgressName(), 0);
}

void Mission::SaveProgress() {
    if (m_singleRun) return;
    const int saved = GetSavedProgress();
    // This changes the store without saving it; MissionManager::SaveProgress calls Save
    // afterwards.
    if (m_value > saved) world().prefs().SetInt(GetObjectiveProgressName(), m_value);
}

const std::string& Mission::GetObjectiveString() const {
    const Localization& texts = UiContext::of(const_cast<World&>(world())).localization();
    // A single-run text shows no remainder, so 0 keeps progress from forcing a rebuild. Otherwise
    // a target of 50 with 30 done leaves 20, and overshooting gives 0.
    const int remaining = m_singleRun ? 0 : std::max(m_target - m_value, 0);
    ShownText& s = m_shown;
    if (s.made && s.target == m_target && s.remaining == remaining && s.singleRun == m_singleRun &&
        s.language == texts.language())
        return s.text;
    // In the unfinished case both terms are joined before filling, so {0} and {1} may stand in
    // either part.
    const std::string target = texts.number(m_target);
    if (m_singleRun)
        s.text = texts.format(m_stringPerRun, {target});
    else if (remaining <= 0)
        s.text = texts.format(m_string, {target});
    else
        s.text = fillPlaceholders(texts.translate(m_string) + texts.translate(m_stringToGo),
                                  {target, texts.number(remaining)});
    s.language = texts.language();
    s.target = m_target;
    s.remaining = remaining;
    s.singleRun = m_singleRun;
    s.made = true;
    return s.text;
}

bool Mission::Counting() const {
    const MissionManager* missions = MissionManager::InstanceIn(world());
    return missions && missions->GetCurrentObjective() == this && missions->IsCounting();
}

void Mission::Count(int n) {
    // Wraps like the store's 32-bit int rather than overflowing.
    m_value = static_cast<int>(static_cast<unsigned>(m_value) + static_cast<unsigned>(n));
    // Later counts reach this again, and the m_completed guard in CompleteObjective stops a second
    // announcement.
    if (m_value >= m_target) CompleteObjective();
}

void Mission::CompleteObjective() {
    if (m_completed) return;
    m_completed = true;
    if (MissionManager* missions = MissionManager::InstanceIn(world()))
        missions->CompleteObjective();
}

}  // namespace cc
