/*
 * Owns the games service and drives it from the component's life cycle. Start makes the local
 * service unless SetPlatform already supplied one, attaches the log and asks for sign-in; Update
 * then lets answers arrive each frame. The identifier and profile fields are read only when the
 * local service is made, so they must be set before Start.
 */
#include "online/PlatformManager.h"

#include <iostream>

#include "online/LocalGamesService.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "ui/GameMenu.h"
#include "ui/MenuManager.h"

namespace cc {

void PlatformManager::Fields(FieldList<PlatformManager>& f) {
    f.add("LEADERBOARD_ENDLESS", &PlatformManager::LEADERBOARD_ENDLESS)
        .add("m_profile", &PlatformManager::m_profile)
        .add("m_logToStderr", &PlatformManager::m_logToStderr);
}

CC_COMPONENT(PlatformManager)

Platform* PlatformManager::Current(const World& world) {
    // A world without a manager gives null, as does a manager whose platform is not made yet, so
    // callers test the result.
    const PlatformManager* pm = InstanceIn(world);
    return pm ? pm->CurrentPlatform() : nullptr;
}

std::string PlatformManager::UserID() const {
    return platform_ ? platform_->UserID() : std::string();
}

std::string PlatformManager::UserName() const {
    return platform_ ? platform_->UserName() : std::string();
}

void PlatformManager::SetPlatform(std::unique_ptr<Platform> platform) {
    platform_ = std::move(platform);
}

void PlatformManager::SelectProfile(World& world, const std::string& name) {
    if (PlatformManager* pm = InstanceIn(world)) pm->m_profile = name;
}

namespace {
// Opens the leaderboard list over the active menu (or alone when no menu is up).
void OpenList(World& world) {
    MenuManager* menus = MenuManager::InstanceIn(world);
    if (!menus || !menus->Menus[MenuSlot(GAME_MENU::LEADERBOARD)]) return;
    GameMenu* active = menus->GetActiveMenu();
    // If the list is already the active menu, a second request does nothing.
    if (active && menus->GetMenuType(active) == GAME_MENU::LEADERBOARD) return;
    if (active)
        active->PopupMenu(GAME_MENU::LEADERBOARD);
    else
        menus->ShowMenu(GAME_MENU::LEADERBOARD, false);
}
}  // namespace

void PlatformManager::MakePlatform() {
    LocalGamesService::Settings s;
    // Without persistent preferences dataDir stays empty, which keeps the leaderboard in memory.
    if (world().prefs().persistent()) s.dataDir = world().prefs().directory();
    s.leaderboard = LEADERBOARD_ENDLESS;
    s.profileName = m_profile;
    auto local = std::make_unique<LocalGamesService>(s);
    // The callback goes through a Ref and tests it on each call, so it does nothing when the
    // manager can no longer be reached.
    Ref<PlatformManager> self(this);
    local->openList = [self]() {
        if (PlatformManager* pm = self.get()) OpenList(pm->world());
    };
    platform_ = std::move(local);
}

void PlatformManager::Start() {
    MonoSingleton::Start();
    // A duplicate manager stops here, before it could make a second service or sign in.
    if (!KeepAliveOrDestroyDuplicate()) return;
    if (!platform_) MakePlatform();
    // The log is attached before Authenticate so that sign-in lines reach it; a log already set on
    // the platform is kept.
    if (m_logToStderr && !platform_->log)
        platform_->log = [](const std::string& line) {
            std::cerr << "cannonclimb: " << line << "\n";
        };
    platform_->Authenticate();
}

void PlatformManager::Update() {
    if (platform_) platform_->DeliverAnswers();
}

}  // namespace cc
