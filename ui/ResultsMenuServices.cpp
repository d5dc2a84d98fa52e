// ResultsMenu: what it asks of the services that are optional here. Each answers as if the
// service were absent until it is connected below.
#include "ui/ResultsMenu.h"

#include "platform/World.h"
#include "progression/MissionManager.h"
#include "run/LevelManager.h"

namespace cc {

int ResultsMenu::LevelNumber() const {
    const LevelManager* levels = LevelManager::InstanceIn(world());
    return levels ? levels->LevelNumber : 0;
}

int ResultsMenu::LevelIndex() const {
    const LevelManager* levels = LevelManager::InstanceIn(world());
    return levels ? levels->LevelToLoad : 0;
}

bool ResultsMenu::IsFinalLevel() const {
    const LevelManager* levels = LevelManager::InstanceIn(world());
    return levels && levels->IsFinalLevel();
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
