/*
 * Maps two keys onto the menu stack: Confirm clicks the tagged button of the top menu, and Back
 * closes that menu or pauses a run. Update reads the keys each frame and drops the results, which
 * tell other callers whether anything happened.
 */
#include "ui/MenuKeys.h"

#include "autoplay/MenuPilot.h"
#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiButton.h"
#include "ui/GameMenu.h"
#include "ui/HUD.h"
#include "ui/MainMenu.h"
#include "ui/MenuManager.h"
#include "ui/ShopMenu.h"

namespace cc {

CC_COMPONENT(MenuKeys)

namespace {

// Searches depth first: an object's own usable button wins over those below it, and an inactive
// object hides its whole subtree.
UiButton* FindTagged(const GameObject& obj) {
    if (!obj.activeInHierarchy()) return nullptr;
    if (obj.tag() == MenuKeys::kPrimaryTag)
        if (UiButton* b = obj.GetComponent<UiButton>(); b && b->interactable && b->enabled())
            return b;
    // Later siblings lie on top: an open page (the privacy page) wins over what it covers.
    const auto& kids = obj.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (UiButton* b = FindTagged(**it)) return b;
    return nullptr;
}

}  // namespace

UiButton* MenuKeys::PrimaryButton(const GameMenu& menu) {
    return FindTagged(menu.gameObject());
}

bool MenuKeys::Confirm() {
    MenuManager* menus = MenuManager::InstanceIn(world());
    GameMenu* menu = menus ? menus->GetActiveMenu() : nullptr;
    // MenuPilot decides whether a press is accepted at this moment, so keys follow the same rule
    // as automatic play.
    if (!menu || !MenuPilot::Pressable(world())) return false;
    UiButton* button = PrimaryButton(*menu);
    if (!button) return false;
    button->Click();
    return true;
}

bool MenuKeys::Back() {
    MenuManager* menus = MenuManager::InstanceIn(world());
    if (!menus) return false;
    GameMenu* menu = menus->GetActiveMenu();
    if (!menu) {
        // During a run: the pause menu (the HUD leaves the run going when there is none).
        const CharacterBall* ball = CharacterBall::InstanceIn(world());
        HUD* hud = menus->GetHud();
        // Pausing needs a living ball and a visible HUD; otherwise Escape does nothing.
        if (!ball || ball->IsDead() || !hud || !hud->gameObject().activeInHierarchy()) return false;
        hud->PauseGame();
        // PauseGame may open nothing, so success is judged by whether a menu is now up.
        return menus->GetActiveMenu() != nullptr;
    }
    if (auto* title = menu->gameObject().GetComponent<MainMenu>()) {
        GameObject* page = title->m_privacyPage.get();
        if (page && page->activeSelf()) {
            title->ClosePrivacyPolicy();
            return true;
        }
    }
    if (menus->GetActiveMenuCount() < 2 && !menu->m_isPopMenu) return false;  // the title stays
    // A menu can refuse to be closed by key through m_canClose.
    if (!menu->m_canClose) return false;
    // The shop closes through its own method instead of a plain pop.
    if (auto* shop = menu->gameObject().GetComponent<ShopMenu>()) {
        shop->ClosePowerupMenu();
        return true;
    }
    menu->PopOffMenu();
    return true;
}

void MenuKeys::Update() {
    const Input& in = world().input();
    if (in.textRequested()) return;  // a text field has the keys
    // Escape goes first, so with both keys down in one frame Space acts on whatever Back left on
    // top.
    if (in.GetKeyDown(Key::Escape)) Back();
    if (in.GetKeyDown(Key::Space)) Confirm();
}

}  // namespace cc
