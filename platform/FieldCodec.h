#pragma once
// How each field type is read from and written to authored data.
// (Starter set; the data layer extends it.)
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Math.h"

namespace cc {

// A data file that cannot be loaded: the file, the place in it and the reason.
class DataError : public std::runtime_error {
public:
    explicit DataError(const std::string& msg) : std::runtime_error(msg) {}
};

struct LoadContext;

template <class M>
struct Codec;

template <>
struct Codec<float> {
    static std::string name() { return "float"; }
    static void read(const nlohmann::json& j, float& v, LoadContext&) {
        if (!j.is_number()) throw DataError("expected a number");
        v = j.get<float>();
    }
    static nlohmann::json write(const float& v) { return v; }
};

template <>
struct Codec<int> {
    static std::string name() { return "int"; }
    static void read(const nlohmann::json& j, int& v, LoadContext&) {
        if (!j.is_number_integer()) throw DataError("expected an integer");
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
    return j.get<float>();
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
            v = {detail::num(j[0], "x"), detail::num(j[1], "y"), j.size() == 3 ? detail::num(j[2], "z") : 0.f};
        else if (j.is_object() && j.contains("x") && j.contains("y"))
            v = {detail::num(j["x"], "x"), detail::num(j["y"], "y"), j.contains("z") ? detail::num(j["z"], "z") : 0.f};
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
                auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.f; };
                c = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f};
                return;
            }
        }
        throw DataError("expected a colour [r, g, b, a] or \"#rrggbb\"");
    }
    static nlohmann::json write(const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }
};

// Enumerations are written by member name. Each enum used in data names its
// members once with CC_ENUM_NAMES(Type, "FIRST", "SECOND", ...), in order of value.
template <class E>
struct EnumNames;

#define CC_ENUM_NAMES(Type, ...)                                          \
    template <>                                                           \
    struct cc::EnumNames<Type> {                                          \
        static const std::vector<std::string>& get() {                   \
            static const std::vector<std::string> names{__VA_ARGS__};     \
            return names;                                                 \
        }                                                                 \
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
        return i < names.size() ? nlohmann::json(names[i]) : nlohmann::json(static_cast<long long>(i));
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
                throw DataError("[" + std::to_string(i) + "]: " + e.what());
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

}  // namespace cc
