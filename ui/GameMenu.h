#pragma once
// Base of every menu: a user-interface object that MenuManager makes from a template and keeps
// in its stack. A menu never removes itself: asked to close, it plays its transition out and
// records what should follow (push, switch, show, pop or a plain close); the end of the
// transition (TransitionOutComplete) asks MenuManager for that change.
//
//   menu.PushMenu(GAME_MENU::SHOP);   // this menu closes, the shop opens above it
//   menu.PopOffMenu();                // closes and drops this menu; the one below opens again
//
// Transitions: the open/close tweens (UiTweenToggle) on the menu's own object, toggled
// together, or else the animator's triggers, or else nothing (the step completes at once). The
// last tween to arrive, or the animator's events "TransitionInComplete" and
// "TransitionOutComplete", end the transition. Until the transition in is complete every close
// request is ignored.
//
// Buttons below a menu reach it through their action names: "PopOffMenu", "CloseMenu",
// "RetryButtonPressed".
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"
#include "ui/MenuKind.h"

namespace cc {

class Animator;
class UiTweenToggle;

class GameMenu : public Component, public UiActionReceiver {
  public:
    // --- Authored per template (never changed by the game).
    bool m_isSagaMap = false;        // the level map: parented to the level-map pivot
    bool m_is3DMenu = false;         // lives under the 3D menu pivot, hides the other menus
    bool m_use3DDeco = false;        // show the 3D decoration while active
    bool m_showLowerBar = false;     // the lower bar shows while this menu is active
    bool m_showRetry = false;        // the lower bar's retry button shows
    bool m_isPopMenu = false;        // the home button pops this menu instead of going home
    bool m_stopBackgrounds = false;  // no backdrop strips are added while active
    Ref<Animator> m_animator;        // plays the transition triggers
    std::string transitionInTrigger;
    std::string transitionOutTrigger;
    // --- The recorded close request.
    bool m_poppingMenu = false;
    bool m_pushingMenu = false;
    bool m_switchingMenu = false;
    GAME_MENU m_transitionToMenu = GAME_MENU::MAX;
    bool m_animatedIn = false;  // the transition in was started and not undone by a close
    bool m_canClose = false;    // the transition in has completed

    static void Fields(FieldList<GameMenu>& f);  // in the .cpp (Animator complete there)
    template <class T>
    static void AddMenuFields(FieldList<T>& f);

    // --- Requests.
    // Opens `menu` above this one at once; this menu stays open under it.
    void PopupMenu(GAME_MENU menu);
    // Closes this menu and pushes `menu` above it (this one stays live, closed).
    void PushMenu(GAME_MENU menu);
    // Closes this menu and replaces it by `menu`.
    virtual void SwitchToMenu(GAME_MENU menu);
    // Closes this menu and shows `menu` alone (the stack is emptied).
    void ShowMenu(GAME_MENU menu);
    // Closes this menu and pops it off the stack (only once it may close).
    void PopOffMenu();
    // Plays the transition out (ignored until the transition in has completed).
    virtual void CloseMenu();
    virtual void TransitionInComplete();
    // Carries out the recorded stack change.
    virtual void TransitionOutComplete();
    virtual void RetryButtonPressed() {}
    // Plays the transition in unless it already ran.
    void AnimateIn();

    void Awake() override;
    void OnEnable() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  protected:
    // The tween toggles on this object (the transition), and the one whose arrival ends it.
    std::vector<UiTweenToggle*> Tweens() const;

  private:
    bool wired_ = false;
    void WireTransitions();
};

template <class T>
void GameMenu::AddMenuFields(FieldList<T>& f) {
    f.add("m_isSagaMap", &GameMenu::m_isSagaMap)
        .add("m_is3DMenu", &GameMenu::m_is3DMenu)
        .add("m_use3DDeco", &GameMenu::m_use3DDeco)
        .add("m_showLowerBar", &GameMenu::m_showLowerBar)
        .add("m_showRetry", &GameMenu::m_showRetry)
        .add("m_isPopMenu", &GameMenu::m_isPopMenu)
        .add("m_stopBackgrounds", &GameMenu::m_stopBackgrounds)
        .add("m_animator", &GameMenu::m_animator)
        .add("transitionInTrigger", &GameMenu::transitionInTrigger)
        .add("transitionOutTrigger", &GameMenu::transitionOutTrigger)
        .add("m_poppingMenu", &GameMenu::m_poppingMenu)
        .add("m_pushingMenu", &GameMenu::m_pushingMenu)
        .add("m_switchingMenu", &GameMenu::m_switchingMenu)
        .add("m_transitionToMenu", &GameMenu::m_transitionToMenu)
        .add("m_animatedIn", &GameMenu::m_animatedIn)
        .add("m_canClose", &GameMenu::m_canClose);
}

}  // namespace cc
