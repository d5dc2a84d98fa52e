/*
 * Polls the character manager every frame and copies the equipped character's sprite to the icon,
 * so a change of character needs no notification.
 */
#include "ui/CharactersButton.h"

#include "platform/World.h"
#include "platform/ui/UiSprite.h"
#include "progression/CharacterManager.h"

namespace cc {

void CharactersButton::Fields(FieldList<CharactersButton>& f) {
    f.add("m_icon", &CharactersButton::m_icon);
}

CC_COMPONENT(CharactersButton)

void CharactersButton::Update() {
    UiSprite* icon = m_icon.get();
    const CharacterManager* cm = CharacterManager::InstanceIn(world());
    if (!icon || !cm) return;
    const CharacterManager::Character* c = cm->GetCharacter(cm->GetEquippedCharacterHash());
    // An equipped hash that finds no character falls back to the default one; an empty sprite
    // leaves the icon unchanged.
    if (!c) c = cm->GetCharacter(cm->DefaultCharacter);
    if (c && !c->m_sprite.empty() && icon->sprite != c->m_sprite) icon->sprite = c->m_sprite;
}

}  // namespace cc
