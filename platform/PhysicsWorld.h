#pragma once
// 2D physics for one world, on Box2D.
namespace cc {
class World;
class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world) : world_(world) {}
    ~PhysicsWorld() = default;
    // One physics step: sync moved objects in, step, write bodies back, deliver contacts.
    void step(float dt) { (void)dt; }

private:
    World& world_;
};
}  // namespace cc
