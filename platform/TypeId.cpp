#include "platform/TypeId.h"

#include <mutex>
#include <unordered_map>

namespace cc {

namespace {

struct Tables {
    std::mutex mutex;
    std::unordered_map<std::type_index, TypeId> ids;
    std::unordered_map<std::type_index, std::unique_ptr<ComponentClass>> classes;
};

Tables& tables() {
    static Tables t;
    return t;
}

// The process-wide id of a type, by its name.
TypeId idOf(std::type_index t) {
    Tables& tb = tables();
    std::lock_guard<std::mutex> lock(tb.mutex);
    auto [it, added] = tb.ids.try_emplace(t, static_cast<TypeId>(tb.ids.size()));
    return it->second;
}

}  // namespace

TypeId detail::typeIdFor(std::type_index t) {
    // Most look-ups ask again for a type already seen on this thread: answer those by the
    // address of the type's name, without hashing the name or taking the lock.
    thread_local std::unordered_map<const char*, TypeId> seen;
    if (auto it = seen.find(t.name()); it != seen.end()) return it->second;
    TypeId id = idOf(t);
    seen.emplace(t.name(), id);
    return id;
}

ComponentClass::ComponentClass(const std::type_info& t, TypeId id)
    : type_(&t), id_(id), slots_(new std::atomic<std::int16_t>[kSlots]()) {}

ComponentClass& ComponentClass::of(const std::type_info& t) {
    // The id first: working it out takes the same lock.
    TypeId id = typeIdOf(t);
    Tables& tb = tables();
    std::lock_guard<std::mutex> lock(tb.mutex);
    auto& slot = tb.classes[std::type_index(t)];
    if (!slot) slot.reset(new ComponentClass(t, id));
    return *slot;
}

void* ComponentClass::learn(Component* c, TypeId target, void* (*cast)(Component*)) const {
    void* p = cast(c);
    if (target < kSlots) {
        std::ptrdiff_t off = p ? static_cast<char*>(p) - reinterpret_cast<char*>(c) : -1;
        if (!p)
            slots_[target].store(kNo, std::memory_order_relaxed);
        else if (off >= 0 && off < 30000)
            slots_[target].store(static_cast<std::int16_t>(off + kOffsetBase),
                                 std::memory_order_relaxed);
    }
    return p;
}

}  // namespace cc
