/*
 * Owns the stack of live menus, the HUD and the lower bar, and picks the music and cameras that go
 * with them. ShowMenu creates a menu from its kind's template and puts it on top; PopMenu and
 * RemoveMenu take menus off and hand the bar and cameras to the one uncovered. The last entry of
 * m_activeMenus is the active menu, and its references can be empty, so they are checked before
 * use. A live menu is tied to its kind by its object name, which must stay equal to the template's
 * name.
 */
#include "ui/MenuManager.h"

#include <algorithm>

#include "gameplay/CharacterBall.h"
#include "gameplay/PowerupManager.h"
#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "progression/StatisticManager.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"
#include "ui/GameMenu.h"
#include "ui/HUD.h"
#include "ui/LowerBar.h"
#include "ui/MenuAudio.h"

namespace cc {

void MenuManager::Fields(FieldList<MenuManager>& f) {
    f.add("m_canvas", &MenuManager::m_canvas)
        .add("Menus", &MenuManager::Menus)
        .add("m_lowerBar", &MenuManager::m_lowerBar)
        .add("m_activeLowerBar", &MenuManager::m_activeLowerBar)
        .add("Hud", &MenuManager::Hud)
        .add("m_hud", &MenuManager::m_hud)
        .add("m_activeMenus", &MenuManager::m_activeMenus)
        .add("m_menuMusic", &MenuManager::m_menuMusic)
        .add("m_gameMusic", &MenuManager::m_gameMusic)
        .add("m_sagaMapPivot", &MenuManager::m_sagaMapPivot)
        .add("m_3DMenuPivot", &MenuManager::m_3DMenuPivot)
        .add("m_3DDeco", &MenuManager::m_3DDeco)
        .add("m_3DCamera", &MenuManager::m_3DCamera)
        .add("m_delayUntilMusic", &MenuManager::m_delayUntilMusic);
}

CC_COMPONENT(MenuManager)

namespace {

// Statistics read with default 0; non-zero means switched off.
bool StatOn(const World& w, StatisticManager::STAT stat) {
    auto* stats = StatisticManager::InstanceIn(w);
    return stats && stats->GetInt(stat, 0) != 0;
}

// A menu flag as authored on the template's root (false when not authored: the default).
bool TemplateFlag(const Prefab& tmpl, const char* field) {
    // Needs a template with at least one root; ShowMenu checks that before calling.
    const Prefab::Node& root = tmpl.nodes()[static_cast<size_t>(tmpl.roots().front())];
    for (const Prefab::ComponentSpec& c : root.components)
        for (const Prefab::Field& f : c.fields)
            if (f.info && f.info->name == field && f.value && f.value->is_boolean())
                return f.value->get<bool>();
    return false;
}

void SetActive(const Ref<GameObject>& obj, bool on) {
    if (GameObject* o = obj.get()) o->SetActive(on);
}

}  // namespace

void MenuManager::Awake() {
    MonoSingleton::Awake();
    // The slots are indexed by kind: a shorter list leaves the rest empty.
    Menus.resize(MenuSlot(GAME_MENU::MAX));
}

void MenuManager::OnEnable() {
    EnsureLowerBar();
}

// ------------------------------------------------------------------ the stack

const Prefab* MenuManager::MenuTemplate(GAME_MENU menu) const {
    // MAX and other values outside the list give no template, so callers can pass "no menu".
    const int i = MenuSlot(menu);
    if (i < 0 || i >= static_cast<int>(Menus.size())) return nullptr;
    return Menus[static_cast<size_t>(i)].get();
}

void MenuManager::EnsureLowerBar() {
    // Creates the bar at most once while it lives, which makes the call cheap enough to repeat in
    // each ShowMenu.
    if (!m_lowerBar || m_activeLowerBar) return;
    World::CreationTag tag(world(), kTagMenu);
    GameObject& bar = Instantiate(world(), *m_lowerBar, nullptr);
    // Starts hidden; FollowActiveMenu shows it for menus that want it.
    bar.SetActive(false);
    m_activeLowerBar = &bar;
}

// Clears the finished run before the title is created, so the title's OnEnable already finds the
// game reset. Managers that are absent are skipped.
void MenuManager::ResetForMainMenu() {
    if (auto* gm = GameManager::InstanceIn(world())) gm->Reset();
    if (auto* ball = CharacterBall::InstanceIn(world())) world().Destroy(ball->gameObject());
    if (auto* follow = FollowBall::InstanceIn(world())) follow->Reset();
    if (auto* powerups = PowerupManager::InstanceIn(world())) powerups->setEnabled(false);
    // FadeManager (scene loading and fades): FadeToClear, once the fade manager exists.
}

// Opens a menu: clear the stack unless pushing, settle HUD and music, create the object, then put
// it on the stack. The steps before creation are not undone, so a null result can still leave the
// old menus and the HUD closed.
GameMenu* MenuManager::ShowMenu(GAME_MENU menu, bool pushingMenu) {
    EnsureLowerBar();
    // Passes false so the menu music plays on from one menu to the next.
    if (!pushingMenu) RemoveAllMenus(false);
    if (menu == GAME_MENU::MAIN) ResetForMainMenu();
    // Drops a delayed music start left by an earlier results menu.
    m_delayUntilMusic = 0;

    if (menu != GAME_MENU::PAUSE) {
        // Every menu but the pause menu replaces the HUD; the revive offer keeps the game music.
        CloseHud(menu != GAME_MENU::REVIVE);
        if (MenuSoundPlayer* music = menuMusic(); music && menu != GAME_MENU::REVIVE) {
            music->Play();
            if (MenuAudio* audio = MenuAudio::InstanceIn(world())) {
                const std::string want = GetRequiredMenuSnapshot();
                // Fades only when the mixer is not already in the wanted snapshot, so moving
                // between menus does not restart the fade.
                if (audio->CurrentSnapshot() != want) audio->TransitionToSnapshot(want, 0.5f);
            }
            if (menu == GAME_MENU::POST_GAME_LEVELS || menu == GAME_MENU::POST_GAME_ENDLESS) {
                // On the results menus the music is started and paused at once, and Update resumes
                // it 2.5 s later.
                m_delayUntilMusic = 2.5f;
                music->Pause();
            }
        }
    }

    const Prefab* tmpl = MenuTemplate(menu);
    if (!tmpl || tmpl->roots().empty()) return nullptr;
    // Both flags are read from the template because they decide the parent, which is needed before
    // the menu exists.
    const bool is3D = TemplateFlag(*tmpl, "m_is3DMenu");
    const bool isMap = TemplateFlag(*tmpl, "m_isSagaMap");
    if (is3D) HideAllMenus();

    // Flat menus go under the canvas and 3D ones under their pivot; a saga map overrides both.
    GameObject* parent = is3D ? m_3DMenuPivot.get() : m_canvas.get();
    if (isMap) parent = m_sagaMapPivot.get();

    GameObject* made = nullptr;
    try {
        World::CreationTag tag(world(), kTagMenu);
        made = &Instantiate(world(), *tmpl, parent);
    } catch (const std::exception&) {
        // A template that fails to instantiate is reported as "no menu" instead of ending the
        // caller.
        return nullptr;
    }
    // GetMenuType and RemoveMenu by kind compare this name with the template's, so another name
    // would make the menu's kind unknown.
    made->setName(tmpl->name());
    GameMenu* created = made->GetComponent<GameMenu>();
    if (!created) {
        // A template without a GameMenu cannot be managed by the stack, so its object is not left
        // in the scene.
        world().Destroy(*made);
        return nullptr;
    }
    FollowActiveMenu(*created);
    // The new menu is not on the stack yet, so its own flags are passed for UpdateCameras to count
    // it.
    UpdateCameras(created->m_is3DMenu, created->m_use3DDeco, created->m_isSagaMap);
    m_activeMenus.emplace_back(created);
    return created;
}

// Points the shared bar at the menu now on top. ShowRetry runs even when the bar is hidden, so its
// retry target does not stay on an older menu.
void MenuManager::FollowActiveMenu(GameMenu& menu) {
    GameObject* bar = m_activeLowerBar.get();
    if (!bar) return;
    bar->SetActive(menu.m_showLowerBar);
    if (auto* lower = bar->GetComponent<LowerBar>()) lower->ShowRetry(&menu);
}

// Closes the top menu and brings back the one below. When the last one goes, the cameras return to
// the game view and the menu music stops.
void MenuManager::PopMenu(bool canDisableIfNeeded) {
    if (!m_activeMenus.empty()) {
        if (GameMenu* top = m_activeMenus.back().get()) world().Destroy(top->gameObject());
        // Removed even when its object is already gone, so an empty reference does not stay on
        // top.
        m_activeMenus.pop_back();
    }
    if (m_activeMenus.empty()) {
        UpdateCameras(false, false, false);
        StopMenuMusic();
        return;
    }
    GameMenu* next = m_activeMenus.back().get();
    if (!next) return;
    FollowActiveMenu(*next);
    UpdateCameras(next->m_is3DMenu, next->m_use3DDeco, next->m_isSagaMap);
    // Switching the menu off and on replays its transition in.
    if (canDisableIfNeeded) next->gameObject().SetActive(false);
    // Needed even without the replay, since a 3D menu opened above may have switched this one off
    // through HideAllMenus.
    next->gameObject().SetActive(true);
}

// Takes a menu out from any depth of the stack and destroys it, even if it was not on the stack.
// Unlike PopMenu, it does not switch the uncovered menu off and on, and it pauses the music
// instead of stopping it.
void MenuManager::RemoveMenu(GameMenu* menu) {
    auto it = std::find_if(m_activeMenus.begin(), m_activeMenus.end(),
                           [&](const Ref<GameMenu>& m) { return m.get() == menu; });
    if (it != m_activeMenus.end()) m_activeMenus.erase(it);
    if (menu) world().Destroy(menu->gameObject());
    if (!m_activeMenus.empty()) {
        if (GameMenu* last = m_activeMenus.back().get()) {
            FollowActiveMenu(*last);
            UpdateCameras(last->m_is3DMenu, last->m_use3DDeco, last->m_isSagaMap);
            return;
        }
    } else if (MenuSoundPlayer* music = menuMusic()) {
        music->Pause();
    }
    // Reached when the stack is empty or its top reference is.
    UpdateCameras(false, false, false);
}

void MenuManager::RemoveMenu(GAME_MENU menuType) {
    const Prefab* tmpl = MenuTemplate(menuType);
    if (!tmpl) return;
    // Gathered first because RemoveMenu erases from m_activeMenus, which would invalidate a loop
    // running over it.
    std::vector<GameMenu*> matching;
    for (const Ref<GameMenu>& m : m_activeMenus)
        if (GameMenu* live = m.get(); live && live->gameObject().name() == tmpl->name())
            matching.push_back(live);
    for (GameMenu* m : matching) RemoveMenu(m);
}

void MenuManager::RemoveAllMenus(bool stopMusic) {
    for (const Ref<GameMenu>& m : m_activeMenus)
        if (GameMenu* live = m.get()) world().Destroy(live->gameObject());
    m_activeMenus.clear();
    if (stopMusic) StopMenuMusic();
    // The bar is only hidden, so the next menu can use it again.
    SetActive(m_activeLowerBar, false);
    UpdateCameras(false, false, false);
}

void MenuManager::HideAllMenus() {
    for (const Ref<GameMenu>& m : m_activeMenus)
        if (GameMenu* live = m.get()) live->gameObject().SetActive(false);
}

GameMenu* MenuManager::GetActiveMenu() const {
    return m_activeMenus.empty() ? nullptr : m_activeMenus.back().get();
}

// Compares names slot by slot, so if two slots share a template name the lower kind is returned. A
// null or unmatched menu gives MAX.
GAME_MENU MenuManager::GetMenuType(const GameMenu* menu) const {
    if (!menu) return GAME_MENU::MAX;
    for (int i = 0; i < MenuSlot(GAME_MENU::MAX) && i < static_cast<int>(Menus.size()); ++i) {
        const Prefab* tmpl = Menus[static_cast<size_t>(i)].get();
        if (tmpl && tmpl->name() == menu->gameObject().name()) return static_cast<GAME_MENU>(i);
    }
    return GAME_MENU::MAX;
}

// Shows either the 3D menu stage or the game's follow object. A flat popup above a 3D menu passes
// is3D false, but the loop still finds the 3D menu below, so the stage stays on.
void MenuManager::UpdateCameras(bool is3D, bool has3DDeco, bool isSagaMap) {
    bool any3D = is3D;
    for (const Ref<GameMenu>& m : m_activeMenus)
        if (const GameMenu* live = m.get()) any3D = any3D || live->m_is3DMenu;
    SetActive(m_3DMenuPivot, any3D && !isSagaMap);
    // A flat menu above a 3D one leaves the decoration as the 3D menu set it.
    if (is3D || !any3D) SetActive(m_3DDeco, has3DDeco && !isSagaMap);
    if (auto* follow = FollowBall::InstanceIn(world()))
        if (follow->gameObject().activeSelf() == any3D) follow->gameObject().SetActive(!any3D);
}

// ------------------------------------------------------------------ the HUD

HUD* MenuManager::GetHud() const {
    return m_hud.get();
}

// Brings up the HUD for play, reusing a hidden one if it still exists. The music is started only
// along with a change of snapshot, so returning to a HUD whose snapshot is already in force leaves
// the sound alone.
void MenuManager::ShowHud(bool showSeq) {
    if (MenuAudio* audio = MenuAudio::InstanceIn(world())) {
        const std::string want = GetRequiredGameSnapshot();
        if (audio->CurrentSnapshot() != want) {
            StartGameMusic();
            audio->TransitionToSnapshot(want, 0.5f);
        }
    }
    if (HUD* hud = m_hud.get()) {
        hud->gameObject().SetActive(true);
        if (showSeq) hud->StartSequence();
        return;
    }
    if (!Hud) return;
    GameObject* made = nullptr;
    {
        World::CreationTag tag(world(), kTagHud);
        made = &Instantiate(world(), *Hud, m_canvas.get());
    }
    made->setName(Hud->name());
    m_hud = made->GetComponent<HUD>();
    if (HUD* hud = m_hud.get(); hud && showSeq) hud->StartSequence();
}

void MenuManager::CloseHud(bool stopMusic) {
    if (stopMusic) StopGameMusic();
    if (HUD* hud = m_hud.get()) {
        // Called while the HUD is still alive, before its object is destroyed.
        hud->ReleasePooled();
        world().Destroy(hud->gameObject());
    }
    // Forgets the HUD at once, so the next ShowHud creates a new one.
    m_hud.reset();
}

void MenuManager::HideHud() {
    if (HUD* hud = m_hud.get()) hud->gameObject().SetActive(false);
}

// ------------------------------------------------------------------ music

MenuSoundPlayer* MenuManager::menuMusic() const {
    // A player placed in the scene wins over the audio manager's own.
    if (MenuSoundPlayer* own = MenuSoundPlayer::On(m_menuMusic.get())) return own;
    MenuAudio* audio = MenuAudio::InstanceIn(world());
    return audio ? audio->MenuMusic() : nullptr;
}

MenuSoundPlayer* MenuManager::gameMusic() const {
    if (MenuSoundPlayer* own = MenuSoundPlayer::On(m_gameMusic.get())) return own;
    MenuAudio* audio = MenuAudio::InstanceIn(world());
    return audio ? audio->GameMusic() : nullptr;
}

void MenuManager::StartGameMusic() {
    // A player that is already running is left alone.
    if (MenuSoundPlayer* music = gameMusic(); music && !music->IsPlaying()) music->Play();
}

void MenuManager::StopGameMusic() {
    if (MenuSoundPlayer* music = gameMusic(); music && music->IsPlaying()) music->Stop();
}

void MenuManager::PlayMenuMusic() {
    // Ends the countdown, so a direct call is not followed by a second start from Update.
    m_delayUntilMusic = 0;
    if (MenuSoundPlayer* music = menuMusic()) music->Play();
}

void MenuManager::StopMenuMusic() {
    // Without this, a pending delayed start would bring the music back after the stop.
    m_delayUntilMusic = 0;
    if (MenuSoundPlayer* music = menuMusic()) music->Stop();
}

// Chooses the menu mix from the two stored switches; with no StatisticManager both count as on,
// which gives "MainMenu".
std::string MenuManager::GetRequiredMenuSnapshot() const {
    const bool musicOff = StatOn(world(), StatisticManager::DISABLED_MUSIC);
    const bool sfxOff = StatOn(world(), StatisticManager::DISABLED_SFX);
    if (musicOff && sfxOff) return "Ads";
    if (musicOff) return "MainMenuSFXOnly";
    if (sfxOff) return "MainMenuMusicOnly";
    return "MainMenu";
}

// Same choice for play; with both switches off it names the same snapshot as the menus do.
std::string MenuManager::GetRequiredGameSnapshot() const {
    const bool musicOff = StatOn(world(), StatisticManager::DISABLED_MUSIC);
    const bool sfxOff = StatOn(world(), StatisticManager::DISABLED_SFX);
    if (musicOff && sfxOff) return "Ads";
    if (musicOff) return "GameSFXOnly";
    if (sfxOff) return "GameMusicOnly";
    return "Game";
}

void MenuManager::Update() {
    // Counts down only while positive, so the music starts once: from 2.5 at 0.1 s a frame, that
    // is after about 25 frames, and PlayMenuMusic then sets the delay to 0.
    if (m_delayUntilMusic > 0) {
        m_delayUntilMusic -= world().time().deltaTime;
        if (m_delayUntilMusic <= 0) PlayMenuMusic();
    }
}

}  // namespace cc
