// ResultsMenu: what it asks of the services that are optional here. Each answers as if the
// service were absent until it is connected below.
#include "ui/ResultsMenu.h"

#include "platform/World.h"
#include "progression/MissionManager.h"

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
    // A completed mission's reward goes into the wallet and the next mission starts, in one
    // save; a mission paid before (or none complete) pays 0.
    MissionManager* missions = MissionManager::InstanceIn(world());
    return missions ? missions->PayCompletedMission() : 0;
}

}  // namespace cc
