#pragma once
// A 2D physics body. The body exists while the component is enabled and its object active; the
// colliders on its object and below (down to the next Rigidbody2D) are its shapes.
//
// The public fields are the body's state between steps: game code reads and writes them freely,
// the physics world pushes changes into Box2D before each step and reads velocities back after it.
// The body's pose is its object's world pose: move the object (or call setPosition) to teleport.
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/Math.h"
#include "platform/TypeRegistry.h"

class b2Body;

namespace cc {

class Collider2D;
class PhysicsWorld;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

struct RigidbodyConstraints2D {
    bool freezePositionX = false;
    bool freezePositionY = false;
    bool freezeRotation = false;
    static constexpr RigidbodyConstraints2D none() { return {}; }
    static constexpr RigidbodyConstraints2D all() { return {true, true, true}; }
    constexpr bool operator==(const RigidbodyConstraints2D&) const = default;
};

class Rigidbody2D : public Component {
  public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    Vec2 velocity;              // units per second
    float angularVelocity = 0;  // degrees per second, counter-clockwise
    float gravityScale = 1;
    float drag = 0;             // linear damping
    float angularDrag = 0.05f;  // angular damping
    // Constraints. Frozen position axes apply to dynamic bodies: that velocity component is held at
    // 0 and the coordinate restored after each step. Freezing rotation fixes the body's angle.
    bool m_freezePositionX = false;
    bool m_freezePositionY = false;
    bool m_freezeRotation = false;
    bool simulated = true;  // false: the body and its colliders take no part in physics

    static void Fields(FieldList<Rigidbody2D>& f);

    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
    void setKinematic(bool on) {
        bodyType = on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic;
    }
    RigidbodyConstraints2D constraints() const;
    void setConstraints(RigidbodyConstraints2D c);

    // Mass from the density of the attached solid colliders (triggers weigh nothing). A body whose
    // colliders are all triggers keeps its last solid mass (1 if it never had one). 0 while the
    // body does not exist.
    float mass() const;

    // World pose of the body: the object's world position and up-axis angle (degrees).
    Vec2 position() const;
    float rotation() const;
    // Teleports the object and the body at once (a pending MovePosition / MoveRotation is dropped).
    void setPosition(Vec2 p);
    void setRotation(float deg);

    // Kinematic moves: during the next step the body travels to the target with the velocity that
    // gets it there (so it pushes what is in the way) and ends exactly on it; afterwards its
    // linear (angular) velocity is 0. If game code moves the object before that step, the target
    // moves with it (a world shift keeps the move's length).
    void MovePosition(Vec2 target);
    void MoveRotation(float deg);

    // Force: a continuous force added to the next step. Impulse: changes the velocity now.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);  // torque in N*m (radians)

    bool hasBody() const { return body_ != nullptr; }
    const std::vector<Collider2D*>& attachedColliders() const { return colliders_; }

    void OnEnable() override;
    void OnDisable() override;
    void HashState(StateHasher& h) const override;

  private:
    friend class PhysicsWorld;
    friend class Collider2D;

    void createBody();
    void destroyBody(bool reattach);  // reattach: colliders that stay join the next body up
    void syncPose();                  // object moved by game code -> body
    void preStep(float dt);           // fields, forces, moves -> Box2D
    void postStep();                  // Box2D -> fields and object
    void rememberPose();
    void refreshMass();  // after the body's shapes or type changed

    PhysicsWorld* physics_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;
    int index_ = -1;  // in the physics world's body list

    std::uint64_t syncedVersion_ = 0;
    Vec2 writtenPos_;  // the object's position / rotation as of the last sync or write-back
    float writtenRot_ = 0;
    Vec2 stepStartPos_;  // body pose before the step
    float stepStartAngle_ = 0;

    // Values last handed to Box2D.
    RigidbodyType2D appliedType_ = RigidbodyType2D::Dynamic;
    float appliedGravity_ = 1, appliedDrag_ = 0, appliedAngularDrag_ = 0;
    bool appliedFixedRotation_ = false, appliedSimulated_ = true;
    Vec2 pulledVelocity_;
    float pulledAngular_ = 0;

    bool hasSolidMass_ = false;
    float solidMass_ = 1, solidInertia_ = 0.125f;  // inertia about the body origin
    Vec2 solidCenter_;

    Vec2 force_;
    float torque_ = 0;
    bool moving_ = false, rotating_ = false;
    Vec2 moveTarget_, moveFrom_;
    float rotTarget_ = 0, rotFrom_ = 0;
};

}  // namespace cc

CC_ENUM_NAMES(cc::RigidbodyType2D, "Dynamic", "Kinematic", "Static")
CC_ENUM_NAMES(cc::ForceMode2D, "Force", "Impulse")
