#pragma once
// The tutorial (slot TUTORIAL): a popup over the title on first use that pages through its
// localised texts, one a tap, and records in the statistics that it was seen once the last page
// has been passed. Its full-screen tap area's action is "NextPressed".
#include <string>
#include <vector>

#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"
#include "ui/GameMenu.h"

namespace cc {

class UiLabel;

class TutorialPopup : public GameMenu {
  public:
    Ref<GameObject> m_nextText;          // the "tap for more" hint, hidden while a page changes
    Ref<UiLabel> m_text;                 // the page text
    std::vector<std::string> m_strings;  // the pages' terms, in order
    int m_currentString = 0;             // the next page to show

    static void Fields(FieldList<TutorialPopup>& f);

    void NextPressed();

    void Awake() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  private:
    Routine TapShow(float delay);
    Routine ChangeText();
    void ShowPage();
};

}  // namespace cc
