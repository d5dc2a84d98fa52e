#pragma once
// Sprite textures for one SDL renderer. Each SVG is rasterised at the size it
// covers on screen, rounded up to a size bucket, once per bucket: never per
// frame. From that raster the cache resamples the exact on-screen pose (size,
// angle, mirror) so that drawing is a 1:1 blit; poses are kept in an LRU
// bounded by memory. Missing sprites get a magenta placeholder and one log
// line. Also makes the soft round dot used by particles.
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Resample.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace cc {

class ArtManifest;

struct Texture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
};

class TextureCache {
  public:
    static constexpr size_t kPoseBudgetBytes = 64u << 20;

    explicit TextureCache(const ArtManifest& art) : art_(art) {}
    ~TextureCache() { release(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Switches to another renderer, dropping the textures of the previous one.
    void bind(SDL_Renderer* renderer);
    // Destroys every texture (call while their renderer is still alive).
    void release();

    // `name` rasterised with its longer side at least `longSidePx` pixels
    // (rounded up to a bucket). The placeholder when the sprite is unknown or
    // its file cannot be read.
    Texture sprite(const std::string& name, float longSidePx);
    // `name` resampled into `pose`, from the raster for `longSidePx`; an empty
    // texture when the sprite is missing (draw the placeholder instead).
    Texture posed(const std::string& name, float longSidePx, const SpritePose& pose);
    // `name` at exactly w x h pixels (its aspect kept: one side may come out shorter),
    // ARGB8888, resampled from its raster for that size (no new SVG rasterisation once the
    // bucket is made); the caller frees it. Null when the sprite is missing.
    SDL_Surface* resized(const std::string& name, int w, int h);
    Texture placeholder();
    bool isMissing(const std::string& name);
    // A white disc with a soft edge, `diameterPx` across (whole pixels).
    Texture dot(float diameterPx);
    // An opaque strip of colour 0xRRGGBB, one pixel wider than `width` and
    // kStripRows high, drawn without blending: clears a software frame.
    Texture solidStrip(std::uint32_t rgb, int width);
    static constexpr int kStripRows = 32;

    // Smallest size bucket (pixels) that holds `px`: steps of a quarter octave, 4 .. 2048.
    static int bucketFor(float px);
    // SVG rasterisations so far (each sprite and bucket counts once).
    int rasterisations() const { return rasterisations_; }
    int poseMisses() const { return poseMisses_; }
    // The size buckets rasterised for `name`; every sprite asked for so far.
    int rastersOf(const std::string& name) const;
    std::vector<std::string> spritesSeen() const;
    size_t poseBytes() const { return poseBytes_; }

  private:
    struct Raster {
        int bucket;
        SDL_Surface* surface;
        Texture t;  // made on first direct use
    };
    struct Entry {
        bool resolved = false;
        bool missing = false;
        std::vector<Raster> rasters;
    };
    struct PoseKey {
        const Entry* entry;
        int bucket;
        SpritePose pose;
        bool operator==(const PoseKey&) const = default;
    };
    struct PoseKeyHash {
        size_t operator()(const PoseKey& k) const;
    };
    struct PoseItem {
        PoseKey key;
        Texture t;
        size_t bytes;
    };

    Entry& entry(const std::string& name);
    Raster* raster(const std::string& name, Entry& e, int bucket);
    Texture upload(SDL_Surface* s, bool free);
    SDL_Surface* loadSvg(const std::string& name, int w, int h);
    void trimPoses();

    const ArtManifest& art_;
    SDL_Renderer* renderer_ = nullptr;
    std::unordered_map<std::string, Entry> sprites_;
    std::list<PoseItem> poses_;  // most recent first
    std::unordered_map<PoseKey, std::list<PoseItem>::iterator, PoseKeyHash> poseIndex_;
    size_t poseBytes_ = 0;
    std::unordered_map<int, Texture> dots_;
    Texture placeholder_;
    Texture strip_;
    std::uint32_t stripRgb_ = 0;
    int rasterisations_ = 0;
    int poseMisses_ = 0;
};

}  // namespace cc
