/*
 * Keeps the bottom bar in step with the active menu and turns its button actions into menu calls.
 * MenuManager calls ShowRetry whenever another menu comes to the top, which sets up both buttons
 * and stores the menu that a later retry press goes to. Update runs the toggle timer and closes an
 * open bar on a press above it, and both that press and the "ToggleBar" action pass through
 * ToggleBar.
 */
#include "ui/LowerBar.h"

#include "online/PlatformManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTweenToggle.h"
#include "ui/GameMenu.h"
#include "ui/MenuManager.h"

namespace cc {

void LowerBar::Fields(FieldList<LowerBar>& f) {
    f.add("m_referencePoint", &LowerBar::m_referencePoint)
        .add("m_animation", &LowerBar::m_animation)
        .add("m_homeButton", &LowerBar::m_homeButton)
        .add("m_retryButton", &LowerBar::m_retryButton)
        .add("m_timer", &LowerBar::m_timer)
        .add("m_retryMenu", &LowerBar::m_retryMenu);
}

CC_COMPONENT(LowerBar)

void LowerBar::ToggleBar() {
    UiTweenToggle* tween = m_animation.get();
    // At least 0.1 s must lie between toggles. A button action and the touch check in Update can
    // both ask within one frame: the first sets the timer to 0, so the second returns here instead
    // of undoing it.
    if (m_timer <= 0.1f || !tween) return;
    m_timer = 0;
    tween->Toggle();
}

void LowerBar::ShowRetry(GameMenu* retryMenu) {
    const MenuManager* mm = MenuManager::InstanceIn(world());
    // Without a menu manager, or for a null menu, the kind is MAX, so the home button shows.
    const GAME_MENU type = mm ? mm->GetMenuType(retryMenu) : GAME_MENU::MAX;
    if (GameObject* home = m_homeButton.get()) home->SetActive(type != GAME_MENU::MAIN);
    m_retryMenu = retryMenu;
    if (UiButton* retry = m_retryButton.get()) {
        // Undoes the lock that RetryButtonPressed set for the previous menu.
        retry->interactable = true;
        retry->gameObject().SetActive(retryMenu && retryMenu->m_showRetry);
    }
}

void LowerBar::ShowLeaderboardUI() {
    if (Platform* platform = PlatformManager::Current(world())) platform->ShowLeaderboardUI();
}

void LowerBar::RetryButtonPressed() {
    GameMenu* menu = m_retryMenu.get();
    if (!menu) return;
    if (UiButton* retry = m_retryButton.get()) retry->interactable = false;  // one press per menu
    menu->RetryButtonPressed();
}

void LowerBar::HomeButtonPressed() {
    MenuManager* mm = MenuManager::InstanceIn(world());
    GameMenu* active = mm ? mm->GetActiveMenu() : nullptr;
    if (!active) return;
    // A popup closes itself and uncovers the menu below; another menu is replaced by the title,
    // and the title ignores the press.
    if (active->m_isPopMenu)
        active->PopOffMenu();
    else if (mm->GetMenuType(active) != GAME_MENU::MAIN)
        active->SwitchToMenu(GAME_MENU::MAIN);
}

void LowerBar::Update() {
    m_timer += world().time().deltaTime;
    const UiTweenToggle* tween = m_animation.get();
    const GameObject* ref = m_referencePoint.get();
    const MenuManager* mm = MenuManager::InstanceIn(world());
    // With two or more menus stacked, a press above the bar leaves it open.
    if (!tween || !ref || !tween->isOpen() || (mm && mm->GetActiveMenuCount() > 1)) return;
    const UiRect* rect = ref->GetComponent<UiRect>();
    const float top = rect ? rect->screenPosition().y : ref->position().y;
    const Input& in = world().input();
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Began && t.position.y > top) {
            ToggleBar();
            // One toggle per frame is enough, so the remaining touches and the mouse test are
            // skipped.
            return;
        }
    if (in.GetMouseButtonDown(0) && in.mousePosition().y > top) ToggleBar();
}

bool LowerBar::OnUiAction(const std::string& action, UiWidget&) {
    if (action == "Home")
        HomeButtonPressed();
    else if (action == "Retry")
        RetryButtonPressed();
    else if (action == "Leaderboard")
        ShowLeaderboardUI();
    else if (action == "ToggleBar")
        ToggleBar();
    else
        return false;
    return true;
}

}  // namespace cc
