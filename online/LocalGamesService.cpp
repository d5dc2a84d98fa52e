/*
 * Signs the player in from the local store, posts and loads leaderboard scores, and keeps
 * achievement progress in memory. Authenticate and LoadLeaderboard only queue a request;
 * DeliverAnswers finishes a waiting sign-in first and then answers the loads. Sign-in succeeds
 * only after the store has opened, so the posting and renaming code uses store_ without a null
 * test once signedIn_ is true.
 */
#include "online/LocalGamesService.h"

#include <utility>

namespace cc {

LocalGamesService::LocalGamesService(Settings settings) : settings_(std::move(settings)) {}

LocalGamesService::~LocalGamesService() = default;

// An open store is reused, also after a sign-out. A store that failed to open is replaced by a new
// attempt at the next sign-in.
bool LocalGamesService::Open() {
    if (store_ && store_->ok()) return true;
    store_ = std::make_unique<LeaderboardStore>(settings_.dataDir,
                                                [this](const std::string& m) { Say(m); });
    if (!store_->ok()) Say("leaderboard unavailable: " + store_->lastError());
    return store_->ok();
}

void LocalGamesService::Authenticate() {
    if (signedIn_ || mAuthenticating) {
        Say("Ignoring repeated call to Authenticate().");
        return;
    }
    mAuthenticating = true;
    signInPending_ = true;  // answered on the next DeliverAnswers
}

// Clearing mAuthenticating first lets Authenticate be called again after a failure. Every failed
// path leaves p empty, so signedIn_ and profile_ change only once a profile was found or made and
// recorded as current.
void LocalGamesService::FinishSignIn() {
    mAuthenticating = false;
    std::optional<LeaderboardStore::Profile> p;
    if (!settings_.failSignIn && Open()) {
        LeaderboardStore& s = *store_;
        if (!settings_.profileName.empty()) {
            p = s.FindProfileByName(settings_.profileName);
            if (!p) p = s.CreateProfile(settings_.profileName);
        } else {
            const std::string current = s.CurrentProfileId();
            if (!current.empty()) p = s.FindProfile(current);
            if (!p) {
                // The id exists only after the profile is created, so the name takes two steps: a
                // profile whose id begins with 3fa9 is made as "Player" and then renamed "Player
                // 3fa9". If the rename fails, sign-in goes on with "Player".
                p = s.CreateProfile("Player");
                if (p) {
                    const std::string name = "Player " + p->id.substr(0, 4);
                    if (s.Rename(p->id, name)) p->name = name;
                }
            }
        }
        // A profile that cannot be recorded as the device's current one counts as a failed
        // sign-in.
        if (p && !s.SetCurrentProfileId(p->id)) p.reset();
        if (!p) Say("sign-in: " + s.lastError());
    }
    if (!p) {
        Say("login fail");
        return;
    }
    profile_ = *p;
    signedIn_ = true;
    Say("login success");
}

void LocalGamesService::SignOut() {
    signedIn_ = false;
    // Loads still waiting are dropped and their callbacks never run.
    pendingLoads_.clear();
}

void LocalGamesService::ShowLeaderboardUI() {
    // The list shows the sign-in panel to a signed-out player, so it opens either way.
    if (openList) openList();
}

void LocalGamesService::ShowAchievementsUI() {
    if (signedIn_) Say("achievements: " + std::to_string(reported_.size()) + " reported");
}

void LocalGamesService::PostToLeaderboard(int score) {
    // The highest score starts at 0, so a score of 0 or less is never posted. After 500, a 400 or
    // a second 500 is only logged, while 700 goes to the store.
    if (signedIn_ && mHighestPostedScore < score) {
        if (!store_->Post(settings_.leaderboard, profile_.id, score))
            Say("post failed: " + store_->lastError());  // the answer is not waited for
        mHighestPostedScore = score;
        return;
    }
    Say(std::string("Not reporting score, auth = ") + (signedIn_ ? "True" : "False") + " " +
        std::to_string(score) + " <= " + std::to_string(mHighestPostedScore));
}

void LocalGamesService::UnlockAchievement(const std::string& achId) {
    if (!signedIn_ || mUnlockedAchievements.count(achId)) return;
    reported_[achId] = 100;
    mUnlockedAchievements[achId] = true;
}

void LocalGamesService::IncrementAchievement(const std::string& achId, int steps) {
    // Steps add up even while signed out, 2 and then 3 making 5, and wait here for
    // FlushAchievements.
    mPendingIncrements[achId] += steps;
}

void LocalGamesService::FlushAchievements() {
    if (!signedIn_) return;
    for (const auto& [id, steps] : mPendingIncrements) reported_[id] += steps;
    mPendingIncrements.clear();
}

void LocalGamesService::LoadFromCloud() {
    Say("Loading game progress from the cloud.");
}

void LocalGamesService::ProcessCloudData(const std::vector<std::uint8_t>* cloudData) {
    if (!cloudData || cloudData->empty()) Say("No data saved to the cloud yet...");
}

void LocalGamesService::LoadLeaderboard(bool /*friends*/, LeaderboardScoresLoaded callback) {
    // Every profile on this device counts as a friend: both scopes list the same rows.
    if (!signedIn_ || !callback) return;
    pendingLoads_.push_back(std::move(callback));
}

void LocalGamesService::DeliverAnswers() {
    if (signInPending_) {
        signInPending_ = false;
        FinishSignIn();
    }
    if (pendingLoads_.empty()) return;
    // The queue is emptied before any callback runs, so a callback that asks for another load adds
    // to the fresh queue and is answered on the next call.
    std::vector<LeaderboardScoresLoaded> loads;
    loads.swap(pendingLoads_);
    if (!signedIn_ || !store_ || !store_->ok()) {
        Say("Error retrieving leaderboard");
        return;
    }
    std::vector<LeaderboardScore> scores;
    std::vector<UserProfile> profiles;
    for (const LeaderboardStore::Row& r : store_->Top(settings_.leaderboard)) {
        scores.push_back({r.profileId, r.rank, r.value});
        // A row without a name still gives a score, but no matching user profile.
        if (!r.name.empty()) profiles.push_back({r.profileId, r.name});
    }
    for (auto& cb : loads) cb(scores, profiles);
}

bool LocalGamesService::SetUserName(const std::string& name, std::string* why) {
    if (!signedIn_) {
        if (why) *why = "not signed in";
        return false;
    }
    if (!store_->Rename(profile_.id, name)) {
        if (why) *why = store_->lastError();
        return false;
    }
    profile_.name = name;
    return true;
}

}  // namespace cc
