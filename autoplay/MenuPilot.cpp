/*
 * Turns the active menu into pointer input, one event per call at most. A call first settles any
 * outstanding release, then tracks which menu is active, and presses only after enough pressable
 * frames have been counted.
 */
#include "autoplay/MenuPilot.h"

#include "run/FadeManager.h"
#include "run/SceneLoader.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "ui/GameMenu.h"
#include "ui/MenuKeys.h"
#include "ui/MenuManager.h"

namespace cc {

UiButton* MenuPilot::PressTarget(const GameMenu& menu) {
    return MenuKeys::PrimaryButton(menu);
}

bool MenuPilot::Pressable(const World& w) {
    const MenuManager* menus = MenuManager::InstanceIn(w);
    const GameMenu* menu = menus ? menus->GetActiveMenu() : nullptr;
    if (!menu || !menu->m_canClose || !MenuKeys::PrimaryButton(*menu)) return false;
    // Nothing is pressed under the loading screen or a fade.
    if (SceneLoader::InstanceIn(w)) return false;
    const FadeManager* fade = FadeManager::InstanceIn(w);
    return !fade || (!fade->IsFading() && fade->Opacity() == 0);
}

bool MenuPilot::Drives() const {
    const MenuManager* menus = MenuManager::InstanceIn(world_);
    // A held press keeps this true even if its menu has gone, so the caller still fetches the
    // release.
    return down_ || (menus && menus->GetActiveMenu());
}

std::vector<InputEvent> MenuPilot::NextEvents() {
    std::vector<InputEvent> out;
    if (down_) {  // the release that makes the click
        InputEvent up;
        up.type = InputEvent::Type::PointerUp;
        up.pos = at_;
        out.push_back(up);
        down_ = false;
        return out;
    }
    const MenuManager* menus = MenuManager::InstanceIn(world_);
    GameMenu* menu = menus ? menus->GetActiveMenu() : nullptr;
    // A different menu restarts the count; frames that aren't pressable merely pause it.
    if (menu != menu_.get()) {
        menu_ = menu;
        waited_ = 0;
    }
    if (!Pressable(world_)) return out;
    // With kReadFrames at 20, calls 1 to 19 return nothing and call 20 presses.
    if (++waited_ < kReadFrames) return out;
    // Pressable found an active menu in this same world, so menu isn't null here.
    UiButton* target = PressTarget(*menu);
    const UiRect* rect = target ? target->gameObject().GetComponent<UiRect>() : nullptr;
    // waited_ stays at the threshold, so the next pressable call tries again.
    if (!rect) return out;
    at_ = rect->screenBounds().centre();
    InputEvent down;
    down.type = InputEvent::Type::PointerDown;
    down.pos = at_;
    out.push_back(down);
    down_ = true;
    waited_ = 0;
    ++presses_;
    return out;
}

}  // namespace cc
