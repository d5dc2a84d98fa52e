// ResultsMenu: what it asks of the services that are optional here. Each answers as if the
// service were absent until it is connected below.
#include "ui/ResultsMenu.h"

namespace cc {

int ResultsMenu::LevelNumber() const {
    // LevelManager: LevelNumber.
    return 0;
}

int ResultsMenu::LevelIndex() const {
    // LevelManager: LevelToLoad.
    return 0;
}

bool ResultsMenu::IsFinalLevel() const {
    // LevelManager: IsFinalLevel.
    return false;
}

bool ResultsMenu::RewardedVideoReady() const {
    // AdManager: exists and a rewarded video is ready for AD_PLACEMENT_ID.
    return false;
}

void ResultsMenu::ShowRewardedVideo() {
    // AdManager: show a rewarded video for AD_PLACEMENT_ID with RewardedVideoSuccess as the
    // reward callback.
}

int ResultsMenu::PayMissionReward() {
    // MissionManager: when the current objective is complete, add its reward to the wallet
    // (stored), start the next mission and return the reward; else 0.
    return 0;
}

}  // namespace cc
