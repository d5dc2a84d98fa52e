/*
 * Fills one list entry from the character catalogue and keeps its button in step with the unlock
 * state. SetCharacterName stores the name, and Update looks that name up again each frame, so a
 * later unlock enables the button without the entry being filled again.
 */
#include "ui/CharacterButton.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiSprite.h"
#include "progression/CharacterManager.h"
#include "ui/CharacterMenu.h"

namespace cc {

void CharacterButton::Fields(FieldList<CharacterButton>& f) {
    f.add("m_button", &CharacterButton::m_button)
        .add("m_icon", &CharacterButton::m_icon)
        .add("m_title", &CharacterButton::m_title)
        .add("m_characterName", &CharacterButton::m_characterName)
        .add("m_menu", &CharacterButton::m_menu);
}

CC_COMPONENT(CharacterButton)

void CharacterButton::Awake() {
    if (!m_button) m_button = gameObject().GetComponent<UiButton>();
}

void CharacterButton::SetCharacterName(const std::string& name, CharacterMenu* menu) {
    m_characterName = name;
    m_menu = menu;
    const CharacterManager* cm = CharacterManager::InstanceIn(world());
    const CharacterManager::Character* c = cm ? cm->GetCharacter(name) : nullptr;
    // The name and menu are stored by now, so an unknown name keeps the earlier icon and title
    // while IsAvailable reports false.
    if (!c) return;
    if (UiSprite* icon = m_icon.get()) icon->sprite = c->m_sprite;
    if (UiLabel* title = m_title.get()) title->setTerm(c->m_stringEntry);
}

bool CharacterButton::IsAvailable() const {
    const CharacterManager* cm = CharacterManager::InstanceIn(world());
    const CharacterManager::Character* c = cm ? cm->GetCharacter(m_characterName) : nullptr;
    return c && cm->IsUnlocked(*c);
}

void CharacterButton::Update() {
    if (UiButton* b = m_button.get()) b->interactable = IsAvailable();
}

}  // namespace cc
