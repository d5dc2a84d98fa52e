/*
 * Flattens the JSON catalogue into clips: names are taken in "order", each recipe sound yields one
 * numbered clip per variant, and each variant is laid over a copy of the base recipe.
 */
#include "tools/soundgen/Catalogue.h"

#include <stdexcept>

namespace soundgen {

nlohmann::json VariantOf(const nlohmann::json& base, const nlohmann::json& variant) {
    nlohmann::json r = base;
    for (auto it = variant.begin(); it != variant.end(); ++it) {
        // Layer "1" changes only the keys it names in r["layers"][1]; an array under "layers"
        // replaces the whole list below.
        if (it.key() == "layers" && it->is_object()) {
            for (auto l = it->begin(); l != it->end(); ++l)
                r["layers"][std::stoul(l.key())].update(*l);
        } else {
            r[it.key()] = *it;
        }
    }
    return r;
}

std::vector<CatalogueClip> ClipsOf(const std::string& sound, const nlohmann::json& entry) {
    std::vector<CatalogueClip> out;
    if (entry.contains("clips")) return out;
    const nlohmann::json& base = entry.at("recipe");
    // Without "variants", one empty variant yields the plain base recipe as _1.
    const nlohmann::json vars =
        entry.value("variants", nlohmann::json::array({nlohmann::json::object()}));
    int n = 0;
    for (const nlohmann::json& v : vars)
        out.push_back({sound, sound + "_" + std::to_string(++n) + ".ogg", VariantOf(base, v)});
    return out;
}

std::vector<CatalogueClip> CatalogueClips(const nlohmann::json& catalogue) {
    std::vector<CatalogueClip> out;
    for (const auto& name : catalogue.at("order").get<std::vector<std::string>>()) {
        // Checked first because [] on a const object requires the key to exist.
        if (!catalogue.at("sounds").contains(name)) throw std::runtime_error("no sound " + name);
        for (CatalogueClip& c : ClipsOf(name, catalogue["sounds"][name]))
            out.push_back(std::move(c));
    }
    return out;
}

}  // namespace soundgen
