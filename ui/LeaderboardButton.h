#pragma once
// A leaderboard button (the title's, the results'): its action "ShowLeaderboardUI" asks the
// games-services platform, when there is one, to show its leaderboard.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class LeaderboardButton : public Component, public UiActionReceiver {
  public:
    static void Fields(FieldList<LeaderboardButton>&) {}
    void ShowLeaderboardUI();
    bool OnUiAction(const std::string& action, UiWidget& source) override;
};

}  // namespace cc
