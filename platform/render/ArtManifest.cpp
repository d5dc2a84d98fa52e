/*
 * Reads art.json into a map from sprite name to file, size and pivot, checking an entry before it
 * is stored. load fills a local manifest, so an error leaves the caller with no half-read list.
 */
#include "platform/render/ArtManifest.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/FieldCodec.h"

namespace cc {

namespace {

Vec2 readPair(const nlohmann::json& j, const std::string& file, const std::string& pointer) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        throw DataError(file, pointer, "expected [x, y]");
    return {j[0].get<float>(), j[1].get<float>()};
}

}  // namespace

ArtManifest ArtManifest::load(const std::string& dir) {
    ArtManifest m(dir);
    std::string path = dir + "/art.json";
    std::ifstream in(path, std::ios::binary);
    // The empty list still knows its folder, so pathOf works for sprites added later.
    if (!in) return m;
    std::stringstream ss;
    ss << in.rdbuf();
    // The false turns parse exceptions off; broken input comes back as a discarded value and is
    // reported as a DataError like the other faults.
    nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded()) throw DataError(path, "", "not valid JSON");
    if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object())
        throw DataError(path, "", "expected an object with a \"sprites\" object");
    for (auto& [name, e] : doc["sprites"].items()) {
        std::string where = "/sprites/" + name;
        if (!e.is_object()) throw DataError(path, where, "expected an object");
        ArtSprite s;
        if (!e.contains("file") || !e["file"].is_string())
            throw DataError(path, where + "/file", "expected the SVG file name");
        s.file = e["file"].get<std::string>();
        if (e.contains("size")) s.size = readPair(e["size"], path, where + "/size");
        if (e.contains("pivot")) s.pivot = readPair(e["pivot"], path, where + "/pivot");
        // A zero width would make the raster size that DrawContext::drawSprite works out infinite.
        if (s.size.x <= 0 || s.size.y <= 0)
            throw DataError(path, where + "/size", "must be positive");
        m.sprites_[name] = std::move(s);
    }
    return m;
}

// The pointer stays valid while other sprites are added, since an unordered_map does not move its
// elements.
const ArtSprite* ArtManifest::find(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace cc
