#pragma once
// The coin purchase of the character menu's focused character: shows its price ("{0:0,0}") and,
// on the button's "Purchase", buys it when the wallet holds the price: the unlock and the
// spent coins are stored at once, then the menu presents the unlock.
// Without enough coins only the refusal sound plays and nothing changes.
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class CharacterMenu;
class UiLabel;

class CharacterPurchaseButton : public Component, public UiActionReceiver {
  public:
    Ref<CharacterMenu> m_menu;
    std::string m_purchaseCharacter;  // catalogue name of the character on sale
    Ref<UiLabel> m_costText;

    static void Fields(FieldList<CharacterPurchaseButton>& f);  // in the .cpp

    // True when bought.
    bool Purchase();

    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

}  // namespace cc
