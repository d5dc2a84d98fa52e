#pragma once
// The built-in player's hands on the menus: on the active menu it presses, through the same
// input events a player makes (a press and, the next frame, a release at the button's screen
// centre), the active, interactable button whose object carries the tag "AutoPlayPress" (the
// title's play, the tutorial's next, the results' retry...). It waits until the menu's
// transition in has completed, and presses nothing while no menu is active.
//
//   MenuPilot pilot(world);
//   if (pilot.Drives()) events = pilot.NextEvents();
#include <vector>

#include "platform/Input.h"
#include "platform/Ref.h"

namespace cc {

class World;
class GameMenu;
class UiButton;

class MenuPilot {
  public:
    static constexpr const char* kPressTag = "AutoPlayPress";
    // Frames the pilot waits on a menu once it may be pressed, as a reader would.
    static constexpr int kReadFrames = 20;

    explicit MenuPilot(World& world) : world_(world) {}

    // True while a menu is active (the pilot, not the flight player, decides the input).
    bool Drives() const;
    // This frame's events (none, a press, or the release of the last press).
    std::vector<InputEvent> NextEvents();
    // The tagged button of `menu` that would be pressed (none when there is none).
    static UiButton* PressTarget(const GameMenu& menu);
    // True when the active menu's primary button may be pressed now: its transition in is
    // over, and neither the loading screen nor a fade covers it.
    static bool Pressable(const World& world);
    int presses() const { return presses_; }

  private:
    World& world_;
    Ref<GameMenu> menu_;
    int waited_ = 0;
    bool down_ = false;
    Vec2 at_;
    int presses_ = 0;
};

}  // namespace cc
