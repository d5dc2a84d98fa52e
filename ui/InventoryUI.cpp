/*
 * Both components rewrite their text from the inventory every frame, so they need no change
 * notices; LivesUI goes through InventoryUI::CountText, which keeps the two formatted alike.
 */
#include "ui/InventoryUI.h"

#include "platform/GameObject.h"

namespace cc {

CC_COMPONENT(InventoryUI)
CC_COMPONENT(LivesUI)

std::string InventoryUI::CountText(World& world, InventoryManager::INVENTORY item) {
    const InventoryManager* inv = InventoryManager::InstanceIn(world);
    return WidgetText::Number(world, inv ? inv->GetQty(item) : 0);
}

void InventoryUI::Update() {
    m_text.Set(CountText(world(), m_inventory));
}

void LivesUI::Update() {
    m_text.Set(InventoryUI::CountText(world(), InventoryManager::REVIVE));
}

}  // namespace cc
