#pragma once
// The scene's choice of title menu: the template registered under MAIN. With m_titleMenu
// CHARACTERS the character menu is the title (its play button starts the runs); with MAIN
// (the default) the title menu's own template stays and the character menu is opened from it.
// Placed after the menu stack in the scene; it acts when it awakes, before the title opens.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "ui/MenuKind.h"

namespace cc {

class TitleMenuChoice : public Component {
  public:
    GAME_MENU m_titleMenu = GAME_MENU::MAIN;

    static void Fields(FieldList<TitleMenuChoice>& f) {
        f.add("m_titleMenu", &TitleMenuChoice::m_titleMenu);
    }

    // Registers the template of `menu` under MAIN (nothing when that slot is empty).
    static void Apply(World& world, GAME_MENU menu);

    void Awake() override;
};

}  // namespace cc
