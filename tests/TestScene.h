#pragma once
// A small real world for gameplay tests: the test templates (tests/data), stepping helpers and
// the objects many tests need: a game manager without a run of its own, a main camera, the
// test ball and barrel, cached effects, taps and touches. A test file derives its own scene
// and adds what only it needs.
//
//   struct Scene : testing_support::TestScene { ... };
//   Scene s;
//   CharacterBall& ball = s.flyingBall({0, 0.6f, 0}, {0, -1});
//   s.stepUntil([&] { return ball.CaughtBarrel(); }, 60);
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "platform/Input.h"
#include "platform/Prefab.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "run/CacheDepot.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"
#include "tests/Stepping.h"

namespace cc::testing_support {

struct TestScene {
    World w;
    Resources res{CC_TEST_DATA_DIR};

    TestScene() { w.makeCurrent(); }

    // --- Time.
    void step(int frames = 1) { stepFrames(w, frames); }
    // Steps until `done` holds (at most `limit` frames); the number of frames stepped.
    int stepUntil(const std::function<bool()>& done, int limit) {
        return stepFramesUntil(w, done, limit);
    }

    // --- Templates. Placing makes this world the current one, so that tests may run two.
    TemplateRef tmpl(const std::string& path) { return TemplateRef(res.LoadPrefab(path)); }
    GameObject& place(const std::string& path, Vec3 at = {}, GameObject* parent = nullptr,
                      float rotation = 0) {
        w.makeCurrent();
        return Instantiate(w, *res.LoadPrefab(path), at, rotation, parent);
    }
    template <class T>
    T& placed(const std::string& path, Vec3 at = {}) {
        return *place(path, at).GetComponent<T>();
    }

    // --- Common objects.
    GameManager& gameManager() {
        w.makeCurrent();
        GameManager& gm = w.CreateObject("GameManager").AddComponent<GameManager>();
        gm.AutoRestart = false;  // no run of its own: the test builds the scene
        return gm;
    }
    GameObject& camera(Vec3 at, float orthographicSize = 8) {
        GameObject& o = w.CreateObject("Main Camera");
        o.setTag(Camera::kMainCameraTag);
        o.setPosition(at);
        o.AddComponent<Camera>().orthographicSize = orthographicSize;
        return o;
    }
    // The ball template (ball/Ball unless told otherwise), waiting for its intro.
    CharacterBall& ball(Vec3 at, const std::string& path = "ball/Ball") {
        return placed<CharacterBall>(path, at);
    }
    // A ball past its intro, in free flight at `velocity`.
    CharacterBall& flyingBall(Vec3 at, Vec2 velocity = {}, const std::string& path = "ball/Ball") {
        CharacterBall& b = ball(at, path);
        b.m_levelStarted = true;
        b.m_body->setKinematic(false);
        b.m_body->velocity = velocity;
        return b;
    }
    // A ball dropped into `b` from just above, caught and glided fully into its mouth.
    CharacterBall& caughtBall(Barrel& b) {
        const Vec3 at = b.gameObject().position();
        CharacterBall& ball = flyingBall({at.x, at.y + 0.6f, 0}, {0, -1});
        step();
        EXPECT_EQ(ball.CaughtBarrel(), &b);
        step(10);
        return ball;
    }
    Barrel& barrel(Vec3 at, float rotation = 0, GameObject* parent = nullptr) {
        return *place("ball/Barrel", at, parent, rotation).GetComponent<Barrel>();
    }
    // A depot with one switched-off copy of each effect and a particle manager, settled; the
    // copies, in the order asked for.
    std::vector<GameObject*> effects(const std::vector<std::string>& paths) {
        GameObject& o = w.CreateObject("Managers");
        CacheDepot& depot = o.AddComponent<CacheDepot>();
        o.AddComponent<ParticleManager>();
        step(3);  // the manager's (empty) preparation ends by switching its copies off
        std::vector<GameObject*> copies;
        for (const std::string& p : paths)
            copies.push_back(
                &depot.CacheInstance(ParticleManager::kCacheKey, *res.LoadPrefab(p), true));
        return copies;
    }

    // --- Input (screen pixels; the screen is 540 wide).
    // A tap: down for one frame, released before the next.
    void tap(Vec2 at = {270, 480}) {
        w.input().apply({0, InputEvent::Type::PointerDown, 0, at});
        step();
        w.input().apply({0, InputEvent::Type::PointerUp, 0, at});
    }
    void touchDown(Vec2 at) { w.input().apply({0, InputEvent::Type::TouchDown, 1, at}); }
    void touchUp() { w.input().apply({0, InputEvent::Type::TouchUp, 1, {}}); }
};

inline void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace cc::testing_support
