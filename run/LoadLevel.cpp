/*
 * Turns a press on a level map node into a run: Load checks that a start is allowed, then a
 * coroutine waits and passes the choice to the level and game managers.
 */
#include "run/LoadLevel.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"
#include "ui/LevelMarker.h"

namespace cc {

CC_COMPONENT(LoadLevel)

void LoadLevel::Fields(FieldList<LoadLevel>& f) {
    f.add("m_delayBeforePlay", &LoadLevel::m_delayBeforePlay).add("m_marker", &LoadLevel::m_marker);
}

void LoadLevel::Load() {
    LevelManager* levels = LevelManager::InstanceIn(world());
    if (!levels || levels->LoadingGift) return;
    if (!m_marker) m_marker = gameObject().GetComponentInParent<LevelMarker>();
    LevelMarker* marker = m_marker.get();
    if (!marker || !marker->StartMarker()) return;
    // Set only after the marker has agreed, so a refused press does not block the map.
    levels->LoadingGift = true;
    StartCoroutine(DelayedStart(marker->m_levelIdx, marker->m_levelNum));
}

Routine LoadLevel::DelayedStart(int idx, int num) {
    co_await Wait::RealSeconds(m_delayBeforePlay);
    // The level must be chosen before PlayGame, because the run builds whatever LevelToLoad names.
    if (auto* levels = LevelManager::InstanceIn(world())) levels->PlayLevel(idx, num);
    if (auto* gm = GameManager::InstanceIn(world())) gm->PlayGame();
}

bool LoadLevel::OnUiAction(const std::string& action, UiWidget& /*source*/) {
    if (action != "LoadLevel") return false;
    Load();
    return true;
}

}  // namespace cc
