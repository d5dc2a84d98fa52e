#pragma once
// The program's game scene in process, for tests that drive it frame by frame: the world (seed
// 3 unless told), its game and menu managers, stepping, and the look-ups most such tests need.
#include <functional>
#include <string>

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "run/GameManager.h"
#include "tests/Stepping.h"
#include "ui/GameMenu.h"
#include "ui/MenuManager.h"

namespace cc::testing_support {

struct SceneGame {
    World w;
    GameManager* gm = nullptr;
    MenuManager* mm = nullptr;

    // `store` (optional) becomes the world's preference store before the scene loads.
    explicit SceneGame(PrefStore* store = nullptr, std::uint64_t seed = 3) : w(seed) {
        if (store) w.setPrefs(store);
        w.makeCurrent();
        Resources::shared().LoadScene(w, "Game");
        gm = GameManager::InstanceIn(w);
        mm = MenuManager::InstanceIn(w);
    }
    void step(int n = 1) { stepFrames(w, n); }
    // Steps until `done` holds (at most `limit` frames); the number of frames stepped.
    int stepUntil(const std::function<bool()>& done, int limit) {
        return stepFramesUntil(w, done, limit);
    }
    CharacterBall* ball() const { return CharacterBall::InstanceIn(w); }
    // Waits for the ball to sit in its barrel, glided in.
    Barrel* caught() {
        stepUntil(
            [&] { return ball() && ball()->CaughtBarrel() && !ball()->CaughtBarrel()->m_lerping; },
            600);
        return ball() ? ball()->CaughtBarrel() : nullptr;
    }
    GAME_MENU activeKind() const { return mm->GetMenuType(mm->GetActiveMenu()); }
    template <class T>
    T* menu() const {
        GameMenu* m = mm->GetActiveMenu();
        return m ? m->gameObject().GetComponent<T>() : nullptr;
    }
    // The first object named `name` at or under `o`.
    static GameObject* find(GameObject& o, const std::string& name) {
        if (o.name() == name) return &o;
        for (GameObject* c : o.children())
            if (GameObject* f = find(*c, name)) return f;
        return nullptr;
    }
};

}  // namespace cc::testing_support
