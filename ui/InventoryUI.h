#pragma once
// Shows the count of one owned item ("{0:n0}") every frame. LivesUI is the same for the lives
// (REVIVE).
#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "progression/InventoryManager.h"
#include "ui/WidgetText.h"

namespace cc {

class InventoryUI : public Component {
  public:
    InventoryManager::INVENTORY m_inventory = InventoryManager::CURRENCY;  // the item shown

    static void Fields(FieldList<InventoryUI>& f) {
        f.add("m_inventory", &InventoryUI::m_inventory);
    }

    void Awake() override { m_text.Find(gameObject()); }
    void Update() override;

    // The count of `item` (0 without an inventory), as shown.
    static std::string CountText(World& world, InventoryManager::INVENTORY item);

  private:
    WidgetText m_text;
};

class LivesUI : public Component {
  public:
    static void Fields(FieldList<LivesUI>&) {}

    void Awake() override { m_text.Find(gameObject()); }
    void Update() override;

  private:
    WidgetText m_text;
};

}  // namespace cc
