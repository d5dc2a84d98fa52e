#pragma once
// Keyboard and gamepad on the menus (the window maps Enter and gamepad A to the tap key Space,
// gamepad B and Back to Escape):
// - Space on a menu presses its primary button: the active, interactable button tagged
//   "AutoPlayPress" (play on the title, next on the tutorial, retry on the results...).
// - Escape is back: it closes the title's privacy page, else the top menu when another lies
//   below it (or it is a popup menu); during a run, with no menu up, it opens the pause menu.
// A scene object of its own in the game scene.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

namespace cc {

class GameMenu;
class UiButton;

class MenuKeys : public Component {
  public:
    static constexpr const char* kPrimaryTag = "AutoPlayPress";

    static void Fields(FieldList<MenuKeys>&) {}

    // The primary button of `menu` (none when it has no tagged, usable button).
    static UiButton* PrimaryButton(const GameMenu& menu);
    // Escape: true when something was closed or opened.
    bool Back();
    // Space or Enter: true when a button was pressed.
    bool Confirm();

    void Update() override;
};

}  // namespace cc
