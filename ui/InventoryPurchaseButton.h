#pragma once
// A shop button that buys `m_purchaseQty` of an inventory item (lives, head starts, character
// boxes) for `m_currencyCost` coins. Too few coins: the refusal sound, and nothing changes.
// Its button's action: "Purchase".
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"
#include "progression/InventoryManager.h"

namespace cc {

class UiLabel;

class InventoryPurchaseButton : public Component, public UiActionReceiver {
  public:
    InventoryManager::INVENTORY m_purchaseItem = InventoryManager::REVIVE;
    Ref<UiLabel> m_costText, m_costTextMesh;  // price labels
    Ref<UiLabel> m_qtyText, m_qtyTextMesh;    // quantity labels
    int m_purchaseQty = 1;
    int m_currencyCost = 100;

    static void Fields(FieldList<InventoryPurchaseButton>& f);

    // True when bought.
    bool Purchase();

    void Start() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

// The sound of a shop button by name ("Purchase", "ButtonNegative", "PowerupUpgrade"), played at
// the button when an audio manager exists.
void PlayShopSound(Component& at, const char* sound);

}  // namespace cc
