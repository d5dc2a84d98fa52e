#pragma once
// The real game scene for the revive, pause and video tests: stepping, presses on interface
// buttons through the input path, a ball that dies in flight, and a hash of the world without
// its clock (a frozen world keeps it across paused frames).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "effects/RotateObj.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "run/GameManager.h"
#include "tests/SceneGame.h"
#include "ui/GameMenu.h"
#include "ui/MenuManager.h"

namespace cc::testing_support {

struct MenuGame : SceneGame {
    void tap(Vec2 at) {
        w.input().apply({0, InputEvent::Type::PointerDown, 0, at});
        step(2);
        w.input().apply({0, InputEvent::Type::PointerUp, 0, at});
        step();
    }
    // Presses a button at its screen centre, as a player would.
    void press(UiButton& b) { tap(b.gameObject().GetComponent<UiRect>()->screenBounds().centre()); }
    void press(GameObject& root, const std::string& name) {
        GameObject* o = find(root, name);
        ASSERT_TRUE(o) << name;
        UiButton* b = o->GetComponent<UiButton>();
        ASSERT_TRUE(b) << name;
        press(*b);
    }
    void pressKey(Key k) {
        w.input().apply({0, InputEvent::Type::KeyDown, 0, {}, k});
        step();
        w.input().apply({0, InputEvent::Type::KeyUp, 0, {}, k});
        step();
    }
    // Fires the first barrel and kills the ball in flight; waits for the revive offer or the end.
    void dieInFlight() {
        ASSERT_TRUE(caught());
        tap({270, 300});
        ASSERT_TRUE(ball() && !ball()->CaughtBarrel()) << "the barrel fired";
        ball()->Die(CharacterBall::DEATH_TYPE::SHARP);
    }
    // Waits until the active menu of `kind` has finished its transition in.
    GameMenu* openMenu(GAME_MENU kind, int limit = 400) {
        stepUntil(
            [&] {
                return activeKind() == kind && mm->GetActiveMenu() &&
                       mm->GetActiveMenu()->m_canClose;
            },
            limit);
        return activeKind() == kind ? mm->GetActiveMenu() : nullptr;
    }
    // The world's state without its clock.
    std::uint64_t stillHash() const {
        std::hash<std::string> h;
        std::uint64_t acc = 1469598103934665603ull;
        std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
            // Decorative spinners turn on real time, through the pause too.
            if (o.GetComponent<RotateObj>()) return;
            std::string s = o.name() + (o.activeSelf() ? "+" : "-");
            const Vec3 p = o.localPosition();
            s += std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
            for (const auto& c : o.components())
                if (const TypeInfo* t = TypeRegistry::instance().find(typeid(*c)))
                    for (const FieldInfo& f : t->fields) s += f.write(*c).dump();
            acc = (acc ^ h(s)) * 1099511628211ull;
            for (const GameObject* ch : o.children()) walk(*ch);
        };
        for (const GameObject* r : w.roots()) walk(*r);
        return acc;
    }
};

}  // namespace cc::testing_support
