/*
 * Copies the chosen menu's template over the MAIN slot of the MenuManager's table when the
 * component awakes.
 */
#include "ui/TitleMenuChoice.h"

#include "platform/World.h"
#include "ui/MenuManager.h"

namespace cc {

CC_COMPONENT(TitleMenuChoice)

void TitleMenuChoice::Apply(World& world, GAME_MENU menu) {
    MenuManager* menus = MenuManager::InstanceIn(world);
    if (!menus || menu == GAME_MENU::MAIN || menu == GAME_MENU::MAX) return;
    // Makes both slots valid to index; slots added here are empty, and an empty choice leaves MAIN
    // as it was.
    menus->Menus.resize(MenuSlot(GAME_MENU::MAX));
    const TemplateRef chosen = menus->Menus[static_cast<size_t>(MenuSlot(menu))];
    if (chosen) menus->Menus[static_cast<size_t>(MenuSlot(GAME_MENU::MAIN))] = chosen;
}

void TitleMenuChoice::Awake() {
    Apply(world(), m_titleMenu);
}

}  // namespace cc
