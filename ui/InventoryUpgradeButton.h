#pragma once
// A shop button that buys the next upgrade level of a power-up (its level item) for coins. One
// highlight per level owned; the price shown is the next level's. At the top level the
// description reads the full-upgrade text and the button hides, now and on every later opening.
// Its button's action: "Purchase".
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"
#include "progression/InventoryManager.h"

namespace cc {

class UiLabel;

class InventoryUpgradeButton : public Component, public UiActionReceiver {
  public:
    InventoryManager::INVENTORY m_purchaseItem = InventoryManager::POWERUP_MAGNET;
    Ref<UiLabel> m_costText;  // price of the next level
    std::vector<int> m_currencyCost =
        std::vector<int>(5, 0);  // price per level; length = top level
    Ref<UiLabel> m_subText;      // description line
    std::vector<Ref<GameObject>> m_highlights = std::vector<Ref<GameObject>>(5);

    static void Fields(FieldList<InventoryUpgradeButton>& f);

    int Level() const;
    // True when bought.
    bool Purchase();
    void UpdateHighlights();

    void Start() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  private:
    int Price(int level) const;
    void ShowFull();
};

}  // namespace cc
