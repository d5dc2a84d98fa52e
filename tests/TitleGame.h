#pragma once
// The program's game scene in the title flow, in process: a store in a test's directory, the
// world built as the program builds it, and presses on menu buttons by name through the same
// input events a player makes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/app/GameSetup.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "run/FadeManager.h"
#include "autoplay/MenuPilot.h"
#include "run/SceneLoader.h"
#include "ui/GameMenu.h"
#include "ui/MenuManager.h"

namespace cc::testing_support {

struct TitleGame {
    PrefStore prefs;
    World w{1};

    explicit TitleGame(const std::string& dataDir, const std::string& stage = {}) : prefs(dataDir) {
        w.setPrefs(&prefs);
        w.makeCurrent();
        GameSetup::build(w, stage, true);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) w.Step();
    }
    MenuManager& menus() { return *MenuManager::InstanceIn(w); }
    GAME_MENU active() { return menus().GetMenuType(menus().GetActiveMenu()); }
    // The first object named `name` under the active menu (none when there is none).
    static GameObject* find(GameObject& o, const std::string& name) {
        if (o.name() == name) return &o;
        for (GameObject* c : o.children())
            if (GameObject* f = find(*c, name)) return f;
        return nullptr;
    }
    GameObject* inMenu(const std::string& name) {
        GameMenu* m = menus().GetActiveMenu();
        return m ? find(m->gameObject(), name) : nullptr;
    }
    // A press and release at `at` (screen points), a frame apart, then a frame for the click.
    void pressAt(Vec2 at) {
        InputEvent e;
        e.type = InputEvent::Type::PointerDown;
        e.pos = at;
        w.input().apply(e);
        step();
        e.type = InputEvent::Type::PointerUp;
        w.input().apply(e);
        step();
    }
    // Presses the centre of the active menu's object `name`; false when it is not there.
    bool press(const std::string& name) {
        GameObject* o = inMenu(name);
        const UiRect* r = o ? o->GetComponent<UiRect>() : nullptr;
        if (!r) return false;
        pressAt(r->screenBounds().centre());
        return true;
    }
    void key(Key k) {
        InputEvent e;
        e.type = InputEvent::Type::KeyDown;
        e.key = k;
        w.input().apply(e);
        step();
        e.type = InputEvent::Type::KeyUp;
        w.input().apply(e);
        step();
    }
    // Steps until the active menu is `kind` and its transition in has completed.
    bool waitFor(GAME_MENU kind, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            GameMenu* m = menus().GetActiveMenu();
            const FadeManager* fade = FadeManager::InstanceIn(w);
            const bool clear = !SceneLoader::InstanceIn(w) && (!fade || fade->Opacity() == 0);
            if (m && active() == kind && m->m_canClose && clear) {
                step(2);
                return true;
            }
            step();
        }
        return false;
    }
};

}  // namespace cc::testing_support
