/*
 * Keeps the leaderboard view in step with the platform's sign-in state by comparing it in Update
 * with the state last shown. Refresh either puts up a message or asks for the scores, and
 * ScoresLoaded, called with the answer, rebuilds the rows. ShowProfile redraws the sign-in strip
 * on its own, so it can also run when the list is not reloaded.
 */
#include "ui/LeaderboardListUI.h"

#include <algorithm>
#include <cmath>

#include "online/PlatformManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "run/GameManager.h"
#include "ui/LeaderboardEntry.h"
#include "ui/MenuManager.h"
#include "ui/ProfileNamePanel.h"

namespace cc {

void LeaderboardListUI::Fields(FieldList<LeaderboardListUI>& f) {
    f.add("leaderboardPanel", &LeaderboardListUI::leaderboardPanel)
        .add("entryTemplate", &LeaderboardListUI::entryTemplate)
        .add("ownEntryTemplate", &LeaderboardListUI::ownEntryTemplate)
        .add("leaderboardEntryParent", &LeaderboardListUI::leaderboardEntryParent)
        .add("messagePanel", &LeaderboardListUI::messagePanel)
        .add("loadingDisplay", &LeaderboardListUI::loadingDisplay)
        .add("leaderboardScrollbar", &LeaderboardListUI::leaderboardScrollbar)
        .add("m_messageText", &LeaderboardListUI::m_messageText)
        .add("m_profileText", &LeaderboardListUI::m_profileText)
        .add("m_signInButton", &LeaderboardListUI::m_signInButton)
        .add("m_signOutButton", &LeaderboardListUI::m_signOutButton)
        .add("m_editNameButton", &LeaderboardListUI::m_editNameButton)
        .add("m_namePanel", &LeaderboardListUI::m_namePanel)
        .add("m_rowHeight", &LeaderboardListUI::m_rowHeight)
        .add("m_topPadding", &LeaderboardListUI::m_topPadding)
        .add("m_scrollView", &LeaderboardListUI::m_scrollView);
}

CC_COMPONENT(LeaderboardListUI)

namespace {
// An unset reference is skipped, so a scene may leave out panels and buttons.
void Show(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->SetActive(on);
}
}  // namespace

void LeaderboardListUI::Start() {
    Show(loadingDisplay, false);
    if (GameObject* parent = leaderboardEntryParent.get())
        m_scrollView = parent->GetComponentInParent<UiScrollView>();
    const Platform* p = PlatformManager::Current(world());
    // Records what is about to be shown, so the first Update reloads only if something has changed
    // since.
    wasSignedIn_ = p && p->Authenticated();
    wasSigningIn_ = p && p->Authenticating();
    shownName_ = p ? p->UserName() : std::string();
    ShowProfile();
    Refresh();
}

void LeaderboardListUI::Update() {
    // A sign-in or sign-out made here or elsewhere shows at once.
    const Platform* p = PlatformManager::Current(world());
    const bool signedIn = p && p->Authenticated(), signingIn = p && p->Authenticating();
    const std::string name = p ? p->UserName() : std::string();
    // The name is compared too, so a rename redraws the strip and reloads the list.
    if (signedIn == wasSignedIn_ && signingIn == wasSigningIn_ && name == shownName_) return;
    wasSignedIn_ = signedIn;
    wasSigningIn_ = signingIn;
    shownName_ = name;
    ShowProfile();
    Refresh();
}

void LeaderboardListUI::ShowMessage(const char* term) {
    Show(loadingDisplay, false);
    Show(leaderboardPanel, false);
    Show(messagePanel, true);
    if (UiLabel* text = m_messageText.get()) text->setTerm(term);
}

void LeaderboardListUI::ShowProfile() {
    const PlatformManager* pm = PlatformManager::InstanceIn(world());
    const Platform* p = pm ? pm->CurrentPlatform() : nullptr;
    // True only when pm is set as well, since p comes from it; pm->UserName() below relies on
    // that.
    const bool signedIn = p && p->Authenticated();
    if (UiLabel* text = m_profileText.get()) {
        if (signedIn)
            text->setTerm("PROFILE_SIGNED_IN_AS", {pm->UserName()});
        else
            text->setTerm(p && p->Authenticating() ? "PROFILE_SIGNING_IN" : "PROFILE_SIGNED_OUT");
    }
    // Without a platform, or signed out with a sign-in still running, none of the three buttons
    // shows.
    Show(m_signInButton, p && !signedIn && !p->Authenticating());
    Show(m_signOutButton, signedIn);
    Show(m_editNameButton, signedIn);
}

void LeaderboardListUI::Refresh() {
    Platform* p = PlatformManager::Current(world());
    if (!p) {
        ShowMessage("BOARD_UNAVAILABLE");
        return;
    }
    if (!p->Authenticated()) {
        // A signed-out service never answers: say so rather than load for ever.
        ShowMessage(p->Authenticating() ? "PROFILE_SIGNING_IN" : "BOARD_SIGN_IN_FIRST");
        return;
    }
    // The answer may arrive after this component is gone, so the callback holds a Ref and checks
    // it instead of capturing a bare pointer.
    Ref<LeaderboardListUI> self(this);
    p->LoadLeaderboard(
        false, [self](const std::vector<LeaderboardScore>& s, const std::vector<UserProfile>& pr) {
            if (LeaderboardListUI* list = self.get()) list->ScoresLoaded(s, pr);
        });
    Show(loadingDisplay, true);
}

int LeaderboardListUI::rowCount() const {
    const GameObject* parent = leaderboardEntryParent.get();
    if (!parent) return 0;
    int n = 0;
    // Rows replaced by ScoresLoaded can still be among the children while they wait to be
    // destroyed, so they are left out of the count.
    for (const GameObject* c : parent->children())
        if (!c->destroying() && c->GetComponent<LeaderboardEntry>()) ++n;
    return n;
}

// Rebuilds the list from nothing at each answer. Rows are stacked in the order the scores arrive;
// nothing is sorted here, and the position shown is the score's own rank.
void LeaderboardListUI::ScoresLoaded(const std::vector<LeaderboardScore>& scores,
                                     const std::vector<UserProfile>& profiles) {
    Show(loadingDisplay, false);
    GameObject* parent = leaderboardEntryParent.get();
    if (!entryTemplate || !ownEntryTemplate || !parent) return;
    // Walks a copy of the child list, since destroying rows can change the original. Each child
    // goes, whether or not it is a row, so the container should hold nothing else.
    for (GameObject* row : std::vector<GameObject*>(parent->children())) world().Destroy(*row);
    if (UiScrollView* view = m_scrollView.get()) view->vertical = true;
    Show(messagePanel, false);
    Show(leaderboardPanel, true);

    const PlatformManager* pm = PlatformManager::InstanceIn(world());
    const std::string me = pm ? pm->UserID() : std::string();
    const GameManager* gm = GameManager::InstanceIn(world());
    // Brings the running score to the posted unit, hundredths, and cuts off the remainder: 7.059
    // becomes 705. Without a game manager it is 0.
    const std::int64_t runScore =
        gm ? static_cast<std::int64_t>(std::trunc(gm->CurrentScore() * 100.0)) : 0;
    World::CreationTag tag(world(), MenuManager::kTagMenu);
    int i = 0;
    for (const LeaderboardScore& s : scores) {
        // An empty id matches no row. A row that is mine therefore also proves that pm is set,
        // which the UserName call below needs.
        const bool mine = !me.empty() && s.userID == me;
        GameObject& row = Instantiate(world(), mine ? *ownEntryTemplate : *entryTemplate, parent);
        // Places the row's centre half a row below its top edge: with a padding of 16 and a height
        // of 96, row 0 sits at -64 and row 1 at -160.
        if (UiRect* r = row.GetComponent<UiRect>())
            r->anchoredPosition = {r->anchoredPosition.x,
                                   -m_topPadding - (static_cast<float>(i) + 0.5f) * m_rowHeight};
        // Counted before the entry check, so a row without a LeaderboardEntry still takes up its
        // slot and the content height stays right.
        ++i;
        LeaderboardEntry* entry = row.GetComponent<LeaderboardEntry>();
        if (!entry) continue;
        entry->SetUserPosition(s.rank);
        if (mine) {
            entry->SetUserName(pm->UserName());
            // Only the score is raised to the current run's; the rank stays the one received.
            entry->SetUserScore(std::max(s.value, runScore));
        } else {
            auto it = std::find_if(profiles.begin(), profiles.end(),
                                   [&](const UserProfile& u) { return u.id == s.userID; });
            // A score whose user has no profile in the answer shows the raw user id.
            entry->SetUserName(it != profiles.end() ? it->userName : s.userID);
            entry->SetUserScore(s.value);
        }
    }
    // Room below the last row, so that it scrolls clear of the edge.
    if (UiRect* content = parent->GetComponent<UiRect>())
        content->sizeDelta = {content->sizeDelta.x,
                              m_topPadding + (static_cast<float>(i) + 0.25f) * m_rowHeight};
    // Has to come last, because it reverses the panel switch made above.
    if (scores.empty()) ShowMessage("BOARD_EMPTY");
}

// Sign-in and sign-out only ask the platform; the list itself follows when Update notices the
// changed state. An unknown action returns false before anything is redrawn.
bool LeaderboardListUI::OnUiAction(const std::string& action, UiWidget&) {
    Platform* p = PlatformManager::Current(world());
    if (action == "SignIn") {
        if (p) p->Authenticate();
    } else if (action == "SignOut") {
        if (p) p->SignOut();
    } else if (action == "Refresh") {
        Refresh();
    } else if (action == "EditName") {
        const PlatformManager* pm = PlatformManager::InstanceIn(world());
        if (ProfileNamePanel* panel = m_namePanel.get(); panel && p && p->Authenticated())
            panel->Open(pm->UserName());
    } else {
        return false;
    }
    ShowProfile();
    return true;
}

}  // namespace cc
