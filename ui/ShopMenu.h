#pragma once
// The coin shop and the power-up upgrade screen (slots SHOP and UPGRADE_SCREEN): lists of
// purchase and upgrade buttons. "ClosePowerupMenu" removes the menu at once, without a
// transition out.
#include "platform/TypeRegistry.h"
#include "ui/GameMenu.h"

namespace cc {

class ShopMenu : public GameMenu {
  public:
    static void Fields(FieldList<ShopMenu>& f);

    void ClosePowerupMenu();
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

}  // namespace cc
