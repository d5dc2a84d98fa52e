/*
 * Sells a fixed quantity of one inventory item for coins. Start writes the price and quantity to
 * the labels once, so later changes to those fields do not show. The "Purchase" action runs
 * Purchase, which checks the inventory and the wallet before it changes either, then adds the
 * items and takes the coins.
 */
#include "ui/InventoryPurchaseButton.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiLabel.h"
#include "run/GameManager.h"
#include "ui/MenuAudio.h"

namespace cc {

void InventoryPurchaseButton::Fields(FieldList<InventoryPurchaseButton>& f) {
    f.add("m_purchaseItem", &InventoryPurchaseButton::m_purchaseItem)
        .add("m_costText", &InventoryPurchaseButton::m_costText)
        .add("m_costTextMesh", &InventoryPurchaseButton::m_costTextMesh)
        .add("m_qtyText", &InventoryPurchaseButton::m_qtyText)
        .add("m_qtyTextMesh", &InventoryPurchaseButton::m_qtyTextMesh)
        .add("m_purchaseQty", &InventoryPurchaseButton::m_purchaseQty)
        .add("m_currencyCost", &InventoryPurchaseButton::m_currencyCost);
}

CC_COMPONENT(InventoryPurchaseButton)

void PlayShopSound(Component& at, const char* sound) {
    if (MenuAudio* audio = MenuAudio::InstanceIn(at.world()))
        audio->PlaySound(sound, at.gameObject().position());
}

void InventoryPurchaseButton::Start() {
    const std::string cost = formatGrouped(m_currencyCost, ",", 2);
    const std::string qty = "x" + std::to_string(m_purchaseQty);
    // Each text has two label slots, and a slot left unset is skipped.
    for (const Ref<UiLabel>& l : {m_costText, m_costTextMesh})
        if (UiLabel* label = l.get()) label->setText(cost);
    for (const Ref<UiLabel>& l : {m_qtyText, m_qtyTextMesh})
        if (UiLabel* label = l.get()) label->setText(qty);
}

bool InventoryPurchaseButton::Purchase() {
    const int wallet = GameManager::GetWalletCount();
    auto* inventory = InventoryManager::InstanceIn(world());
    // A wallet equal to the price is enough: 100 coins at a cost of 100 buys and leaves 0. A
    // missing inventory is refused like a lack of coins, so no coins are taken for nothing.
    if (!inventory || wallet < m_currencyCost) {
        PlayShopSound(*this, "ButtonNegative");
        return false;
    }
    PlayShopSound(*this, "Purchase");
    inventory->AddQty(m_purchaseItem, m_purchaseQty);
    GameManager::SetWalletCount(wallet - m_currencyCost);
    return true;
}

bool InventoryPurchaseButton::OnUiAction(const std::string& action, UiWidget&) {
    if (action != "Purchase") return false;
    // The result is dropped: a refused purchase still counts as a handled action.
    Purchase();
    return true;
}

}  // namespace cc
