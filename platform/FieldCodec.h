#pragma once
// How each field type is read from and written to authored data.
// (Starter set; the data layer extends it.)
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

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

}  // namespace cc
