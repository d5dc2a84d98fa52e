#pragma once
// The sound catalogue (tools/sounds/catalogue.json) as clips: every sound made from a recipe
// gives one clip per variant, "Audio/Sfx/<Sound>_<n>.ogg" (n from 1), with the recipe of that
// variant. Shared by cc_soundgen (which renders them to files) and the browser build (which
// renders them at run time instead of shipping the files).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace soundgen {

struct CatalogueClip {
    std::string sound;      // the catalogue's name of the sound ("CannonFire")
    std::string file;       // its file name ("CannonFire_1.ogg")
    nlohmann::json recipe;  // the base recipe with the variant's keys merged in
};

// The base recipe with a variant's keys over it ("layers" by index: {"0": {...}}).
nlohmann::json VariantOf(const nlohmann::json& base, const nlohmann::json& variant);

// The clips of one sound of the catalogue, in order; none when the sound names its clips
// (the music).
std::vector<CatalogueClip> ClipsOf(const std::string& sound, const nlohmann::json& entry);

// Every rendered clip of the catalogue, in the catalogue's order. Throws std::runtime_error
// when the order names a sound the catalogue lacks.
std::vector<CatalogueClip> CatalogueClips(const nlohmann::json& catalogue);

// The folder below resources/ the clips are written to.
inline constexpr const char* kSfxFolder = "Audio/Sfx/";

}  // namespace soundgen
