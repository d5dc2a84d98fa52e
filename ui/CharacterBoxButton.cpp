/*
 * Gates the way into the character box menu by what the player owns. Update enables the button
 * from CanOpen, and a press arriving through OnUiAction runs the same test again before the menu
 * is shown. The inventory is only read here: opening takes neither a box nor coins.
 */
#include "ui/CharacterBoxButton.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "progression/InventoryManager.h"
#include "ui/MenuManager.h"

namespace cc {

void CharacterBoxButton::Fields(FieldList<CharacterBoxButton>& f) {
    f.add("m_button", &CharacterBoxButton::m_button)
        .add("m_costText", &CharacterBoxButton::m_costText)
        .add("m_ownedText", &CharacterBoxButton::m_ownedText)
        .add("m_cost", &CharacterBoxButton::m_cost);
}

CC_COMPONENT(CharacterBoxButton)

void CharacterBoxButton::Awake() {
    if (!m_button) m_button = gameObject().GetComponent<UiButton>();
}

void CharacterBoxButton::Start() {
    if (UiLabel* l = m_costText.get()) l->setText(formatGrouped(m_cost, ",", 2));
}

bool CharacterBoxButton::CanOpen() const {
    const auto* inv = InventoryManager::InstanceIn(world());
    // Either one is enough: with m_cost at 300, one box and no coins passes, while no box and 299
    // coins fails.
    return inv && (inv->GetQty(InventoryManager::CHARACTER_BOX) > 0 ||
                   inv->GetQty(InventoryManager::CURRENCY) >= m_cost);
}

void CharacterBoxButton::Update() {
    if (UiButton* b = m_button.get()) b->interactable = CanOpen();
    if (UiLabel* l = m_ownedText.get()) {
        const auto* inv = InventoryManager::InstanceIn(world());
        const int owned = inv ? inv->GetQty(InventoryManager::CHARACTER_BOX) : 0;
        const std::string text = owned > 0 ? "x" + std::to_string(owned) : "";
        // The label is set only when its text differs, so an unchanged count costs nothing.
        if (l->text != text) l->setText(text);
    }
}

void CharacterBoxButton::OpenCharacterBox() {
    if (!CanOpen()) return;
    if (MenuManager* mm = MenuManager::InstanceIn(world()))
        mm->ShowMenu(GAME_MENU::CHARACTER_BOX, true);
}

bool CharacterBoxButton::OnUiAction(const std::string& action, UiWidget&) {
    if (action != "OpenCharacterBox") return false;
    OpenCharacterBox();
    return true;
}

}  // namespace cc
