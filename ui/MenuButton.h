#pragma once
// A button that opens a menu by kind, through the menu it sits in (the nearest GameMenu on its
// object or above it). Its button's action picks the way: "ShowMenu" (once: the button becomes
// non-interactable), "PushMenu" or "SwitchToMenu". Nothing opens while m_menu is MAX.
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"
#include "ui/MenuKind.h"

namespace cc {

class GameMenu;

class MenuButton : public Component, public UiActionReceiver {
  public:
    GAME_MENU m_menu = GAME_MENU::MAX;  // the menu the button opens
    Ref<GameMenu> m_parentMenu;         // found when first active

    static void Fields(FieldList<MenuButton>& f);  // in the .cpp

    void ShowMenu();
    void PushMenu();
    void SwitchToMenu();

    void Awake() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

}  // namespace cc
