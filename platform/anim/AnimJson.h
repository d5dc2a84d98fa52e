/*
 * Reads members of JSON objects with strict type checks: an absent key gives the caller's
 * fallback, while a value of the wrong type throws. Callers pass an object through expectObject
 * first, so that a misspelled key is refused and does not quietly turn into a default. `at` is the
 * pointer of the object being read, and the typed readers append the key to it when they report a
 * bad value.
 */
#pragma once
// Strict reading helpers for the clip and controller files: every error names
// the JSON pointer of the offending value.
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/FieldCodec.h"

namespace cc::animjson {

// The file name stays empty because these helpers only know positions inside the document;
// parseFile adds it when the error passes through.
inline DataError error(const std::string& pointer, const std::string& reason) {
    return DataError("", pointer, reason);
}

// Refuses anything but an object whose keys are all in `allowed`.
inline void expectObject(const nlohmann::json& j, const std::string& at,
                         std::initializer_list<const char*> allowed) {
    if (!j.is_object()) throw error(at, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : allowed) known = known || it.key() == k;
        if (known) continue;
        std::string list;
        for (const char* k : allowed) list += std::string(list.empty() ? "" : ", ") + k;
        // The key comes from the file and may contain a slash, which would read as another pointer
        // level if it were not escaped.
        throw error(at + "/" + DataError::escape(it.key()),
                    "unknown key \"" + it.key() + "\" (expected one of: " + list + ")");
    }
}

// Null means the key is absent. An explicit JSON null counts as present, so it fails the readers'
// type checks and does not select the fallback. The pointer refers into `j` and must not outlive
// it.
inline const nlohmann::json* member(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

inline float number(const nlohmann::json& j, const char* key, const std::string& at,
                    float fallback) {
    const nlohmann::json* v = member(j, key);
    if (!v) return fallback;
    if (!v->is_number()) throw error(at + "/" + key, "expected a number");
    return v->get<float>();
}

inline int integer(const nlohmann::json& j, const char* key, const std::string& at, int fallback) {
    const nlohmann::json* v = member(j, key);
    if (!v) return fallback;
    // The test goes by the stored kind of number, so 2.0 is refused although its value is whole.
    if (!v->is_number_integer()) throw error(at + "/" + key, "expected an integer");
    return v->get<int>();
}

inline bool boolean(const nlohmann::json& j, const char* key, const std::string& at,
                    bool fallback) {
    const nlohmann::json* v = member(j, key);
    if (!v) return fallback;
    if (!v->is_boolean()) throw error(at + "/" + key, "expected true or false");
    return v->get<bool>();
}

inline std::string string(const nlohmann::json& j, const char* key, const std::string& at,
                          const std::string& fallback) {
    const nlohmann::json* v = member(j, key);
    if (!v) return fallback;
    if (!v->is_string()) throw error(at + "/" + key, "expected a string");
    return v->get<std::string>();
}

inline std::string requiredString(const nlohmann::json& j, const char* key, const std::string& at) {
    // Only presence is checked here, so an empty string passes; parseEvent tests for that itself.
    if (!member(j, key)) throw error(at, std::string("missing \"") + key + "\"");
    return string(j, key, at, "");
}

}  // namespace cc::animjson
