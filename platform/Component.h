#pragma once
// Base of every behaviour attached to a scene object. The world calls the
// hooks below in the order documented in docs/ARCHITECTURE.md.
#include <string>

#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"

namespace cc {

class GameObject;
class World;
class Collider2D;
struct Collision2D;
class StateHasher;

class Component : public Lifetime {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    World& world() const;
    const std::string& tag() const;
    bool compareTag(const std::string& t) const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Name of the registered component type ("" for unregistered ones).
    std::string typeName() const;

    // Resumable routines owned by this component. They end when it is disabled,
    // its object is deactivated, or it is destroyed. The routine runs at once up
    // to its first wait, as callers expect.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnCollisionEnter2D(const Collision2D& /*c*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*c*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

    // Adds run-time state that the reflected fields do not cover to the world hash.
    virtual void HashState(StateHasher& /*h*/) const {}

  private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enableCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
    bool destroying_ = false;
    int behaviourIndex_ = -1;
    std::uint64_t creationId_ = 0;
};

}  // namespace cc
