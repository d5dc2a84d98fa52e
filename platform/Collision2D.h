#pragma once
// What a component learns about a solid contact in OnCollisionEnter2D / OnCollisionExit2D.
//
// The receiver is "ours"; everything named plainly is about the other side. The raw collider
// pointers are valid for the duration of the callback (the physics world checks that both
// colliders are alive before each call); keep a Ref<Collider2D> to hold on to them longer.
#include <string>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace cc {

class Collider2D;
class GameObject;

struct Collision2D {
    Ref<GameObject> gameObject;           // the other collider's object
    Collider2D* collider = nullptr;       // the other collider
    Collider2D* otherCollider = nullptr;  // our collider
    std::string tag;                      // the other collider's object's tag
    // Contact point (the middle of the manifold points) and normal pointing from the other
    // collider towards ours. On exit both are those recorded when the contact began.
    Vec2 point;
    Vec2 normal;
    // The other side's velocity minus ours at the contact point, as it was when the contact
    // began (before the step resolved it) or ended. dot(relativeVelocity, normal) > 0 for an
    // approaching hit.
    Vec2 relativeVelocity;
};

}  // namespace cc
