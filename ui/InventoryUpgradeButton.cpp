/*
 * Uses the owned quantity of one item both as the upgrade level and as the index of the next
 * price, so no separate level is kept. Start draws the current state, and Purchase changes
 * inventory and wallet, then redraws from the inventory. Once the level reaches the length of the
 * price list, the button hides itself.
 */
#include "ui/InventoryUpgradeButton.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiLabel.h"
#include "run/GameManager.h"
#include "ui/InventoryPurchaseButton.h"

namespace cc {

void InventoryUpgradeButton::Fields(FieldList<InventoryUpgradeButton>& f) {
    f.add("m_purchaseItem", &InventoryUpgradeButton::m_purchaseItem)
        .add("m_costText", &InventoryUpgradeButton::m_costText)
        .add("m_currencyCost", &InventoryUpgradeButton::m_currencyCost)
        .add("m_subText", &InventoryUpgradeButton::m_subText)
        .add("m_highlights", &InventoryUpgradeButton::m_highlights);
}

CC_COMPONENT(InventoryUpgradeButton)

int InventoryUpgradeButton::Level() const {
    const auto* inventory = InventoryManager::InstanceIn(world());
    return inventory ? inventory->GetQty(m_purchaseItem) : 0;
}

int InventoryUpgradeButton::Price(int level) const {
    // With no prices, top would be -1 and std::clamp would get a range whose low end is above its
    // high end.
    if (m_currencyCost.empty()) return 0;
    const int top = static_cast<int>(m_currencyCost.size()) - 1;
    // At the top level the last price stays: with five prices, level 5 reads entry 4.
    return m_currencyCost[static_cast<size_t>(std::clamp(level, 0, top))];
}

void InventoryUpgradeButton::UpdateHighlights() {
    const int level = Level();
    // Highlight k needs level k + 1: at level 2, highlights 0 and 1 are on and 2 is off.
    for (size_t k = 0; k < m_highlights.size(); ++k)
        if (GameObject* h = m_highlights[k].get()) h->SetActive(level >= static_cast<int>(k) + 1);
    if (UiLabel* cost = m_costText.get()) cost->setText(std::to_string(Price(level)));
}

void InventoryUpgradeButton::ShowFull() {
    if (UiLabel* sub = m_subText.get()) sub->setTerm("UPGRADE_DESCRIPTION_FULL");
    gameObject().SetActive(false);
}

void InventoryUpgradeButton::Start() {
    UpdateHighlights();
    if (Level() >= static_cast<int>(m_currencyCost.size())) ShowFull();
}

bool InventoryUpgradeButton::Purchase() {
    // Read before AddQty, so the check for a full upgrade further down has to add the new level
    // itself.
    const int level = Level();
    auto* inventory = InventoryManager::InstanceIn(world());
    const int price = Price(level);
    const int wallet = GameManager::GetWalletCount();
    // The top level reached: nothing more to buy (the button is normally hidden by then).
    if (!inventory || level >= static_cast<int>(m_currencyCost.size()) || wallet < price) {
        PlayShopSound(*this, "ButtonNegative");
        return false;
    }
    inventory->AddQty(m_purchaseItem, 1);
    GameManager::SetWalletCount(wallet - price);
    UpdateHighlights();
    PlayShopSound(*this, "Purchase");
    PlayShopSound(*this, "PowerupUpgrade");
    if (level + 1 >= static_cast<int>(m_currencyCost.size())) ShowFull();
    return true;
}

bool InventoryUpgradeButton::OnUiAction(const std::string& action, UiWidget&) {
    if (action != "Purchase") return false;
    // A refused purchase still counts as a handled action, so the result is dropped.
    Purchase();
    return true;
}

}  // namespace cc
