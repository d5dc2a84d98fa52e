#pragma once
// Base of every scene manager: one live instance per class and per world,
// reached from anywhere through T::Instance().
//
//   class GameManager : public MonoSingleton<GameManager> { ... };
//   if (auto* gm = GameManager::Instance()) gm->BarrelCaught(true);
//
// Registration (per World, so two worlds never share a manager):
//   - at creation (Awake): becomes the instance when no live one is registered;
//   - when first active (Start): the same test again;
//   - when destroyed: clears the registration if it is the registered one;
//   - when the application quits: clears the registration.
// A second instance is left alone: it is simply not reachable.
//
// Derived classes that override Awake, Start, OnDestroy or OnApplicationQuit call the
// base version first (MonoSingleton::Awake()). A class that must not register at
// creation (a pool that sets itself up first) overrides RegistersAtCreation().
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace cc {

template <class T>
class MonoSingleton : public Component {
  public:
    // The registered live instance in the current world, or none.
    static T* Instance() {
        World* w = World::current();
        return w ? InstanceIn(*w) : nullptr;
    }
    // The registered live instance in a given world, or none.
    static T* InstanceIn(const World& w) { return static_cast<T*>(w.singleton(typeIdOf<T>())); }
    // Stores `value` (in its own world) only when no live instance is registered there.
    static void SetInstance(T* value) {
        if (!value) return;
        World& w = value->world();
        if (!w.singleton(typeIdOf<T>())) w.setSingleton(typeIdOf<T>(), value);
    }
    // A registered instance is present and not destroyed.
    static bool exists() { return Instance() != nullptr; }

    // This object is the registered instance of its world.
    bool IsInstance() const { return InstanceIn(world()) == static_cast<const T*>(this); }

    void Awake() override {
        if (RegistersAtCreation()) RegisterIfNone();
    }
    void Start() override { RegisterIfNone(); }
    void OnDestroy() override { Unregister(); }
    void OnApplicationQuit() override { Unregister(); }

  protected:
    // Whether Awake registers; a class that replaces the creation step returns false
    // and is registered when first active (or when it calls RegisterIfNone itself).
    virtual bool RegistersAtCreation() const { return true; }

    // Becomes the instance when none is registered; true when this is the instance after.
    bool RegisterIfNone() {
        SetInstance(static_cast<T*>(this));
        return IsInstance();
    }
    // Clears the registration if this object holds it.
    void Unregister() { world().clearSingleton(typeIdOf<T>(), this); }

    // For managers that live across scene loads, called when first active (after
    // MonoSingleton::Start). A copy that is not the registered instance destroys its own
    // scene object and returns false; the registered one marks its root to survive
    // World::UnloadScene() and returns true.
    bool KeepAliveOrDestroyDuplicate() {
        if (!RegisterIfNone()) {
            world().Destroy(gameObject());
            return false;
        }
        gameObject().root().setKeepAlive(true);
        return true;
    }
};

}  // namespace cc
