#pragma once
// Opens the character box (slot CHARACTER_BOX) over the menu it sits in. Presses while the player
// owns a box (the CHARACTER_BOX item) or holds m_cost coins; the label shows the price, or
// the boxes owned ("x2") while there are any. Action: "OpenCharacterBox".
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class UiButton;
class UiLabel;

class CharacterBoxButton : public Component, public UiActionReceiver {
  public:
    Ref<UiButton> m_button;  // found when first active
    Ref<UiLabel> m_costText;
    Ref<UiLabel> m_ownedText;
    int m_cost = 300;

    static void Fields(FieldList<CharacterBoxButton>& f);

    bool CanOpen() const;
    void OpenCharacterBox();

    void Awake() override;
    void Start() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

}  // namespace cc
