#pragma once
// Registry of component types: a name, a factory and the tunable fields that
// authored data may set. Each component declares its fields once:
//
//   class Barrel : public Component {
//   public:
//       float m_shootingForce = 10;               // the initializer is the default
//       static void Fields(FieldList<Barrel>& f) { f.add("m_shootingForce",
//       &Barrel::m_shootingForce); }
//   };
//   CC_COMPONENT(Barrel)                          // in Barrel.cpp
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/FieldAnimation.h"
#include "platform/FieldCodec.h"
#include "platform/TypeId.h"

namespace cc {

class Component;

struct FieldInfo {
    std::string name;
    std::string typeName;  // for messages and tools
    // Sets the field from data; throws DataError (with a reason) on a wrong type.
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
    // The field's current value as data (also used by the world hash).
    std::function<nlohmann::json(const Component&)> write;
    // Sets the field, or element `element` of it, from an animated number (see
    // platform/FieldAnimation.h); empty for fields that cannot be animated.
    std::function<void(Component&, int element, float value)> animate;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    const FieldInfo* field(const std::string& n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

template <class T>
class FieldList {
  public:
    explicit FieldList(std::vector<FieldInfo>& out) : out_(out) {}
    // Members declared in a base class of T are accepted too.
    template <class M, class B>
    requires std::is_base_of_v<B, T> FieldList& add(const std::string& name, M B::*baseMember) {
        return add<M>(name, static_cast<M T::*>(baseMember));
    }
    template <class M>
    FieldList& add(const std::string& name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.typeName = Codec<M>::name();
        f.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            Codec<M>::read(j, static_cast<T&>(c).*member, ctx);
        };
        f.write = [member](const Component& c) {
            return Codec<M>::write(static_cast<const T&>(c).*member);
        };
        if constexpr (FieldAnimation<M>::animatable)
            f.animate = [member](Component& c, int element, float v) {
                FieldAnimation<M>::set(static_cast<T&>(c).*member, element, v);
            };
        out_.push_back(std::move(f));
        return *this;
    }
    // Refuses numbers outside [lo, hi] in the field added last: the value, each coordinate of a
    // vector, each entry of a list. For values that reach the physics (see limits::).
    FieldList& within(double lo, double hi) {
        FieldInfo& f = out_.back();
        f.read = [read = std::move(f.read), lo, hi](Component& c, const nlohmann::json& j,
                                                    LoadContext& ctx) {
            CheckRange(j, lo, hi);
            read(c, j, ctx);
        };
        return *this;
    }

  private:
    std::vector<FieldInfo>& out_;
};

// Process-wide and immutable after start-up: type metadata only, no game state.
class TypeRegistry {
  public:
    static TypeRegistry& instance();
    void add(TypeInfo info);
    const TypeInfo* find(const std::string& name) const;
    const TypeInfo* find(std::type_index t) const;
    std::vector<std::string> names() const;

    template <class T>
    bool registerType(const std::string& name) {
        TypeInfo info;
        info.name = name;
        info.type = typeid(T);
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        noteComponentClass<T>();
        if constexpr (requires(FieldList<T> & f) { T::Fields(f); }) {
            FieldList<T> list(info.fields);
            T::Fields(list);
        }
        add(std::move(info));
        return true;
    }

  private:
    std::unordered_map<std::string, TypeInfo> byName_;
    std::unordered_map<std::type_index, std::string> byType_;
};

#define CC_COMPONENT_NAMED(Type, Name)       \
    static const bool cc_registered_##Type = \
        ::cc::TypeRegistry::instance().registerType<Type>(Name);
#define CC_COMPONENT(Type) CC_COMPONENT_NAMED(Type, #Type)

}  // namespace cc
