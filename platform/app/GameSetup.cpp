#include "platform/app/GameSetup.h"

#include <limits>
#include <string>

#include "platform/Collider2D.h"
#include "platform/PhysicsWorld.h"
#include "platform/PolygonCollider2D.h"
#include "platform/PrefStore.h"
#include "platform/Rigidbody2D.h"
#include "platform/World.h"
#include "platform/app/Report.h"

namespace cc {

namespace {

constexpr float kFloorY = -7.5f;  // top of the floor
constexpr float kWallX = 4.75f;   // inner faces of the side walls
constexpr int kBalls = 5;
constexpr int kBoxes = 3;
constexpr float kPushSpeed = 9.0f;  // upward speed a press adds to a ball

// A press of the pointer pushes the ball nearest to it upward.
class SandboxPusher : public Component {
  public:
    void Update() override {
        Input& in = world().input();
        if (!in.GetMouseButtonDown()) return;
        Vec2 target = screenToWorld(in.mousePosition());
        Rigidbody2D* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (GameObject* ball : world().FindWithTag("Ball")) {
            float d = Vec2::distance(ball->position().xy(), target);
            if (d < bestDistance) {
                bestDistance = d;
                best = ball->GetComponent<Rigidbody2D>();
            }
        }
        if (best) best->AddForce({0, kPushSpeed * best->mass()}, ForceMode2D::Impulse);
        ++pushes_;
    }
    void HashState(StateHasher& h) const override { h.value(pushes_); }

  private:
    Vec2 screenToWorld(Vec2 s) const {
        float unitsPerPixel = GameSetup::kViewWidth / static_cast<float>(world().screenWidth);
        return {(s.x - static_cast<float>(world().screenWidth) * 0.5f) * unitsPerPixel,
                (s.y - static_cast<float>(world().screenHeight) * 0.5f) * unitsPerPixel};
    }
    int pushes_ = 0;
};

// A solid or trigger box without a body of its own: a static part of the scene.
GameObject& addStaticBox(World& w, GameObject& parent, const std::string& name, const char* tag,
                         Vec2 center, Vec2 size, bool trigger = false) {
    GameObject& o = w.CreateObject(name, &parent);
    o.setTag(tag);
    o.setPosition(center);
    auto& box = o.AddComponent<BoxCollider2D>();
    box.size = size;
    box.isTrigger = trigger;
    return o;
}

}  // namespace

void GameSetup::build(World& world) {
    GameObject& root = world.CreateObject("Sandbox");
    root.AddComponent<SandboxPusher>();
    addStaticBox(world, root, "Floor", "Wall", {0, kFloorY - 0.25f}, {2 * kWallX + 1, 0.5f});
    addStaticBox(world, root, "Left Wall", "Wall", {-kWallX - 0.25f, 0}, {0.5f, 20});
    addStaticBox(world, root, "Right Wall", "Wall", {kWallX + 0.25f, 0}, {0.5f, 20});
    addStaticBox(world, root, "Zone", "Zone", {0, -3}, {4, 1.5f}, true);

    // Built detached: a polygon collider needs its corners before it is enabled.
    GameObject& ramp = world.CreateDetached("Ramp");
    ramp.setTag("Wall");
    ramp.setPosition({-kWallX, kFloorY});
    ramp.AddComponent<PolygonCollider2D>().points = {{0, 0}, {3, 0}, {0, 1.5f}};
    world.Attach(ramp, &root);

    Random& rnd = world.random();
    for (int i = 0; i < kBalls; ++i) {
        GameObject& ball = world.CreateObject("Ball " + std::to_string(i + 1), &root);
        ball.setTag("Ball");
        ball.setPosition({rnd.range(-4.0f, 4.0f), rnd.range(0.0f, 7.0f)});
        auto& body = ball.AddComponent<Rigidbody2D>();
        body.velocity = {rnd.range(-2.0f, 2.0f), 0};
        auto& shape = ball.AddComponent<CircleCollider2D>();
        shape.radius = rnd.range(0.3f, 0.55f);
        shape.bounciness = 0.5f;
    }
    for (int i = 0; i < kBoxes; ++i) {
        GameObject& box = world.CreateObject("Box " + std::to_string(i + 1), &root);
        box.setTag("Box");
        box.setPosition({rnd.range(-4.0f, 4.0f), rnd.range(0.0f, 7.0f)});
        box.setRotation(rnd.range(0.0f, 90.0f));
        box.AddComponent<Rigidbody2D>();
        box.AddComponent<BoxCollider2D>().size = {rnd.range(0.5f, 1.2f), rnd.range(0.5f, 1.2f)};
    }
}

int GameSetup::countLaunch(PrefStore& prefs) {
    int n = prefs.GetInt(kLaunchCountKey, 0) + 1;
    prefs.SetInt(kLaunchCountKey, n);
    return n;
}

void GameSetup::addReportFields(World& world, Report& report) {
    report.set("objects", static_cast<std::uint64_t>(world.objectCount()));
    report.set("bodies", world.physics().bodyCount());
}

}  // namespace cc
