#pragma once
// Named shader-style properties of one renderer: colours ("_Color",
// "_TintColor") and texture offsets ("_MainTex"). The renderers multiply their
// own colour by "_Color" and "_TintColor" and scroll dashed lines by the
// "_MainTex" offset.
#include <string>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace cc {

class Material {
  public:
    void SetColor(const std::string& name, Color c);
    // White when the property was never set.
    Color GetColor(const std::string& name) const;
    bool HasColor(const std::string& name) const;

    void SetTextureOffset(const std::string& name, Vec2 offset);
    // (0, 0) when the property was never set.
    Vec2 GetTextureOffset(const std::string& name) const;

    // Room for this many properties of each kind, so that setting them first in play
    // allocates nothing (changes no property).
    void reserve(size_t colors, size_t offsets) {
        colors_.reserve(colors);
        offsets_.reserve(offsets);
    }

    // Product of "_Color" and "_TintColor" (white when neither is set).
    Color tint() const;

    // For the world hash: every property in the order it was first set.
    const std::vector<std::pair<std::string, Color>>& colors() const { return colors_; }
    const std::vector<std::pair<std::string, Vec2>>& offsets() const { return offsets_; }

  private:
    // A handful of properties per renderer: a flat list beats a map.
    std::vector<std::pair<std::string, Color>> colors_;
    std::vector<std::pair<std::string, Vec2>> offsets_;
};

}  // namespace cc
