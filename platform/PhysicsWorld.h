#pragma once
// 2D physics for one world, on Box2D 2.4.
//
// World::runFixedStep calls step() once per fixed frame of 1/60 s (8 velocity and 3 position
// iterations). A step:
//   1. syncs in: bodies whose objects game code moved (poseVersion changed since the last
//   write-back)
//      are placed where the objects are, static and kinematic ones too; colliders whose object
//      moved relative to their body, changed parent or changed a field are rebuilt;
//   2. pushes rigidbody fields (type, velocity, gravity scale, drag, constraints), accumulated
//   forces
//      and pending kinematic moves into Box2D;
//   3. steps Box2D; contacts are only queued by the contact listener;
//   4. writes dynamic and kinematic bodies back to their objects (world pose; children follow) and
//      reads the velocities back into the rigidbodies;
//   5. delivers the queued contact events: exits, then enters, then a stay for every trigger pair
//      that was already overlapping before this step and still is (none for objects being
//      destroyed), each group ordered by the colliders' creation order.
//
// Events go to both sides, to every active and enabled component on the collider's object and on
// the object of the body it belongs to (when that is another object). A collider that is disabled
// or destroyed while touching sends its exits at once, while it is still alive. Contacts that end
// and begin again without the game noticing (a collider rebuilt, a body retyped, the whole world
// moved) send nothing.
//
// Box2D makes no contacts between two bodies that are both static or kinematic: a trigger zone on
// a static or kinematic body only sees dynamic bodies, and a kinematic ball is not seen by static
// zones (making it kinematic ends its contacts).
//
// Queries see the objects where they are now: moved objects are synced first.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Math.h"

class b2World;

namespace cc {

class World;
class Collider2D;
class Rigidbody2D;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float fraction = 0;  // 0 at the origin, 1 at origin + direction x distance
    float distance = 0;
};

class PhysicsWorld {
  public:
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    World& world() const { return world_; }

    Vec2 gravity() const;
    void setGravity(Vec2 g);  // default (0, -9.81); wakes every body

    // One physics step (see above).
    void step(float dt);

    // Places bodies and colliders where their objects are now. Runs before every step and query.
    void syncTransforms();

    // Colliders containing the point / touching the circle, in creation order. The circle's
    // list is the world's own, kept between queries so that a query allocates nothing: it is
    // valid until the next OverlapCircle (copy it to keep it).
    std::vector<Collider2D*> OverlapPoint(Vec2 point, bool includeTriggers = true);
    const std::vector<Collider2D*>& OverlapCircle(Vec2 center, float radius,
                                                  bool includeTriggers = true);
    // The first collider along the ray. A ray that starts inside a shape does not hit that shape.
    std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance,
                                        bool includeTriggers = true);

    // Changes whenever a Rigidbody2D gains or loses its body.
    std::uint64_t bodyEpoch() const { return bodyEpoch_; }

    // Diagnostics.
    int bodyCount() const;
    int touchingContactCount() const;

  private:
    friend class Rigidbody2D;
    friend class Collider2D;
    struct Impl;

    b2World& box2d();
    std::uint64_t nextColliderId() { return nextColliderId_++; }
    void addBody(Rigidbody2D& rb);
    void removeBody(Rigidbody2D& rb);
    void addCollider(Collider2D& c);
    // Unregisters the collider (its fixtures are already gone) and delivers its pending exits
    // (or just forgets them).
    void removeCollider(Collider2D& c, bool deliverExits);
    void dispatch();

    World& world_;
    std::unique_ptr<Impl> impl_;
    std::vector<Collider2D*> circleHits_;  // OverlapCircle's answer
    std::uint64_t nextColliderId_ = 1;
    std::uint64_t bodyEpoch_ = 0;
};

}  // namespace cc
