#pragma once
// The games-services platform as the game sees it: sign-in, the local player, posting to and
// loading the endless leaderboard, achievements and the (unused) cloud save. The game holds one
// through PlatformManager::CurrentPlatform() and never names an implementation.
//
//   if (Platform* p = PlatformManager::Current(world())) p->PostToLeaderboard(score);
//
// The base versions do nothing (IsAuthenticated is false), so an implementation overrides only
// what its service offers. Answers come later, on the game's thread: PlatformManager calls
// DeliverAnswers() once a frame, and an implementation runs its callbacks from there (a
// networked one polls its connection there; the local one answers on the next frame).
//
// Adding another service (a leaderboard server, say): derive from Platform, answer from
// DeliverAnswers(), and hand an instance to PlatformManager::SetPlatform() before its first frame
// (or pick it from PlatformManager's m_service setting). Callers do not change.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cc {

// One leaderboard score as a service returns it.
struct LeaderboardScore {
    std::string userID;
    int rank = 0;        // 1 for the best
    std::int64_t value;  // the posted value (score x 100)
};

// A player profile of the service.
struct UserProfile {
    std::string id;
    std::string userName;
};

// A screen image: RGBA, rows from the top.
struct ScreenImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

class Platform {
  public:
    using LeaderboardScoresLoaded =
        std::function<void(const std::vector<LeaderboardScore>&, const std::vector<UserProfile>&)>;
    // Where developer log lines go (never shown to the player).
    using Log = std::function<void(const std::string&)>;

    virtual ~Platform() = default;

    // --- The service's operations, in this order.
    virtual void Authenticate() {}
    virtual void SignOut() {}
    virtual void ShowLeaderboardUI() {}
    virtual void ShowAchievementsUI() {}
    virtual void PostToLeaderboard(int /*score*/) {}
    virtual void UnlockAchievement(const std::string& /*achId*/) {}
    virtual void IncrementAchievement(const std::string& /*achId*/, int /*steps*/) {}
    virtual void FlushAchievements() {}
    virtual void LoadFromCloud() {}
    virtual void LoadLeaderboard(bool /*friends*/, LeaderboardScoresLoaded /*callback*/) {}
    virtual void UnlockProgressBasedAchievements() {}
    virtual void ProcessCloudData(const std::vector<std::uint8_t>* /*cloudData*/) {}
    virtual void SaveToCloud(const std::string& /*filename*/) {}
    virtual bool IsAuthenticated() const { return false; }

    // --- The local player (empty while signed out).
    virtual std::string UserID() const { return {}; }
    virtual std::string UserName() const { return {}; }
    // Changes the signed-in player's display name, where the service lets players do that
    // (false, with the reason in `why`, when it does not or the name is refused).
    virtual bool SetUserName(const std::string& /*name*/, std::string* why = nullptr) {
        if (why) *why = "this service keeps its own names";
        return false;
    }
    // Runs the answers that have arrived. Called once a frame by PlatformManager.
    virtual void DeliverAnswers() {}

    // --- Common to every service.
    bool Authenticating() const { return mAuthenticating; }
    bool Authenticated() const { return IsAuthenticated(); }
    void ReportAllProgress() {
        FlushAchievements();
        UnlockProgressBasedAchievements();
    }
    // Reads the whole screen (through screenReader when one is installed; else a blank image)
    // into `screenshot`, sized to the screen.
    void CaptureScreenshot(int screenWidth, int screenHeight) {
        ScreenImage image;
        if (screenReader) image = screenReader(screenWidth, screenHeight);
        const int w = screenWidth > 0 ? screenWidth : 0, h = screenHeight > 0 ? screenHeight : 0;
        if (image.width != w || image.height != h ||
            image.rgba.size() != static_cast<size_t>(w) * h * 4)
            image = {w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
        screenshot_ = std::move(image);
        Say("Captured screen: " + std::to_string(w) + "x" + std::to_string(h));
    }

    std::function<ScreenImage(int width, int height)> screenReader;  // installed by a front end
    Log log;                                                         // none: lines are dropped
    const ScreenImage& screenshot() const { return screenshot_; }

  protected:
    void Say(const std::string& line) const {
        if (log) log(line);
    }
    bool mAuthenticating = false;  // a sign-in is under way

  private:
    ScreenImage screenshot_;
};

}  // namespace cc
