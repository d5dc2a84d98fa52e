#pragma once
// The sprite list of the art folder (art.json): each sprite's SVG file, its
// size in world units and its pivot in 0..1 of that size (0,0 bottom-left).
//
//   {"sprites": {"ball_default": {"file": "ball/default.svg", "size": [0.6, 0.6],
//                                 "pivot": [0.5, 0.5]}}}
#include <string>
#include <unordered_map>

#include "platform/Math.h"

namespace cc {

struct ArtSprite {
    std::string file;  // relative to the art folder
    Vec2 size{1, 1};
    Vec2 pivot{0.5f, 0.5f};
};

class ArtManifest {
  public:
    ArtManifest() = default;
    explicit ArtManifest(std::string dir) : dir_(std::move(dir)) {}

    // Reads dir/art.json. A folder without a manifest gives an empty list (every
    // sprite then shows as a placeholder); a broken manifest throws DataError
    // naming the file and the entry.
    static ArtManifest load(const std::string& dir);

    const ArtSprite* find(const std::string& name) const;
    void add(const std::string& name, ArtSprite sprite) { sprites_[name] = std::move(sprite); }
    size_t size() const { return sprites_.size(); }
    const std::string& dir() const { return dir_; }
    std::string pathOf(const ArtSprite& s) const {
        return dir_.empty() ? s.file : dir_ + "/" + s.file;
    }
    const std::unordered_map<std::string, ArtSprite>& sprites() const { return sprites_; }

  private:
    std::string dir_;
    std::unordered_map<std::string, ArtSprite> sprites_;
};

}  // namespace cc
