#pragma once
// One entry of a flat, scrolling character list: the character's icon and name, pressable
// exactly while the character is unlocked.
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class CharacterMenu;
class UiButton;
class UiLabel;
class UiSprite;

class CharacterButton : public Component {
  public:
    Ref<UiButton> m_button;  // taken from the object when first active
    Ref<UiSprite> m_icon;
    Ref<UiLabel> m_title;
    std::string m_characterName;
    Ref<CharacterMenu> m_menu;

    static void Fields(FieldList<CharacterButton>& f);  // in the .cpp

    // Shows the character's icon and translated name (nothing when the catalogue lacks it).
    void SetCharacterName(const std::string& name, CharacterMenu* menu);
    // The character is unlocked.
    bool IsAvailable() const;

    void Awake() override;
    void Update() override;
};

}  // namespace cc
