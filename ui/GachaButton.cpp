/*
 * Offers the paid spin only while the wallet covers m_cost. Update sets the button's state from
 * the inventory each frame, and OpenGacha repeats the test before it opens the wheel. No coins are
 * taken in this class.
 */
#include "ui/GachaButton.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "progression/InventoryManager.h"
#include "ui/SpinWheelPopup.h"

namespace cc {

void GachaButton::Fields(FieldList<GachaButton>& f) {
    f.add("m_button", &GachaButton::m_button)
        .add("m_costText", &GachaButton::m_costText)
        .add("m_cost", &GachaButton::m_cost);
}

CC_COMPONENT(GachaButton)

void GachaButton::Awake() {
    if (!m_button) m_button = gameObject().GetComponent<UiButton>();
}

void GachaButton::Start() {
    // Written once, so a later change of m_cost affects the wallet tests but not the label.
    if (UiLabel* l = m_costText.get()) l->setText(formatGrouped(m_cost, ",", 2));
}

void GachaButton::Update() {
    const auto* inv = InventoryManager::InstanceIn(world());
    // Without an inventory the button is disabled; a wallet of exactly m_cost enables it.
    if (UiButton* b = m_button.get())
        b->interactable = inv && inv->GetQty(InventoryManager::CURRENCY) >= m_cost;
}

void GachaButton::OpenGacha() {
    const auto* inv = InventoryManager::InstanceIn(world());
    if (!inv || inv->GetQty(InventoryManager::CURRENCY) < m_cost) return;
    SpinWheelPopup::Open(world(), 1, true);
}

bool GachaButton::OnUiAction(const std::string& action, UiWidget&) {
    if (action != "OpenGacha") return false;
    OpenGacha();
    return true;
}

}  // namespace cc
