#pragma once
// Base of every behaviour attached to a scene object. The world calls the
// hooks below in the order documented in docs/ARCHITECTURE.md.
#include <string>
#include <type_traits>

#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/TypeId.h"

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
    // Set by World::Destroy; the component is still reachable until the end of the frame.
    bool destroying() const { return destroying_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Name of the registered component type ("" for unregistered ones).
    std::string typeName() const;

    // This component as a T (its class, a base or an interface of it), or null. The answer is
    // worked out once per component class (see platform/TypeId.h).
    template <class T>
    T* as() {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_base_of_v<U, Component>) {
            return this;
        } else {
            return static_cast<U*>(componentClass().cast(
                this, typeIdOf<U>(), [](Component* c) -> void* { return dynamic_cast<U*>(c); }));
        }
    }
    template <class T>
    const T* as() const {
        return const_cast<Component*>(this)->as<T>();
    }
    // What is known about this component's class.
    const ComponentClass& componentClass() const {
        if (!class_) class_ = &ComponentClass::of(typeid(*this));
        return *class_;
    }

    // Resumable routines owned by this component. They end when it is disabled,
    // its object is deactivated, or it is destroyed. The routine runs at once up
    // to its first wait, as callers expect.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Makes up front the storage the component will use in play (lists it fills, pools it
    // draws from), so that switching it on later and playing allocate nothing. Called once,
    // when its object joins the scene (a made tree: every component, switched off or not,
    // after all fields and references are set; before any Awake). Must not change the game's
    // state: no random draws, no hooks of other components.
    virtual void Reserve() {}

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
    bool hookListed_ = false;  // in the world's lists of the frame hooks it overrides
    int behaviourIndex_ = -1;
    mutable const ComponentClass* class_ = nullptr;
    std::uint64_t creationId_ = 0;
};

}  // namespace cc
