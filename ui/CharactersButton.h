#pragma once
// The title's button to the character menu: its icon shows the character the ball wears.
// (The button itself opens the menu through a MenuButton beside it.)
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"

namespace cc {

class UiSprite;

class CharactersButton : public Component {
  public:
    Ref<UiSprite> m_icon;

    static void Fields(FieldList<CharactersButton>& f);  // in the .cpp

    void Update() override;
};

}  // namespace cc
