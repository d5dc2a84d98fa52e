// Sounds that scene players make: the HUD's mission toast plays its completion and new-mission
// sounds through players placed in the HUD, and moving saws whoosh as they pass.
#include <gtest/gtest.h>

#include "audio/AudioPlayer.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "ui/HUD.h"
#include "ui/MenuManager.h"
#include "ui/MissionUI.h"

namespace cc {
namespace {

TEST(AudioScenePlayers, TheMissionToastPlaysItsSoundsThroughItsPlayers) {
    PrefStore prefs;
    World w(3);
    w.setPrefs(&prefs);
    w.makeCurrent();
    Resources::shared().LoadScene(w, "Game");  // runs start on their own
    HUD* hud = nullptr;
    for (int i = 0; i < 300 && !hud; ++i) {
        w.Step();
        if (auto* menus = MenuManager::InstanceIn(w)) hud = menus->GetHud();
    }
    ASSERT_NE(hud, nullptr);
    for (int i = 0; i < 120; ++i) w.Step();  // past the start-up, while sound is held back
    MissionUI* toast = hud->MissionToast.get();
    ASSERT_NE(toast, nullptr);
    struct Case {
        GameObject* holder;
        const char* sound;
        void (MissionUI::*play)();
    };
    const Case cases[] = {{toast->CompleteSFX.get(), "MissionComplete", &MissionUI::PlayComplete},
                          {toast->NewMissionSFX.get(), "MissionNew", &MissionUI::LoadNewMission}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        ASSERT_NE(c.holder, nullptr) << "wired in the HUD";
        AudioPlayer* player = c.holder->GetComponent<AudioPlayer>();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->m_sound, c.sound);
        EXPECT_FALSE(player->IsPlaying());
        (toast->*c.play)();
        w.Step();
        EXPECT_TRUE(player->IsPlaying() || player->Source()) << "the toast played it";
    }
}

TEST(AudioScenePlayers, AMovingSawWhooshesAboutOncePerPass) {
    PrefStore prefs;
    World w(3);
    w.setPrefs(&prefs);
    w.makeCurrent();
    Instantiate(w, *Resources::shared().LoadPrefab("AudioManager"));
    GameObject& saw = Instantiate(w, *Resources::shared().LoadPrefab("Templates/Hazards/MovingSaw"),
                                  Vec3{0, 0, 0}, 0.f);
    AudioPlayer* player = saw.GetComponentInChildren<AudioPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->m_sound, "sawMove");
    int starts = 0;
    bool was = false;
    for (int i = 0; i < 600; ++i) {  // 10 s: about six and a half passes of 1.5 s
        w.Step();
        const bool now = player->Source() != nullptr && player->IsPlaying();
        starts += now && !was;
        was = now;
    }
    EXPECT_GE(starts, 5);
    EXPECT_LE(starts, 8);
}

}  // namespace
}  // namespace cc
