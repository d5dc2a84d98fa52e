#include "ui/GameMenu.h"

#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiTweenToggle.h"
#include "ui/MenuManager.h"

namespace cc {

void GameMenu::Fields(FieldList<GameMenu>& f) {
    AddMenuFields(f);
}

CC_COMPONENT(GameMenu)

std::vector<UiTweenToggle*> GameMenu::Tweens() const {
    return gameObject().GetComponents<UiTweenToggle>();
}

void GameMenu::Awake() {
    WireTransitions();
}

void GameMenu::WireTransitions() {
    if (wired_) return;
    wired_ = true;
    // The tween that arrives last ends the transition; the others only move.
    UiTweenToggle* last = nullptr;
    for (UiTweenToggle* t : Tweens())
        if (!last || t->delay + t->duration >= last->delay + last->duration) last = t;
    Ref<GameMenu> self(this);
    if (last) {
        last->onOpened.push_back([self] {
            if (GameMenu* m = self.get()) m->TransitionInComplete();
        });
        last->onClosed.push_back([self] {
            if (GameMenu* m = self.get()) m->TransitionOutComplete();
        });
    }
    if (Animator* anim = m_animator.get()) {
        anim->onEvent("TransitionInComplete", [self](const AnimationEvent&) {
            if (GameMenu* m = self.get()) m->TransitionInComplete();
        });
        anim->onEvent("TransitionOutComplete", [self](const AnimationEvent&) {
            if (GameMenu* m = self.get()) m->TransitionOutComplete();
        });
    }
}

void GameMenu::OnEnable() {
    AnimateIn();
}

void GameMenu::AnimateIn() {
    if (m_animatedIn) return;
    WireTransitions();
    const std::vector<UiTweenToggle*> tweens = Tweens();
    // Set first: a transition that completes at once may close the menu again.
    m_animatedIn = true;
    if (!tweens.empty()) {
        for (UiTweenToggle* t : tweens) {
            // A menu just made may run this before its tweens woke: start them closed.
            if (!t->isOpen() && !t->isMoving()) t->Snap(false);
            t->Toggle();
        }
    } else if (Animator* anim = m_animator.get(); anim && !transitionInTrigger.empty()) {
        anim->SetTrigger(transitionInTrigger);
    } else {
        TransitionInComplete();
    }
}

void GameMenu::CloseMenu() {
    if (!m_canClose) return;
    const bool wasIn = m_animatedIn;
    m_animatedIn = false;
    const std::vector<UiTweenToggle*> tweens = Tweens();
    if (!tweens.empty()) {
        if (wasIn)
            for (UiTweenToggle* t : tweens) t->Toggle();
    } else if (Animator* anim = m_animator.get(); anim && !transitionOutTrigger.empty()) {
        anim->SetTrigger(transitionOutTrigger);
    } else {
        TransitionOutComplete();
    }
}

void GameMenu::TransitionInComplete() {
    m_canClose = true;
}

void GameMenu::TransitionOutComplete() {
    MenuManager* mm = MenuManager::InstanceIn(world());
    if (!mm) return;
    if (m_switchingMenu) {
        // From a lone menu the new one is pushed above it; otherwise it replaces this one.
        if (mm->GetActiveMenuCount() >= 2) mm->PopMenu(false);
        const GAME_MENU next = m_transitionToMenu;
        m_transitionToMenu = GAME_MENU::MAX;
        mm->ShowMenu(next, true);
    } else if (m_poppingMenu) {
        mm->PopMenu(true);
    } else if (m_transitionToMenu == GAME_MENU::MAX) {
        mm->RemoveMenu(this);
    } else {
        const GAME_MENU next = m_transitionToMenu;
        m_transitionToMenu = GAME_MENU::MAX;
        mm->ShowMenu(next, m_pushingMenu);
    }
}

void GameMenu::PopupMenu(GAME_MENU menu) {
    if (MenuManager* mm = MenuManager::InstanceIn(world())) mm->ShowMenu(menu, true);
}

void GameMenu::PushMenu(GAME_MENU menu) {
    if (!m_canClose) return;  // ignored, and not recorded for a later close
    m_switchingMenu = false;
    m_poppingMenu = false;
    m_pushingMenu = true;
    m_transitionToMenu = menu;
    CloseMenu();
}

void GameMenu::SwitchToMenu(GAME_MENU menu) {
    if (!m_canClose) return;  // ignored, and not recorded for a later close
    m_poppingMenu = false;
    m_pushingMenu = false;
    m_switchingMenu = true;
    m_transitionToMenu = menu;
    CloseMenu();
}

void GameMenu::ShowMenu(GAME_MENU menu) {
    if (!m_canClose) return;  // ignored, and not recorded for a later close
    m_switchingMenu = false;
    m_poppingMenu = false;
    m_pushingMenu = false;
    m_transitionToMenu = menu;
    CloseMenu();
}

void GameMenu::PopOffMenu() {
    if (!m_canClose) return;
    // A pop is a pop, whatever this menu was asked before.
    m_switchingMenu = false;
    m_pushingMenu = false;
    m_poppingMenu = true;
    CloseMenu();
}

bool GameMenu::OnUiAction(const std::string& action, UiWidget&) {
    if (action == "PopOffMenu") {
        PopOffMenu();
    } else if (action == "CloseMenu") {
        CloseMenu();
    } else if (action == "RetryButtonPressed") {
        RetryButtonPressed();
    } else {
        return false;
    }
    return true;
}

}  // namespace cc
