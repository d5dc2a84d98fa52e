#pragma once
// The menu stack: makes menus from their templates by kind (Menus, indexed by GAME_MENU), keeps
// the live ones as a stack whose last entry is the active menu, and on every change keeps the
// lower bar, the HUD, the music and mixer snapshot and the 3D menu pivots in step with it.
//
//   if (auto* mm = MenuManager::Instance()) mm->ShowMenu(GAME_MENU::PAUSE, false);
//
// Stack rules: a show (not pushing) empties the stack first; a push keeps the menu below live
// (closed); a popup stacks above a menu that stays open; a switch replaces the active menu (from a
// lone menu it pushes). An empty slot shows nothing: ShowMenu returns none and the stack only
// loses what the show cleared. The HUD is kept apart from the stack (ShowHud, CloseHud,
// HideHud). Menus and the HUD are made under the creation tags "menu" and "hud": they are the
// interface's own, not the run's making.
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/Prefab.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"
#include "ui/MenuKind.h"

namespace cc {

class Camera;
class GameMenu;
class HUD;

class MenuManager : public MonoSingleton<MenuManager> {
  public:
    static constexpr const char* kTagMenu = "menu";
    static constexpr const char* kTagHud = "hud";

    // --- Fields, in declaration order.
    Ref<GameObject> m_canvas;  // interface root: parent of 2D menus and of the HUD
    std::vector<TemplateRef> Menus = std::vector<TemplateRef>(MenuSlot(GAME_MENU::MAX));
    TemplateRef m_lowerBar;                    // template of the lower bar
    Ref<GameObject> m_activeLowerBar;          // the live lower bar
    TemplateRef Hud;                           // template of the HUD
    Ref<HUD> m_hud;                            // the live HUD
    std::vector<Ref<GameMenu>> m_activeMenus;  // oldest first; the last is the active menu
    Ref<GameObject> m_menuMusic;               // carries the looping menu music player
    Ref<GameObject> m_gameMusic;               // carries the looping in-run music player
    Ref<GameObject> m_sagaMapPivot;            // parent of the level map
    Ref<GameObject> m_3DMenuPivot;             // parent of 3D menus
    Ref<GameObject> m_3DDeco;                  // 3D decoration behind 3D menus that ask for it
    Ref<Camera> m_3DCamera;                    // renders the 3D menus
    float m_delayUntilMusic = 0;               // seconds until paused menu music resumes

    static void Fields(FieldList<MenuManager>& f);  // in the .cpp

    // --- The stack.
    GameMenu* ShowMenu(GAME_MENU menu, bool pushingMenu);
    void PopMenu(bool canDisableIfNeeded);
    void RemoveMenu(GameMenu* menu);
    void RemoveMenu(GAME_MENU menuType);
    void RemoveAllMenus(bool stopMusic);
    void HideAllMenus();
    GameMenu* GetActiveMenu() const;
    int GetActiveMenuCount() const { return static_cast<int>(m_activeMenus.size()); }
    GAME_MENU GetMenuType(const GameMenu* menu) const;
    // The template in a slot (none for an empty slot or MAX).
    const Prefab* MenuTemplate(GAME_MENU menu) const;

    // --- The HUD.
    HUD* GetHud() const;
    void ShowHud(bool showSeq);
    void CloseHud(bool stopMusic);
    void HideHud();

    // --- Music and snapshots.
    void StartGameMusic();
    void StopGameMusic();
    void PlayMenuMusic();
    void StopMenuMusic();
    std::string GetRequiredMenuSnapshot() const;
    std::string GetRequiredGameSnapshot() const;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void EnsureLowerBar();
    // Lower bar and retry button for `menu` becoming the active menu.
    void FollowActiveMenu(GameMenu& menu);
    void UpdateCameras(bool is3D, bool has3DDeco, bool isSagaMap);
    // The run reset of showing the title menu.
    void ResetForMainMenu();
    // The music players: the scene's own when it names them, else the audio manager's.
    class MenuSoundPlayer* menuMusic() const;
    class MenuSoundPlayer* gameMusic() const;
};

}  // namespace cc
