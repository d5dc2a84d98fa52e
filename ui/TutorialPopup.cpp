/*
 * Pages through a list of terms, one for each press, and closes on the press after the last.
 * m_currentString is the page to show next, so it is already 1 while the first page is up. A press
 * starts two coroutines, one that swaps the text after a short delay and one that hides the hint
 * for a moment. With three pages and a label, two presses turn pages and the third closes.
 */
#include "ui/TutorialPopup.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiLabel.h"
#include "progression/StatisticManager.h"

namespace cc {

void TutorialPopup::Fields(FieldList<TutorialPopup>& f) {
    AddMenuFields(f);
    f.add("m_nextText", &TutorialPopup::m_nextText)
        .add("m_text", &TutorialPopup::m_text)
        .add("m_strings", &TutorialPopup::m_strings)
        .add("m_currentString", &TutorialPopup::m_currentString);
}

CC_COMPONENT(TutorialPopup)

void TutorialPopup::Awake() {
    GameMenu::Awake();
    m_currentString = 0;
    if (m_text) ShowPage();
    StartCoroutine(TapShow(1.f));
}

// The counter advances even when nothing is shown. It moves only here, 0.1 s after a press, so two
// quick presses can both pass the test in NextPressed; the range check then keeps the second from
// reading past the last term.
void TutorialPopup::ShowPage() {
    if (UiLabel* text = m_text.get(); text && m_currentString < static_cast<int>(m_strings.size()))
        text->setTerm(m_strings[static_cast<size_t>(m_currentString)]);
    ++m_currentString;
}

Routine TutorialPopup::TapShow(float delay) {
    if (GameObject* hint = m_nextText.get()) hint->SetActive(false);
    co_await Wait::Seconds(delay);
    // Fetched again after the wait, since the hint may have gone in the meantime.
    if (GameObject* hint = m_nextText.get()) hint->SetActive(true);
}

Routine TutorialPopup::ChangeText() {
    co_await Wait::Seconds(0.1f);
    ShowPage();
}

void TutorialPopup::NextPressed() {
    if (m_currentString >= static_cast<int>(m_strings.size())) {
        if (!m_canClose) return;  // the close waits for the transition in
        // Recorded only once the close is accepted, so a press that comes too early leaves the
        // statistic alone.
        if (auto* stats = StatisticManager::InstanceIn(world()))
            stats->Set(StatisticManager::STAT::TUTORIAL_LEVEL_SEEN, 1);
        PopOffMenu();
        return;
    }
    if (!m_text) {  // no text to show: each press passes a page, so the close still comes
        ++m_currentString;
        return;
    }
    if (Animator* anim = m_animator.get()) anim->SetTrigger("TutorialNext");
    StartCoroutine(ChangeText());
    StartCoroutine(TapShow(0.2f));
}

bool TutorialPopup::OnUiAction(const std::string& action, UiWidget& source) {
    if (action == "NextPressed") {
        NextPressed();
        return true;
    }
    return GameMenu::OnUiAction(action, source);
}

}  // namespace cc
