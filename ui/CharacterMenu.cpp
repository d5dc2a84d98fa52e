// CharacterMenu: opening (build, unlock roll, title duties), the focused character's state,
// equip, buy, the unlock presentation and the switches. The carousel is CharacterCarousel.cpp.
#include "ui/CharacterMenu.h"

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiLabel.h"
#include "progression/InventoryManager.h"
#include "progression/MissionManager.h"
#include "progression/StatisticManager.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"
#include "ui/CharacterDisplay.h"
#include "ui/CharacterPurchaseButton.h"
#include "ui/MenuAudio.h"
#include "ui/MenuManager.h"
#include "ui/PauseMenu.h"

namespace cc {

// Runs the character screen around one focused catalogue entry. Each opening builds the figures if
// needed, starts a pending prize roll, then refreshes the switches, play label and tutorial offer.
// characterIdx picks the focus, and SetupFocusCharacter derives isEquipped, isUnlocked, the texts
// and the purchase button from CharacterManager, so it must run again after a change of focus,
// ownership or m_revealName. Update turns those flags into visible buttons each frame. Purchases
// and prizes share one path: m_revealName keeps the character looking locked until a coroutine
// clears it and calls Reward.
void CharacterMenu::Fields(FieldList<CharacterMenu>& f) {
    AddMenuFields(f);
    f.add("characterDisplay", &CharacterMenu::characterDisplay)
        .add("EquipButton", &CharacterMenu::EquipButton)
        .add("m_characterTitle", &CharacterMenu::m_characterTitle)
        .add("m_playButtonText", &CharacterMenu::m_playButtonText)
        .add("m_loopCharacters", &CharacterMenu::m_loopCharacters)
        .add("characterIdx", &CharacterMenu::characterIdx)
        .add("isEquipped", &CharacterMenu::isEquipped)
        .add("isUnlocked", &CharacterMenu::isUnlocked)
        .add("PostGameLandTrigger", &CharacterMenu::PostGameLandTrigger)
        .add("PostGameLandPFX", &CharacterMenu::PostGameLandPFX)
        .add("CharacterTriggerEquip", &CharacterMenu::CharacterTriggerEquip)
        .add("CharacterTriggerUnlock", &CharacterMenu::CharacterTriggerUnlock)
        .add("CharacterTriggerFocused", &CharacterMenu::CharacterTriggerFocused)
        .add("CharacterTriggerNotFocused", &CharacterMenu::CharacterTriggerNotFocused)
        .add("CharacterTriggerShiftLeft", &CharacterMenu::CharacterTriggerShiftLeft)
        .add("CharacterTriggerShiftRight", &CharacterMenu::CharacterTriggerShiftRight)
        .add("CharacterTriggerShiftFocusedLeft", &CharacterMenu::CharacterTriggerShiftFocusedLeft)
        .add("CharacterTriggerShiftFocusedRight", &CharacterMenu::CharacterTriggerShiftFocusedRight)
        .add("m_characterUnlockScrollFactor", &CharacterMenu::m_characterUnlockScrollFactor)
        .add("m_rewardParticle", &CharacterMenu::m_rewardParticle)
        .add("m_rewardParticleSpawnPoint", &CharacterMenu::m_rewardParticleSpawnPoint)
        .add("m_visualPlacements", &CharacterMenu::m_visualPlacements)
        .add("m_visualPlacementFocusIdx", &CharacterMenu::m_visualPlacementFocusIdx)
        .add("m_purchaseButton", &CharacterMenu::m_purchaseButton)
        .add("m_musicOn", &CharacterMenu::m_musicOn)
        .add("m_musicOff", &CharacterMenu::m_musicOff)
        .add("m_sfxOn", &CharacterMenu::m_sfxOn)
        .add("m_sfxOff", &CharacterMenu::m_sfxOff)
        .add("m_lastPosition", &CharacterMenu::m_lastPosition)
        .add("m_inputDown", &CharacterMenu::m_inputDown)
        .add("m_scrubPercent", &CharacterMenu::m_scrubPercent)
        .add("m_scrubbing", &CharacterMenu::m_scrubbing)
        .add("seenTut", &CharacterMenu::seenTut)
        .add("m_scrubDistance", &CharacterMenu::m_scrubDistance)
        .add("m_menuCamera", &CharacterMenu::m_menuCamera)
        .add("m_viewWidth", &CharacterMenu::m_viewWidth)
        .add("m_statusText", &CharacterMenu::m_statusText)
        .add("m_equippedBadge", &CharacterMenu::m_equippedBadge)
        .add("m_backButton", &CharacterMenu::m_backButton)
        .add("m_titleButtons", &CharacterMenu::m_titleButtons)
        .add("m_playButton", &CharacterMenu::m_playButton)
        .add("m_privacyPage", &CharacterMenu::m_privacyPage)
        .add("m_interfaceGroup", &CharacterMenu::m_interfaceGroup);
}

CC_COMPONENT(CharacterMenu)

namespace {
using STAT = StatisticManager::STAT;

// Touches the object only when its state differs, so Update can call this each frame without
// repeated SetActive calls. An unset reference is ignored.
void Show(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get(); g && g->activeSelf() != on) g->SetActive(on);
}

// The default also covers a world without a StatisticManager.
int ReadStat(World& w, STAT s, int def) {
    auto* stats = StatisticManager::InstanceIn(w);
    return stats ? stats->GetInt(s, def) : def;
}
}  // namespace

// ------------------------------------------------------------------ opening

void CharacterMenu::OnEnable() {
    // Comes before the unlock check because UnlockSequence has nothing to roll without figures.
    if (!m_built) LoadContent();
    // A prize won while this menu waited below another one is presented as soon as it is back.
    const CharacterManager* cm = CharacterManager::InstanceIn(world());
    if (cm && cm->ToUnlockCharacter && !m_unlockRunning) {
        // Set before the coroutine starts, so the arrows are refused from the first frame and a
        // second sequence cannot begin. UnlockSequence clears it on each of its exits.
        m_unlockRunning = true;
        StartCoroutine(UnlockSequence());
    }
    TitleLoaded();
    GameMenu::OnEnable();
}

void CharacterMenu::OnDisable() {
    // Routines end with the menu: a roll or reveal cut short is stored already, and a prize
    // still owed (ToUnlockCharacter) is rolled the next time the menu is back.
    m_unlockRunning = false;
    // The routine that would have cleared this name is gone, so leaving it set would keep the
    // character looking locked at the next opening.
    m_revealName.clear();
    // A press held while the menu closes must not continue as a drag when it opens again.
    m_inputDown = m_dragging = false;
}

// Called from OnEnable at each opening, whether or not this menu is the title.
void CharacterMenu::TitleLoaded() {
    // LevelManager (levels mode), once it exists: LevelToLoad = LevelNumber = -1, Clear().
    if (auto* missions = MissionManager::InstanceIn(world())) missions->StartNewMission();
    AnimateIn();
    // The switch states live in the statistics and not in this menu, so they are read again at
    // each opening.
    UpdateButtons();
    if (UiLabel* play = m_playButtonText.get()) play->setTerm("CHARMENU_PLAY");
    Show(m_privacyPage, false);
    if (UiGroup* group = m_interfaceGroup.get())
        Tween::Fade(*group, 1, 0.3f).from(0.f).ease(Ease::OutSine).unscaled().play(*this);
    StartCoroutine(ShowTutorial());
}

// Offers the tutorial at most once per menu object. seenTut is set only after the wait for the top
// of the stack, so an opening cut short before that leaves the offer for the next one.
Routine CharacterMenu::ShowTutorial() {
    co_await Wait::Seconds(0.2f);
    MenuManager* menus = MenuManager::InstanceIn(world());
    if (seenTut || !menus) co_return;
    // Only once this menu is on top: the tutorial opens above the title, not above a popup.
    while (menus->GetActiveMenu() != this) co_await Wait::Frame();
    seenTut = true;
    // The stored statistic rules out players who have had the tutorial before, and the template
    // check avoids asking for a menu that is not registered.
    if (ReadStat(world(), STAT::TUTORIAL_LEVEL_SEEN, 0) <= 0 &&
        menus->MenuTemplate(GAME_MENU::TUTORIAL))
        PopupMenu(GAME_MENU::TUTORIAL);
}

// The statistics record what is disabled, so 0 or a missing value means on. Exactly one object of
// each on/off pair is left showing.
void CharacterMenu::UpdateButtons() {
    const bool musicOn = ReadStat(world(), STAT::DISABLED_MUSIC, 0) == 0;
    const bool sfxOn = ReadStat(world(), STAT::DISABLED_SFX, 0) == 0;
    Show(m_musicOn, musicOn);
    Show(m_musicOff, !musicOn);
    Show(m_sfxOn, sfxOn);
    Show(m_sfxOff, !sfxOn);
}

// ------------------------------------------------------------------ the focused character

const CharacterManager::Character* CharacterMenu::FocusedCharacter() const {
    const CharacterManager* cm = CharacterManager::InstanceIn(world());
    // characterIdx starts at -1, so callers get null until a focus has been chosen.
    if (!cm || characterIdx < 0 || characterIdx >= static_cast<int>(cm->Characters.size()))
        return nullptr;
    // Points into the catalogue's own vector. Code that waits across frames copies the name
    // instead of keeping this pointer.
    return &cm->Characters[static_cast<size_t>(characterIdx)];
}

bool CharacterMenu::RevealPending(const std::string& name) const {
    // The empty test matters: without it a figure that has no character name yet would match when
    // no reveal is pending.
    return !m_revealName.empty() && name == m_revealName;
}

void CharacterMenu::SetupFocusCharacter() {
    const CharacterManager* cm = CharacterManager::InstanceIn(world());
    const Character* c = FocusedCharacter();
    if (!cm || !c) return;
    isEquipped = cm->GetEquippedCharacterHash() == CharacterManager::NameHash(c->m_name);
    // A character already stored as owned still counts as locked while its reveal is pending,
    // which keeps the title, status, equip button and badge from giving it away early.
    isUnlocked = cm->IsUnlocked(*c) && !RevealPending(c->m_name);
    if (UiLabel* title = m_characterTitle.get())
        title->setTerm(isUnlocked ? c->m_stringEntry : "CHARMENU_LOCKED");
    if (UiLabel* status = m_statusText.get()) {
        status->setTerm(isEquipped && isUnlocked ? "CHARMENU_WEARING"
                        : isUnlocked             ? "CHARMENU_OWNED"
                        : c->cost > 0            ? "CHARMENU_FOR_SALE"
                                                 : "CHARMENU_WHEEL_ONLY");
    }
    CharacterPurchaseButton* buy = m_purchaseButton.get();
    // Hidden first, so an owned character, or one about to be revealed, ends up without a purchase
    // button. The separate reveal test is needed because isUnlocked is false in that case too.
    if (buy) buy->gameObject().SetActive(false);
    if (buy && !isUnlocked && !RevealPending(c->m_name)) {
        // The name is set before the button is activated, so it never appears with the previous
        // character's name.
        buy->m_purchaseCharacter = c->m_name;
        buy->gameObject().SetActive(c->cost > 0);
    }
}

void CharacterMenu::Update() {
    Show(EquipButton, isUnlocked && !isEquipped);
    Show(m_equippedBadge, isUnlocked && isEquipped);
    if (const MenuManager* mm = MenuManager::InstanceIn(world())) {
        const auto& stack = mm->m_activeMenus;
        // The front of the stack is its bottom entry. An empty stack also counts as title, so the
        // back button stays hidden when there is nothing to go back to.
        const bool title = stack.empty() || stack.front().get() == this;
        Show(m_backButton, !title);
        Show(m_titleButtons, title);
    }
    // Works in one direction: the button is enabled once the game is prepared and is not disabled
    // again here. Without a GameManager it is enabled at once.
    if (UiButton* play = m_playButton.get(); play && !play->interactable) {
        const GameManager* gm = GameManager::InstanceIn(world());
        play->interactable = !gm || gm->IsPrepared();
    }
    // The stage keeps m_viewWidth world units across on every screen shape.
    if (Camera* cam = StageCamera(); cam && cam->aspect() > 0)
        cam->orthographicSize = 0.5f * m_viewWidth / cam->aspect();
    const float dt = world().time().deltaTime;
    for (CharacterPlacement& p : m_characterDisplays) {
        p.Update(dt);
        // Matched by name on each frame, so clearing m_revealName is enough to release the locked
        // look at the next Update.
        if (CharacterDisplay* d = p.m_display.get())
            d->HoldLockedLook(RevealPending(d->CharacterName()));
    }
    UpdatePointer();
}

// ------------------------------------------------------------------ equip and play

void CharacterMenu::EquipCharacter() {
    CharacterManager* cm = CharacterManager::InstanceIn(world());
    const Character* c = FocusedCharacter();
    if (!cm || !c) return;
    // Asks the manager instead of relying on isUnlocked, which is only as fresh as the last
    // SetupFocusCharacter call.
    if (!cm->IsUnlocked(*c) || RevealPending(c->m_name)) {
        PlaySound("ButtonNegative");  // a locked character cannot be worn
        return;
    }
    cm->SetEquippedCharacter(c->m_name);
    // An empty trigger name means that equipping plays no animation.
    if (!CharacterTriggerEquip.empty())
        if (CharacterDisplay* d =
                m_characterDisplays[static_cast<size_t>(characterIdx)].m_display.get())
            d->SetTrigger(CharacterTriggerEquip);
    PlaySound("CharacterSelect");
    isEquipped = true;
    SetupFocusCharacter();
}

void CharacterMenu::PlayAsCharacter() {
    EquipCharacter();
}

void CharacterMenu::PlayGame() {
    GameManager* gm = GameManager::InstanceIn(world());
    if (gm && !gm->IsPrepared()) return;
    // Play wears the focused character when it can; a locked one leaves the equipped one on.
    const CharacterManager* cm = CharacterManager::InstanceIn(world());
    const Character* c = FocusedCharacter();
    // Skipping an equipped character avoids replaying its equip animation and sound. Testing the
    // lock here keeps EquipCharacter from playing its refusal sound as the game starts.
    if (cm && c && !isEquipped && cm->IsUnlocked(*c) && !RevealPending(c->m_name))
        PlayAsCharacter();
    if (gm) gm->PlayGame();
}

// ------------------------------------------------------------------ buying and unlocking

void CharacterMenu::PlaySound(const char* name) const {
    if (MenuAudio* audio = MenuAudio::InstanceIn(world()))
        audio->PlaySound(name, gameObject().position());
}

void CharacterMenu::Reward(CharacterDisplay* display) {
    GameObject* at = m_rewardParticleSpawnPoint.get();
    if (auto* pm = ParticleManager::InstanceIn(world()); pm && at && m_rewardParticle)
        pm->SpawnParticle(m_rewardParticle, at->position(), 0);
    // A null display is allowed, for a character without a figure; the particle and the sound
    // still come.
    if (display) display->SetTrigger(CharacterTriggerUnlock);
    PlaySound("unlock");
}

void CharacterMenu::OnPurchaseInventoryComplete(const Character& ch) {
    // Must precede SetupFocusCharacter, or the character would show as owned before its reveal.
    m_revealName = ch.m_name;
    SetupFocusCharacter();
    StartCoroutine(PurchaseInventorySequence(ch.m_name));
}

// The name is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the first wait.
Routine CharacterMenu::PurchaseInventorySequence(std::string name) {
    co_await Wait::RealSeconds(0.25f);
    CharacterManager* cm = CharacterManager::InstanceIn(world());
    if (InventoryManager* inv = InventoryManager::InstanceIn(world())) inv->SetQty(name, 1);
    if (cm) cm->SetEquippedCharacter(name);
    // Cleared before SetupFocusCharacter below, which would otherwise still report the character
    // as locked.
    m_revealName.clear();
    // Looked up by name after the wait, since the player may have scrolled to another figure
    // meanwhile.
    CharacterDisplay* shown = nullptr;
    for (CharacterPlacement& p : m_characterDisplays)
        if (CharacterDisplay* d = p.m_display.get(); d && d->CharacterName() == name) shown = d;
    Reward(shown);
    SetupFocusCharacter();
}

// Draws the prize, stores it, rolls to its figure one slot at a time and only then reveals it.
Routine CharacterMenu::UnlockSequence() {
    co_await Wait::Frame();
    CharacterManager* cm = CharacterManager::InstanceIn(world());
    if (!cm) {
        m_unlockRunning = false;
        co_return;
    }
    const Character* won = cm->GachaUnlockRandom();
    // A draw without a winner drops the request; otherwise each later opening would start the
    // sequence again.
    if (!won || m_characterDisplays.empty()) {
        cm->ToUnlockCharacter = false;
        m_unlockRunning = false;
        co_return;
    }
    // Copied because the name is needed after several waits, when the catalogue pointer should not
    // be relied on.
    const std::string name = won->m_name;
    // The prize is stored before it is shown: closing the game during the roll loses nothing.
    if (InventoryManager* inv = InventoryManager::InstanceIn(world())) inv->SetQty(name, 1);
    cm->SetEquippedCharacter(name);
    // Cleared as soon as the prize is stored, so an interrupted roll does not lead to a second
    // draw.
    cm->ToUnlockCharacter = false;
    // No wait lies between equipping and this line, so no frame can show the prize as owned.
    m_revealName = name;
    SetupFocusCharacter();

    const int n = CharacterCount();
    // Stays at the current focus when no figure carries the name, which makes the distance 0 and
    // skips the roll.
    int target = characterIdx;
    for (const CharacterPlacement& p : m_characterDisplays)
        if (const CharacterDisplay* d = p.m_display.get(); d && d->CharacterName() == name)
            target = p.m_idx;
    int diff = target - characterIdx;
    const int h = n / 2;
    // Takes the shorter way round. With 10 figures, going from 1 to 8 gives 7, which is more than
    // 5, so it becomes -3: three steps back.
    if (std::abs(diff) > h) diff = diff > 0 ? diff - n : diff + n;
    while (diff != 0) {
        if (diff > 0) {
            ScrollToNext(m_characterUnlockScrollFactor);
            --diff;
        } else {
            ScrollToPrevious(m_characterUnlockScrollFactor);
            ++diff;
        }
        // characterIdx has moved with the step, so this waits for the newly focused figure to
        // arrive before the next step begins.
        while (m_characterDisplays[static_cast<size_t>(characterIdx)].IsScrolling())
            co_await Wait::Frame();
    }
    co_await Wait::RealSeconds(0.25f);
    m_revealName.clear();
    Reward(m_characterDisplays[static_cast<size_t>(target)].m_display.get());
    SetupFocusCharacter();
    // Released last, so the arrows stay refused until the reveal is done.
    m_unlockRunning = false;
}

// ------------------------------------------------------------------ switches and actions

void CharacterMenu::Toggle(int which) {
    // The icons are refreshed only when FlipSwitch reports success.
    if (PauseMenu::FlipSwitch(world(), which)) UpdateButtons();
}

std::string CharacterMenu::GetRequirednapshot() const {
    return PauseMenu::RequiredSnapshot(world());
}

void CharacterMenu::ToggleMusic() {
    Toggle(static_cast<int>(STAT::DISABLED_MUSIC));
}

void CharacterMenu::ToggleSFX() {
    Toggle(static_cast<int>(STAT::DISABLED_SFX));
}

void CharacterMenu::OpenPrivacyPolicy() {
    Show(m_privacyPage, true);
}

void CharacterMenu::ClosePrivacyPolicy() {
    Show(m_privacyPage, false);
}

// Returns true for each action named here, even when it was refused; other names go to GameMenu.
bool CharacterMenu::OnUiAction(const std::string& action, UiWidget& source) {
    if (action == "ScrollToNext") {
        // The roll counts its steps in advance, so a player's step in between would make it stop
        // at the wrong figure.
        if (!m_unlockRunning) ScrollToNext();
    } else if (action == "ScrollToPrevious") {
        if (!m_unlockRunning) ScrollToPrevious();
    } else if (action == "EquipCharacter") {
        EquipCharacter();
    } else if (action == "PlayGame") {
        PlayGame();
    } else if (action == "ToggleMusic") {
        ToggleMusic();
    } else if (action == "ToggleSFX") {
        ToggleSFX();
    } else if (action == "OpenPrivacyPolicy") {
        OpenPrivacyPolicy();
    } else if (action == "ClosePrivacyPolicy") {
        ClosePrivacyPolicy();
    } else {
        return GameMenu::OnUiAction(action, source);
    }
    return true;
}

// Covers private running state that Fields does not list.
void CharacterMenu::HashState(StateHasher& h) const {
    h.value(m_built);
    h.value(m_unlockRunning);
    h.value(m_dragging);
    h.str(m_revealName);
    for (const CharacterPlacement& p : m_characterDisplays) {
        h.value(p.m_visualIdx);
        h.value(p.m_scrubbing);
        h.value(p.m_scrollFactor);
    }
}

}  // namespace cc
