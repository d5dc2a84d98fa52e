#pragma once
// How each field type is read from and written to authored data: numbers, flags,
// strings, vectors, colours, enums by member name, lists, nested records (a struct
// with its own `Fields(StructFieldList<S>&)`), and references to objects and
// components of the template being read (`Ref<T>`). Curves and template
// references add their codecs in platform/Curve.h and platform/Prefab.h.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace cc {

class Prefab;

// A data file that cannot be loaded: the file, the place in it (a JSON pointer such
// as "/children/2/components/0/m_force") and the reason. Codecs throw it with a
// reason only; the loader adds the place and the file as the error travels out.
class DataError : public std::runtime_error {
  public:
    explicit DataError(const std::string& reason) : DataError("", "", reason) {}
    DataError(std::string file, std::string pointer, std::string reason)
        : std::runtime_error(format(file, pointer, reason)),
          file_(std::move(file)),
          pointer_(std::move(pointer)),
          reason_(std::move(reason)) {}

    const std::string& file() const { return file_; }
    const std::string& pointer() const { return pointer_; }
    const std::string& reason() const { return reason_; }

    // The same error one level further out: `segment` (a key or a list index) goes
    // in front of the pointer.
    // An error that already names its file (one in another template) stays as it is.
    DataError at(const std::string& segment) const {
        if (!file_.empty()) return *this;
        return DataError(file_, "/" + escape(segment) + pointer_, reason_);
    }
    DataError at(size_t index) const { return at(std::to_string(index)); }
    // The same error under `pointer` in `file` (unless it already names a file).
    DataError in(const std::string& file, const std::string& pointer = "") const {
        if (!file_.empty()) return *this;
        return DataError(file, pointer + pointer_, reason_);
    }

    // RFC 6901 escaping of one pointer segment.
    static std::string escape(const std::string& segment) {
        std::string out;
        for (char c : segment) {
            if (c == '~')
                out += "~0";
            else if (c == '/')
                out += "~1";
            else
                out += c;
        }
        return out;
    }

  private:
    static std::string format(const std::string& file, const std::string& pointer,
                              const std::string& reason) {
        std::string s;
        if (!file.empty()) s += file + ": ";
        if (!pointer.empty()) s += pointer + ": ";
        return s + reason;
    }
    std::string file_, pointer_, reason_;
};

// What a codec may ask of the loader while it reads a value: references to
// objects and components of the template being read, and other templates.
// Every call throws DataError (with a reason) when the answer does not exist.
struct LoadContext {
    virtual ~LoadContext() = default;
    // The object named by a reference ("Child/Grandchild" from the template's
    // root, "" for the root itself, or "#id"). May be null while a file is only
    // being checked.
    virtual GameObject* refObject(const std::string& ref) = 0;
    // The first component on that object for which `match` holds.
    // `type` names the field's component type in messages.
    virtual Component* refComponent(const std::string& ref, bool (*match)(const Component&),
                                    std::type_index type) = 0;
    // A template by resource path ("Pickups/Coin").
    virtual std::shared_ptr<const Prefab> templateAt(const std::string& path) = 0;
};

// A context for values read outside any template: references are refused.
struct PlainLoadContext : LoadContext {
    GameObject* refObject(const std::string&) override {
        throw DataError("object references are not allowed here");
    }
    Component* refComponent(const std::string&, bool (*)(const Component&),
                            std::type_index) override {
        throw DataError("component references are not allowed here");
    }
    std::shared_ptr<const Prefab> templateAt(const std::string&) override {
        throw DataError("template references are not allowed here");
    }
};

template <class M>
struct Codec;

// Bounds on authored values: what the physics can simulate, in a world a few thousand units
// across. Values beyond them are refused where the data is read (or, for the world pose an object
// gets from the whole tree above it, where a template is placed). docs/DATA_FORMAT.md lists them.
namespace limits {
inline constexpr double kCoordinate = 10000;         // positions, offsets, sizes, corners (units)
inline constexpr double kWorldCoordinate = 100000;   // an object's world position when placed
inline constexpr double kScale = 1000;               // a scale factor, alone or down a tree
inline constexpr double kDegrees = 36000;            // an authored rotation (a hundred turns)
inline constexpr double kSpeed = 10000;              // units per second
inline constexpr double kAngularSpeed = 100000;      // degrees per second
inline constexpr double kFactor = 1000;              // gravity scale, drag, friction, bounciness
inline constexpr double kDensity = 10000;            // mass per square unit
inline constexpr int kNesting = 128;                 // arrays and objects inside one another
inline constexpr int kObjectDepth = 64;              // objects below objects, templates included
inline constexpr int kTemplateChain = 32;            // template files read one inside another
inline constexpr std::size_t kObjects = 100000;      // objects one copy of a template makes
inline constexpr std::size_t kFileBytes = 16 << 20;  // the size of one data file
}  // namespace limits

namespace detail {
// A number as written, for messages ("1e+300", "-1").
inline std::string shown(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
// A number that a float can hold (any number the parser accepted is a finite double).
inline float toFloat(const nlohmann::json& j) {
    const double d = j.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
        throw DataError("the number " + shown(d) + " is beyond the range of a float (3.4e38)");
    return static_cast<float>(d);
}
}  // namespace detail

// Refuses any number in `j` (the value itself, each coordinate of a vector, each entry of a list,
// each field of a record) outside [lo, hi]; the error points at the number.
inline void CheckRange(const nlohmann::json& j, double lo, double hi) {
    if (j.is_number()) {
        const double d = j.get<double>();
        if (!(d >= lo && d <= hi))
            throw DataError("the number " + detail::shown(d) + " is out of range (" +
                            detail::shown(lo) + " to " + detail::shown(hi) + ")");
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                CheckRange(j[i], lo, hi);
            } catch (const DataError& e) {
                throw e.at(i);
            }
        }
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                CheckRange(*it, lo, hi);
            } catch (const DataError& e) {
                throw e.at(it.key());
            }
        }
    }
}

template <>
struct Codec<float> {
    static std::string name() { return "float"; }
    static void read(const nlohmann::json& j, float& v, LoadContext&) {
        if (!j.is_number()) throw DataError("expected a number");
        v = detail::toFloat(j);
    }
    static nlohmann::json write(const float& v) { return v; }
};

template <>
struct Codec<double> {
    static std::string name() { return "double"; }
    static void read(const nlohmann::json& j, double& v, LoadContext&) {
        if (!j.is_number()) throw DataError("expected a number");
        v = j.get<double>();
    }
    static nlohmann::json write(const double& v) { return v; }
};

template <>
struct Codec<int> {
    static std::string name() { return "int"; }
    static void read(const nlohmann::json& j, int& v, LoadContext&) {
        if (!j.is_number_integer()) throw DataError("expected an integer");
        const bool fits = j.is_number_unsigned()
                              ? j.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                              : j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                    j.get<std::int64_t>() <= std::numeric_limits<int>::max();
        if (!fits) throw DataError("the integer " + j.dump() + " is beyond the range of an int");
        v = j.get<int>();
    }
    static nlohmann::json write(const int& v) { return v; }
};

template <>
struct Codec<bool> {
    static std::string name() { return "bool"; }
    static void read(const nlohmann::json& j, bool& v, LoadContext&) {
        if (!j.is_boolean()) throw DataError("expected true or false");
        v = j.get<bool>();
    }
    static nlohmann::json write(const bool& v) { return v; }
};

template <>
struct Codec<std::string> {
    static std::string name() { return "string"; }
    static void read(const nlohmann::json& j, std::string& v, LoadContext&) {
        if (!j.is_string()) throw DataError("expected a string");
        v = j.get<std::string>();
    }
    static nlohmann::json write(const std::string& v) { return v; }
};

namespace detail {
inline float num(const nlohmann::json& j, const char* what) {
    if (!j.is_number()) throw DataError(std::string("expected a number for ") + what);
    return toFloat(j);
}
}  // namespace detail

// Vectors are [x, y] / [x, y, z] arrays or {"x":..,"y":..} objects.
template <>
struct Codec<Vec2> {
    static std::string name() { return "vec2"; }
    static void read(const nlohmann::json& j, Vec2& v, LoadContext&) {
        if (j.is_array() && j.size() == 2)
            v = {detail::num(j[0], "x"), detail::num(j[1], "y")};
        else if (j.is_object() && j.contains("x") && j.contains("y") && j.size() == 2)
            v = {detail::num(j["x"], "x"), detail::num(j["y"], "y")};
        else
            throw DataError("expected a 2D vector [x, y]");
    }
    static nlohmann::json write(const Vec2& v) { return nlohmann::json::array({v.x, v.y}); }
};

template <>
struct Codec<Vec3> {
    static std::string name() { return "vec3"; }
    static void read(const nlohmann::json& j, Vec3& v, LoadContext&) {
        if (j.is_array() && (j.size() == 3 || j.size() == 2))
            v = {detail::num(j[0], "x"), detail::num(j[1], "y"),
                 j.size() == 3 ? detail::num(j[2], "z") : 0.f};
        else if (j.is_object() && j.contains("x") && j.contains("y"))
            v = {detail::num(j["x"], "x"), detail::num(j["y"], "y"),
                 j.contains("z") ? detail::num(j["z"], "z") : 0.f};
        else
            throw DataError("expected a 3D vector [x, y, z]");
    }
    static nlohmann::json write(const Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }
};

// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
    static std::string name() { return "color"; }
    static void read(const nlohmann::json& j, Color& c, LoadContext&) {
        if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            c = {detail::num(j[0], "r"), detail::num(j[1], "g"), detail::num(j[2], "b"),
                 j.size() == 4 ? detail::num(j[3], "a") : 1.f};
            return;
        }
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
                auto byte = [&](size_t i) {
                    return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.f;
                };
                c = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f};
                return;
            }
        }
        throw DataError("expected a colour [r, g, b, a] or \"#rrggbb\"");
    }
    static nlohmann::json write(const Color& c) {
        return nlohmann::json::array({c.r, c.g, c.b, c.a});
    }
};

// Enumerations are written by member name. Each enum used in data names its
// members once with CC_ENUM_NAMES(Type, "FIRST", "SECOND", ...), in order of value.
template <class E>
struct EnumNames;

#define CC_ENUM_NAMES(Type, ...)                                      \
    template <>                                                       \
    struct cc::EnumNames<Type> {                                      \
        static const std::vector<std::string>& get() {                \
            static const std::vector<std::string> names{__VA_ARGS__}; \
            return names;                                             \
        }                                                             \
    };

template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
    static std::string name() { return "enum"; }
    static void read(const nlohmann::json& j, E& v, LoadContext&) {
        const auto& names = EnumNames<E>::get();
        if (j.is_string()) {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == j.get<std::string>()) {
                    v = static_cast<E>(i);
                    return;
                }
        }
        std::string all;
        for (auto& n : names) all += (all.empty() ? "" : ", ") + n;
        throw DataError("expected one of: " + all);
    }
    static nlohmann::json write(const E& v) {
        const auto& names = EnumNames<E>::get();
        auto i = static_cast<size_t>(v);
        return i < names.size() ? nlohmann::json(names[i])
                                : nlohmann::json(static_cast<long long>(i));
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static std::string name() { return "list<" + Codec<T>::name() + ">"; }
    static void read(const nlohmann::json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) throw DataError("expected a list");
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                Codec<T>::read(j[i], out[i], ctx);
            } catch (const DataError& e) {
                throw e.at(i);
            }
        }
        v = std::move(out);
    }
    static nlohmann::json write(const std::vector<T>& v) {
        auto a = nlohmann::json::array();
        for (auto& x : v) a.push_back(Codec<T>::write(x));
        return a;
    }
};

// --- Nested records. A plain struct used inside components (often in lists)
// declares its fields like a component does:
//
//   struct Weight {
//       int m_spawnChance = 100;
//       static void Fields(StructFieldList<Weight>& f) { f.add("m_spawnChance",
//       &Weight::m_spawnChance); }
//   };
//
// In data it is an object of those fields; fields left out keep their value.
template <class S>
class StructFieldList {
  public:
    struct Field {
        std::string name;
        std::string typeName;
        std::function<void(S&, const nlohmann::json&, LoadContext&)> read;
        std::function<nlohmann::json(const S&)> write;
    };

    template <class M>
    StructFieldList& add(const std::string& name, M S::*member) {
        Field f;
        f.name = name;
        f.typeName = Codec<M>::name();
        f.read = [member](S& s, const nlohmann::json& j, LoadContext& ctx) {
            Codec<M>::read(j, s.*member, ctx);
        };
        f.write = [member](const S& s) { return Codec<M>::write(s.*member); };
        fields_.push_back(std::move(f));
        return *this;
    }
    const std::vector<Field>& fields() const { return fields_; }
    const Field* find(const std::string& name) const {
        for (auto& f : fields_)
            if (f.name == name) return &f;
        return nullptr;
    }

  private:
    std::vector<Field> fields_;
};

template <class S>
concept DataRecord = std::is_class_v<S> && requires(StructFieldList<S>& f) {
    S::Fields(f);
};

template <class S>
requires DataRecord<S>
struct Codec<S> {
    static const StructFieldList<S>& fields() {
        static const StructFieldList<S> list = [] {
            StructFieldList<S> l;
            S::Fields(l);
            return l;
        }();
        return list;
    }
    static std::string name() { return "record"; }
    static void read(const nlohmann::json& j, S& v, LoadContext& ctx) {
        if (!j.is_object()) throw DataError("expected an object of fields");
        const auto& list = fields();
        for (auto it = j.begin(); it != j.end(); ++it) {
            const auto* f = list.find(it.key());
            if (!f) {
                std::string known;
                for (auto& k : list.fields()) known += (known.empty() ? "" : ", ") + k.name;
                throw DataError("unknown field \"" + it.key() + "\" (fields: " + known + ")")
                    .at(it.key());
            }
            try {
                f->read(v, it.value(), ctx);
            } catch (const DataError& e) {
                throw e.at(it.key());
            }
        }
    }
    static nlohmann::json write(const S& v) {
        auto o = nlohmann::json::object();
        for (auto& f : fields().fields()) o[f.name] = f.write(v);
        return o;
    }
};

// --- References to objects and components of the same template:
// {"ref": "Child/Grandchild"} (a path of names from the template's root, "" for the
// root), {"ref": "#id"} (the node with that "id"), or null for none. A component
// reference names the first component of the field's type on that object.
namespace detail {
template <class T>
bool isA(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
}
inline const std::string& refText(const nlohmann::json& j) {
    if (j.is_object() && j.size() == 1 && j.contains("ref") && j.begin()->is_string())
        return j.begin()->get_ref<const std::string&>();
    throw DataError(R"(expected a reference {"ref": "Child/Path"} or {"ref": "#id"}, or null)");
}
template <class T>
nlohmann::json refJson(const T* target) {
    if (!target) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>)
        return nlohmann::json{{"ref", target->path()}};
    else
        return nlohmann::json{{"ref", target->gameObject().path()}, {"type", target->typeName()}};
}
}  // namespace detail

template <class T>
struct Codec<Ref<T>> {
    static std::string name() {
        return std::is_same_v<T, GameObject> ? "object reference" : "component reference";
    }
    static void read(const nlohmann::json& j, Ref<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        const std::string& ref = detail::refText(j);
        if constexpr (std::is_same_v<T, GameObject>) {
            v = Ref<T>(ctx.refObject(ref));
        } else {
            static_assert(std::is_base_of_v<Component, T>,
                          "Ref fields point at objects or components");
            v = Ref<T>(dynamic_cast<T*>(ctx.refComponent(ref, &detail::isA<T>, typeid(T))));
        }
    }
    // Written as the target's path in the scene (used by tools and the world hash).
    static nlohmann::json write(const Ref<T>& v) { return detail::refJson<T>(v.get()); }
};

}  // namespace cc
