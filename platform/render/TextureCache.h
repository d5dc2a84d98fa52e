#pragma once
// Sprite textures for one SDL renderer. Once told the density sprites are drawn at
// (setDensity), the cache rasterises every SVG of the art list once, at the largest
// size it is drawn at (a master), all at once or a slice at a time (prepare); any
// size bucket a drawing asks for is then resampled from the master with an area
// filter, so no SVG is rasterised while the game plays. A sprite drawn before its
// turn gets its master first; with no density set (no camera yet) a sprite is
// rasterised at its bucket directly. From a bucket's raster the cache resamples the
// exact on-screen pose (size, angle, mirror) so that drawing is a 1:1 blit; poses are
// kept, premultiplied, in an LRU bounded by memory. Missing sprites get a magenta
// placeholder and one log line. Also makes the soft round dot used by particles.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Resample.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace cc {

class ArtManifest;
struct ArtSprite;

struct Texture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    const SoftImage* soft = nullptr;  // the pixels, for blending straight into a software frame
    bool empty() const { return !tex && !soft; }
};

class TextureCache {
  public:
    static constexpr size_t kPoseBudgetBytes = 64u << 20;

    explicit TextureCache(const ArtManifest& art) : art_(art) {}
    ~TextureCache() {
        release();
        freeSurfaces();
    }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Switches to another renderer, dropping the textures of the previous one.
    void bind(SDL_Renderer* renderer);
    // Destroys every texture (call while their renderer is still alive). The
    // rasters and poses, which belong to no renderer, stay.
    void release();
    // The frame's queued draws have been made: poses dropped during it can go.
    void endFrame();

    // `name` rasterised with its longer side at least `longSidePx` pixels
    // (rounded up to a bucket). The placeholder when the sprite is unknown or
    // its file cannot be read.
    Texture sprite(const std::string& name, float longSidePx);
    // `name` resampled into `pose`, from the raster for `longSidePx`; an empty
    // texture when the sprite is missing (draw the placeholder instead). The
    // pixels always come (`soft`); the renderer's texture only with `withTexture`.
    Texture posed(const std::string& name, float longSidePx, const SpritePose& pose,
                  bool withTexture = true);

    // The density sprites are drawn at: `pixelsPerUnit` (pixels per art unit) and `pixelScale`
    // (pixels per screen point). Every sprite of the art list then wants a master of the long
    // side of its art at that density, with room to be drawn up to four times larger (up to
    // 512 points). A density no higher than one already held wants nothing new.
    void setDensity(float pixelsPerUnit, float pixelScale);
    // Rasterises masters still wanted, in name order, until `untilSeconds` (steady clock) has
    // passed (at least one); 0: all of them. Returns the SVGs rasterised. A sprite drawn before
    // its turn gets its master then, so what is drawn never depends on how far this got.
    int prepare(double untilSeconds = 0);
    bool preparing() const { return nextToPrepare_ < toPrepare_.size(); }
    // Whether a density was set and its whole list rasterised.
    bool prepared() const { return preparedPpu_ > 0 && !preparing(); }
    // Everything at once for that density (setDensity, then prepare()).
    int prepare(float pixelsPerUnit, float pixelScale) {
        setDensity(pixelsPerUnit, pixelScale);
        return prepare(0.0);
    }
    // The bucket of `name`'s master for that density (0 when unknown).
    int masterBucketFor(const std::string& name, float pixelsPerUnit, float pixelScale) const;
    // Bytes held by masters and size-bucket rasters.
    size_t rasterBytes() const;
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
        SDL_Surface* surface;  // may be the master itself (counted references)
        Texture t;             // made on first direct use
    };
    struct Entry {
        bool resolved = false;
        bool missing = false;
        std::vector<Raster> rasters;
        SDL_Surface* master = nullptr;
        int masterBucket = 0;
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
        std::unique_ptr<SoftImage> soft;
        Texture t;
        size_t bytes;
    };
    struct Dot {
        SoftImage soft;
        Texture t;
    };

    Entry& entry(const std::string& name);
    Raster* raster(const std::string& name, Entry& e, int bucket);
    Texture upload(SDL_Surface* s, bool free);
    SDL_Surface* loadSvg(const std::string& name, int w, int h);
    void sizeFor(const ArtSprite& s, int bucket, int& w, int& h) const;
    void trimPoses();
    void freeSurfaces();

    const ArtManifest& art_;
    SDL_Renderer* renderer_ = nullptr;
    std::unordered_map<std::string, Entry> sprites_;
    std::list<PoseItem> poses_;  // most recent first
    std::unordered_map<PoseKey, std::list<PoseItem>::iterator, PoseKeyHash> poseIndex_;
    size_t poseBytes_ = 0;
    std::vector<std::unique_ptr<SoftImage>> retired_;  // dropped this frame
    std::unordered_map<int, Dot> dots_;
    float preparedPpu_ = 0, preparedScale_ = 0;  // the density masters are made for
    std::vector<std::string> toPrepare_;         // masters still to make, by name
    size_t nextToPrepare_ = 0;
    bool makeMaster(const std::string& name, Entry& e);
    Texture placeholder_;
    Texture strip_;
    std::uint32_t stripRgb_ = 0;
    int rasterisations_ = 0;
    int poseMisses_ = 0;
};

}  // namespace cc
