#pragma once
// The button of a level node on the level map ("LoadLevel" action): asks the node's marker
// whether it may be played, blocks further map presses (LevelManager::LoadingGift) and, after
// m_delayBeforePlay seconds, chooses the level and starts the run.
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class LevelMarker;

class LoadLevel : public Component, public UiActionReceiver {
  public:
    float m_delayBeforePlay = 1;  // seconds from the press to the start of the level
    Ref<LevelMarker> m_marker;    // the node's marker (found above when not set)

    static void Fields(FieldList<LoadLevel>& f);

    void Load();
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  private:
    Routine DelayedStart(int idx, int num);
};

}  // namespace cc
