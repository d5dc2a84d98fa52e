#pragma once
// The leaderboard list inside the game's menus: asks the games-services platform for the
// endless leaderboard and makes one LeaderboardEntry row per score, best first. The signed-in
// player's row comes from its own template and shows the better of the posted score and the run
// being played. While the scores load, the loading display shows; a signed-out player sees the
// message panel with the sign-in button instead.
//
// Also the profile strip: who is signed in, with sign-in and sign-out. Button actions:
// "SignIn", "SignOut", "Refresh", "EditName".
#include <string>
#include <vector>

#include "online/Platform.h"
#include "platform/Component.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/UiWidget.h"

namespace cc {

class UiLabel;
class UiScrollView;
class ProfileNamePanel;

class LeaderboardListUI : public Component, public UiActionReceiver {
  public:
    Ref<GameObject> leaderboardPanel;        // shown when scores arrive
    TemplateRef entryTemplate;               // a row for another player
    TemplateRef ownEntryTemplate;            // the signed-in player's row
    Ref<GameObject> leaderboardEntryParent;  // the rows' container (a scroll view's content)
    Ref<GameObject> messagePanel;            // hidden when scores arrive
    Ref<GameObject> loadingDisplay;          // shown while loading
    Ref<GameObject> leaderboardScrollbar;
    Ref<UiLabel> m_messageText;  // what the message panel says
    Ref<UiLabel> m_profileText;  // "Signed in as ..." / "Signed out"
    Ref<GameObject> m_signInButton, m_signOutButton;
    Ref<GameObject> m_editNameButton;   // opens the name panel (signed in)
    Ref<ProfileNamePanel> m_namePanel;  // where the player types a new name
    float m_rowHeight = 96;             // points from one row to the next
    float m_topPadding = 16;            // points above the first row
    Ref<UiScrollView> m_scrollView;     // found when first active

    static void Fields(FieldList<LeaderboardListUI>& f);

    void Refresh();
    void ScoresLoaded(const std::vector<LeaderboardScore>& scores,
                      const std::vector<UserProfile>& profiles);
    int rowCount() const;

    void Start() override;
    void Update() override;
    bool OnUiAction(const std::string& action, UiWidget& source) override;

  private:
    void ShowMessage(const char* term);
    void ShowProfile();
    bool wasSignedIn_ = false;
    bool wasSigningIn_ = false;
    std::string shownName_;
};

}  // namespace cc
