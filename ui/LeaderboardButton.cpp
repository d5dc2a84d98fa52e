/*
 * Passes a button's action on to the current platform's leaderboard; without a platform the action
 * still counts as handled.
 */
#include "ui/LeaderboardButton.h"

#include "online/PlatformManager.h"

namespace cc {

CC_COMPONENT(LeaderboardButton)

void LeaderboardButton::ShowLeaderboardUI() {
    if (Platform* p = PlatformManager::Current(world())) p->ShowLeaderboardUI();
}

bool LeaderboardButton::OnUiAction(const std::string& action, UiWidget&) {
    if (action != "ShowLeaderboardUI") return false;
    ShowLeaderboardUI();
    return true;
}

}  // namespace cc
