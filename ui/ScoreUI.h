#pragma once
// Shows the run's score ("{0:n0}"), refreshed every frame; with ShowBest, the best score stored,
// read when enabled.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "ui/WidgetText.h"

namespace cc {

class ScoreUI : public Component {
  public:
    bool ShowBest = false;  // show the best score instead of the run's

    static void Fields(FieldList<ScoreUI>& f) { f.add("ShowBest", &ScoreUI::ShowBest); }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void ShowScore();
    WidgetText m_text;
};

}  // namespace cc
