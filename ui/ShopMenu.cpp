#include "ui/ShopMenu.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "ui/MenuManager.h"

namespace cc {

void ShopMenu::Fields(FieldList<ShopMenu>& f) {
    AddMenuFields(f);
}

CC_COMPONENT(ShopMenu)

void ShopMenu::ClosePowerupMenu() {
    // The stack entry reads as an absent menu from now on; the menu below opens again so the
    // player is never left without one.
    MenuManager* menus = MenuManager::InstanceIn(world());
    if (menus && menus->GetActiveMenu() == this && menus->GetActiveMenuCount() > 1) {
        menus->PopMenu(true);
        return;
    }
    world().Destroy(gameObject());
}

bool ShopMenu::OnUiAction(const std::string& action, UiWidget& source) {
    if (action == "ClosePowerupMenu") {
        ClosePowerupMenu();
        return true;
    }
    return GameMenu::OnUiAction(action, source);
}

}  // namespace cc
