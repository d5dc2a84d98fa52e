#pragma once
// Holds the games-services platform (CurrentPlatform) for the life of the program: when first
// active it makes the service and signs the player in; each frame it lets the service deliver
// its answers. A long-lived manager: kept across scene loads, a later copy removes itself.
//
//   if (Platform* p = PlatformManager::Current(world())) p->ShowLeaderboardUI();
//
// The service is LocalGamesService (this device's profiles and leaderboard, in the data
// directory) unless another was set with SetPlatform before the first frame.
#include <memory>
#include <string>

#include "core/MonoSingleton.h"
#include "online/Platform.h"
#include "platform/TypeRegistry.h"

namespace cc {

class PlatformManager : public MonoSingleton<PlatformManager> {
  public:
    // --- Fields, in declaration order.
    std::string LEADERBOARD_ENDLESS = "endless";  // the endless leaderboard's identifier
    std::string m_profile;       // sign in as this profile (empty: the device's current one)
    bool m_logToStderr = false;  // developer log lines on standard error

    static void Fields(FieldList<PlatformManager>& f);

    Platform* CurrentPlatform() const { return platform_.get(); }
    // The current platform of `world`'s manager, or none.
    static Platform* Current(const World& world);
    // The local player's id and name (empty when signed out or without a platform).
    std::string UserID() const;
    std::string UserName() const;

    // Replaces the service (before the first frame: it is signed in when the manager starts).
    void SetPlatform(std::unique_ptr<Platform> platform);
    // Chooses the profile to sign in as, before the world's first frame (the command line's
    // --profile).
    static void SelectProfile(World& world, const std::string& name);

    void Start() override;
    void Update() override;

  private:
    void MakePlatform();
    std::unique_ptr<Platform> platform_;
};

}  // namespace cc
