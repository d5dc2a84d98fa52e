#pragma once
// The games service of this device: player profiles and the endless leaderboard kept in the data
// directory (LeaderboardStore), with no network. Behaves like an outside service: a sign-in and a
// leaderboard load answer on the next DeliverAnswers(), not at once.
//
// Sign-in uses the profile named by Settings::profileName (made on first use), else the
// device's current profile, else a new one called "Player <4 hex digits of its id>" (the name
// can be changed later: SetUserName, or the name panel of the leaderboard list). The chosen profile
// becomes the device's current one.
//
// Posting follows the service rule: while signed in, a score is sent only when it beats the
// highest one sent since this process started; the store keeps each profile's best.
// Achievements are held in memory for the life of the process; the cloud save keeps nothing.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "online/LeaderboardStore.h"
#include "online/Platform.h"

namespace cc {

class LocalGamesService : public Platform {
  public:
    struct Settings {
        std::string dataDir;      // empty: the board lives in memory
        std::string leaderboard;  // the endless leaderboard's identifier
        std::string profileName;  // sign in as this profile (empty: the device's current one)
        bool failSignIn = false;  // tests: the sign-in answer is a failure
    };

    explicit LocalGamesService(Settings settings);
    ~LocalGamesService() override;

    void Authenticate() override;
    void SignOut() override;
    void ShowLeaderboardUI() override;
    void ShowAchievementsUI() override;
    void PostToLeaderboard(int score) override;
    void UnlockAchievement(const std::string& achId) override;
    void IncrementAchievement(const std::string& achId, int steps) override;
    void FlushAchievements() override;
    void LoadFromCloud() override;
    void LoadLeaderboard(bool friends, LeaderboardScoresLoaded callback) override;
    void ProcessCloudData(const std::vector<std::uint8_t>* cloudData) override;
    bool IsAuthenticated() const override { return signedIn_; }
    std::string UserID() const override { return signedIn_ ? profile_.id : std::string(); }
    std::string UserName() const override { return signedIn_ ? profile_.name : std::string(); }
    void DeliverAnswers() override;

    // Changes the signed-in player's display name (false, with a reason, when it is not valid
    // or cannot be stored).
    bool SetUserName(const std::string& name, std::string* why = nullptr) override;
    // Opens the game's leaderboard list (installed by PlatformManager).
    std::function<void()> openList;

    int highestPostedScore() const { return mHighestPostedScore; }
    const std::map<std::string, bool>& unlockedAchievements() const {
        return mUnlockedAchievements;
    }
    const std::map<std::string, int>& pendingIncrements() const { return mPendingIncrements; }
    // What the service side holds: steps reported per achievement (100 = unlocked).
    const std::map<std::string, int>& reportedAchievements() const { return reported_; }
    LeaderboardStore* store() const { return store_.get(); }

  private:
    void FinishSignIn();
    bool Open();

    Settings settings_;
    std::unique_ptr<LeaderboardStore> store_;
    LeaderboardStore::Profile profile_;
    bool signedIn_ = false;
    bool signInPending_ = false;
    std::vector<LeaderboardScoresLoaded> pendingLoads_;
    std::map<std::string, bool> mUnlockedAchievements;
    std::map<std::string, int> mPendingIncrements;
    int mHighestPostedScore = 0;
    std::map<std::string, int> reported_;
};

}  // namespace cc
