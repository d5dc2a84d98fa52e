/*
 * Turns a button's action into a request to the menu it sits in, which then opens the kind stored
 * in m_menu. The parent menu is looked up once in Awake, and SwitchToMenu can fall back on the
 * active menu.
 */
#include "ui/MenuButton.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiButton.h"
#include "ui/GameMenu.h"
#include "ui/MenuManager.h"

namespace cc {

void MenuButton::Fields(FieldList<MenuButton>& f) {
    f.add("m_menu", &MenuButton::m_menu).add("m_parentMenu", &MenuButton::m_parentMenu);
}

CC_COMPONENT(MenuButton)

void MenuButton::Awake() {
    m_parentMenu = gameObject().GetComponentInParent<GameMenu>(true);
}

void MenuButton::ShowMenu() {
    // Locked before the kind is checked, so the button goes dead on the first press even when
    // m_menu is MAX.
    if (auto* button = gameObject().GetComponent<UiButton>()) button->interactable = false;
    if (m_menu == GAME_MENU::MAX) return;
    if (GameMenu* parent = m_parentMenu.get()) parent->ShowMenu(m_menu);
}

void MenuButton::PushMenu() {
    if (m_menu == GAME_MENU::MAX) return;
    if (GameMenu* parent = m_parentMenu.get()) parent->PushMenu(m_menu);
}

void MenuButton::SwitchToMenu() {
    if (m_menu == GAME_MENU::MAX) return;
    MenuManager* mm = MenuManager::InstanceIn(world());
    GameMenu* target = m_parentMenu.get();
    if (!target && mm) target = mm->GetActiveMenu();
    if (!target) return;
    // Switching to the kind already shown would only tear it down and build it again.
    if (mm && mm->GetMenuType(target) == m_menu) return;
    target->SwitchToMenu(m_menu);
}

bool MenuButton::OnUiAction(const std::string& action, UiWidget&) {
    if (action == "ShowMenu")
        ShowMenu();
    else if (action == "PushMenu")
        PushMenu();
    else if (action == "SwitchToMenu")
        SwitchToMenu();
    else
        return false;
    return true;
}

}  // namespace cc
