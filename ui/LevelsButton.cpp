/*
 * Switches its object off on enable unless there are a levels menu template and a level list with
 * entries; it never switches it back on.
 */
#include "ui/LevelsButton.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "run/LevelManager.h"
#include "ui/MenuManager.h"

namespace cc {

CC_COMPONENT(LevelsButton)

void LevelsButton::OnEnable() {
    const MenuManager* menus = MenuManager::InstanceIn(world());
    const LevelManager* levels = LevelManager::InstanceIn(world());
    const bool usable =
        menus && menus->MenuTemplate(GAME_MENU::LEVELS) && levels && levels->EntryCount() > 0;
    if (!usable) gameObject().SetActive(false);
}

}  // namespace cc
