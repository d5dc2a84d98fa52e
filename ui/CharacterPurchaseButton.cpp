/*
 * Keeps a price label in step with the catalogue and turns a press into a purchase. Update and
 * Purchase each look the character up by name through Find, so no catalogue pointer is held
 * between frames. OnUiAction passes the press to Purchase, which checks every condition before its
 * first write, then stores the unlock, lowers the wallet and hands the character to the menu.
 */
#include "ui/CharacterPurchaseButton.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiLabel.h"
#include "progression/CharacterManager.h"
#include "progression/InventoryManager.h"
#include "run/GameManager.h"
#include "ui/CharacterMenu.h"
#include "ui/MenuAudio.h"

namespace cc {

void CharacterPurchaseButton::Fields(FieldList<CharacterPurchaseButton>& f) {
    f.add("m_menu", &CharacterPurchaseButton::m_menu)
        .add("m_purchaseCharacter", &CharacterPurchaseButton::m_purchaseCharacter)
        .add("m_costText", &CharacterPurchaseButton::m_costText);
}

CC_COMPONENT(CharacterPurchaseButton)

namespace {
// Gives null without a manager or for an empty name, so callers can treat both like a missing
// character.
const CharacterManager::Character* Find(World& w, const std::string& name) {
    const CharacterManager* cm = CharacterManager::InstanceIn(w);
    return cm && !name.empty() ? cm->GetCharacter(name) : nullptr;
}
}  // namespace

void CharacterPurchaseButton::Update() {
    UiLabel* text = m_costText.get();
    const CharacterManager::Character* c = Find(world(), m_purchaseCharacter);
    if (!text || !c) return;
    const std::string& sep = UiContext::of(world()).localization().table().thousandsSeparator;
    const std::string shown = formatGrouped(c->cost, sep, 2);
    // Writes only on a difference, but a label that still has a term is rewritten even if its text
    // already matches.
    if (text->text != shown || !text->term.empty()) text->setText(shown);
}

bool CharacterPurchaseButton::Purchase() {
    World& w = world();
    const CharacterManager::Character* c = Find(w, m_purchaseCharacter);
    const CharacterManager* cm = CharacterManager::InstanceIn(w);
    MenuAudio* audio = MenuAudio::InstanceIn(w);
    const Vec3 at = gameObject().position();
    // A price of zero or less can't be bought here. An exact match is enough: 500 coins buy a
    // price of 500 and leave 0.
    const bool can =
        c && cm && !cm->IsUnlocked(*c) && c->cost > 0 && GameManager::GetWalletCount() >= c->cost;
    if (!can) {
        if (audio) audio->PlaySound("ButtonNegative", at);
        return false;
    }
    if (audio) audio->PlaySound("Purchase", at);
    // The unlock is written first: an interruption between the two writes never costs coins.
    if (InventoryManager* inv = InventoryManager::InstanceIn(w)) inv->SetQty(c->m_name, 1);
    GameManager::SetWalletCount(GameManager::GetWalletCount() - c->cost);
    if (CharacterMenu* menu = m_menu.get()) menu->OnPurchaseInventoryComplete(*c);
    return true;
}

bool CharacterPurchaseButton::OnUiAction(const std::string& action, UiWidget& /*source*/) {
    if (action != "Purchase") return false;
    // The result is dropped on purpose of the return below: a refused purchase still counts as a
    // handled action.
    Purchase();
    return true;
}

}  // namespace cc
