/*
 * Keeps a renderer's named colours and texture offsets in two flat lists searched by exact name. A
 * setter overwrites the entry it finds or appends a new one, so each name occurs at most once and
 * the first-set order holds.
 */
#include "platform/render/Material.h"

#include "platform/render/RenderTypes.h"

namespace cc {

void Material::SetColor(const std::string& name, Color c) {
    for (auto& [n, v] : colors_)
        if (n == name) {
            v = c;
            return;
        }
    colors_.emplace_back(name, c);
}

Color Material::GetColor(const std::string& name) const {
    for (auto& [n, v] : colors_)
        if (n == name) return v;
    return Color{};
}

bool Material::HasColor(const std::string& name) const {
    for (auto& [n, v] : colors_)
        if (n == name) return true;
    return false;
}

void Material::SetTextureOffset(const std::string& name, Vec2 offset) {
    for (auto& [n, v] : offsets_)
        if (n == name) {
            v = offset;
            return;
        }
    offsets_.emplace_back(name, offset);
}

Vec2 Material::GetTextureOffset(const std::string& name) const {
    for (auto& [n, v] : offsets_)
        if (n == name) return v;
    return {};
}

// Multiplies in whichever matching entries exist, so a caller needs no test for unset properties.
Color Material::tint() const {
    Color c{};
    for (auto& [n, v] : colors_)
        if (n == "_Color" || n == "_TintColor") c = multiply(c, v);
    return c;
}

}  // namespace cc
