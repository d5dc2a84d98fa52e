#pragma once
// Small integer ids for C++ types, and what is known about each component class at run time,
// so that component look-ups, singleton look-ups and the frame hooks never compare type names.
//
//   TypeId id = typeIdOf<Barrel>();               // the same number for the same type, any file
//   Barrel* b = component.as<Barrel>();           // a cast cached per class of `component`
//
// A `ComponentClass` describes one most-derived component class: whether it overrides Update,
// LateUpdate and FixedUpdate (known when the class was registered or added with AddComponent<T>;
// otherwise all three are assumed), and, per target type id, whether and at which offset an
// object of the class is that type (worked out by one dynamic_cast the first time it is asked).
// The tables are process-wide metadata filled in on demand; any thread may read them.
// Components never use virtual inheritance (a cast is a fixed offset per class).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace cc {

class Component;
struct TypeInfo;

using TypeId = std::uint32_t;

namespace detail {
// The id of a type (equal types give equal ids across files).
TypeId typeIdFor(std::type_index t);
}  // namespace detail

template <class T>
TypeId typeIdOf() {
    static const TypeId id = detail::typeIdFor(typeid(T));
    return id;
}
inline TypeId typeIdOf(std::type_index t) {
    return detail::typeIdFor(t);
}

// Which frame hooks a component class overrides.
enum ComponentHooks : std::uint8_t {
    kHookUpdate = 1,
    kHookLateUpdate = 2,
    kHookFixedUpdate = 4,
    kAllHooks = 7,
};

class ComponentClass {
  public:
    // The record of the most-derived class `t` (made on first use; never freed).
    static ComponentClass& of(const std::type_info& t);

    const std::type_info& type() const { return *type_; }
    TypeId id() const { return id_; }
    std::uint8_t hooks() const { return hooks_.load(std::memory_order_relaxed); }
    void setHooks(std::uint8_t h) { hooks_.store(h, std::memory_order_relaxed); }

    // The object `c` (of this class) as the type with id `target`, or null; `cast` performs
    // the cast when the answer is not known yet.
    void* cast(Component* c, TypeId target, void* (*cast)(Component*)) const {
        if (target < kSlots) {
            std::int16_t s = slots_[target].load(std::memory_order_relaxed);
            if (s == kNo) return nullptr;
            if (s != kUnknown) return reinterpret_cast<char*>(c) + (s - kOffsetBase);
        }
        return learn(c, target, cast);
    }

  private:
    static constexpr TypeId kSlots = 512;  // larger ids are cast every time
    static constexpr std::int16_t kUnknown = 0, kNo = 1, kOffsetBase = 2;
    ComponentClass(const std::type_info& t, TypeId id);
    void* learn(Component* c, TypeId target, void* (*cast)(Component*)) const;

    const std::type_info* type_;
    TypeId id_;
    std::atomic<std::uint8_t> hooks_{kAllHooks};
    std::unique_ptr<std::atomic<std::int16_t>[]> slots_;
};

// The hooks that class T overrides somewhere below Component. A hook that T overrides where
// it cannot be named from here (private or protected) counts as overridden.
template <class T>
constexpr std::uint8_t hooksOf() {
    using Plain = void (Component::*)();
    std::uint8_t h = 0;
    if constexpr (!requires { &T::Update; })
        h |= kHookUpdate;
    else if constexpr (!std::is_same_v<decltype(&T::Update), Plain>)
        h |= kHookUpdate;
    if constexpr (!requires { &T::LateUpdate; })
        h |= kHookLateUpdate;
    else if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Plain>)
        h |= kHookLateUpdate;
    if constexpr (!requires { &T::FixedUpdate; })
        h |= kHookFixedUpdate;
    else if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Plain>)
        h |= kHookFixedUpdate;
    return h;
}

// Records the hooks of class T (called where T is known: registration, AddComponent<T>).
template <class T>
void noteComponentClass() {
    ComponentClass::of(typeid(T)).setHooks(hooksOf<T>());
}

}  // namespace cc
