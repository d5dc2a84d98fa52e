/*
 * Turns SVG sprites into pixels and textures in stages: a large master per sprite, rasters at size
 * buckets made from it, and poses resampled from a raster. raster() links the first two stages,
 * and sprite(), posed() and resized() all draw on it. Surfaces and soft pixels belong to the cache
 * and survive a change of renderer; textures are made from them when asked for and destroyed by
 * release(). setDensity() queues the sprites and prepare() works through the queue, but raster()
 * makes a master itself when the queue has not reached it.
 */
#include "platform/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "platform/render/ArtManifest.h"

namespace cc {

namespace {

constexpr int kMinBucket = 4;
constexpr int kMaxBucket = 2048;

std::uint32_t* pixelAt(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch) +
           x;
}

}  // namespace

int TextureCache::bucketFor(float px) {
    // Written as a negation so that NaN also lands in the smallest bucket.
    if (!(px > kMinBucket)) return kMinBucket;
    if (px >= kMaxBucket) return kMaxBucket;
    // Quarter-octave steps: 4, 5, 6, 7, 8, 10, 11, 13, 16, 19, 23, 27, 32, ...
    int k = std::max(0, static_cast<int>(std::floor(std::log2(px / kMinBucket) * 4.0)) - 1);
    // The search starts one step below the estimate and takes the first rounded step that holds
    // px. For 9 px it starts at k = 3 and passes 7 and 8 before returning 10.
    for (;; ++k) {
        int b = static_cast<int>(std::lround(kMinBucket * std::exp2(k / 4.0)));
        if (b >= px) return std::min(b, kMaxBucket);
    }
}

size_t TextureCache::PoseKeyHash::operator()(const PoseKey& k) const {
    size_t h = std::hash<const void*>()(k.entry);
    auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<size_t>(k.bucket));
    mix(static_cast<size_t>(k.pose.width));
    mix(static_cast<size_t>(k.pose.height));
    mix(static_cast<size_t>(k.pose.angle));
    mix((k.pose.flipX ? 1u : 0u) | (k.pose.flipY ? 2u : 0u));
    return h;
}

void TextureCache::bind(SDL_Renderer* renderer) {
    if (renderer == renderer_) return;
    // The old textures go while renderer_ still names their owner, which must be alive at this
    // point.
    release();
    renderer_ = renderer;
}

void TextureCache::release() {
    auto drop = [](Texture& t) {
        if (t.tex) SDL_DestroyTexture(t.tex);
        t.tex = nullptr;
    };
    for (auto& item : poses_) drop(item.t);
    for (auto& [name, e] : sprites_)
        for (auto& r : e.rasters) drop(r.t);
    for (auto& [d, dot] : dots_) drop(dot.t);
    // The placeholder and the strip keep no pixels of their own, so they are reset whole and built
    // anew on the next request.
    drop(placeholder_);
    placeholder_ = {};
    drop(strip_);
    strip_ = {};
}

void TextureCache::freeSurfaces() {
    // Poses go before the sprites because their keys hold pointers to entries. Clearing them
    // destroys no texture, so release() must have run first.
    poses_.clear();
    poseIndex_.clear();
    poseBytes_ = 0;
    for (auto& [name, e] : sprites_) {
        for (auto& r : e.rasters) SDL_FreeSurface(r.surface);
        if (e.master) SDL_FreeSurface(e.master);
    }
    sprites_.clear();
    dots_.clear();
    preparedPpu_ = preparedScale_ = 0;
    toPrepare_.clear();
    nextToPrepare_ = 0;
}

// With `free` the surface is consumed, whether or not a texture could be made. Without a renderer
// the result still carries the size, but no texture.
Texture TextureCache::upload(SDL_Surface* s, bool free) {
    Texture t;
    if (!s) return t;
    if (renderer_) t.tex = SDL_CreateTextureFromSurface(renderer_, s);
    t.w = s->w;
    t.h = s->h;
    if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    if (free) SDL_FreeSurface(s);
    return t;
}

TextureCache::Entry& TextureCache::entry(const std::string& name) {
    // An unknown name gets an entry as well; the resolved flag keeps its warning to a single line.
    Entry& e = sprites_[name];
    if (!e.resolved) {
        e.resolved = true;
        if (!art_.find(name)) {
            e.missing = true;
            SDL_LogWarn(SDL_LOG_CATEGORY_RENDER, "sprite '%s' is not in the art manifest",
                        name.c_str());
        }
    }
    return e;
}

int TextureCache::rastersOf(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? 0 : static_cast<int>(it->second.rasters.size());
}

std::vector<std::string> TextureCache::spritesSeen() const {
    std::vector<std::string> out;
    for (const auto& [name, e] : sprites_) out.push_back(name);
    return out;
}

bool TextureCache::isMissing(const std::string& name) {
    return entry(name).missing;
}

void TextureCache::sizeFor(const ArtSprite& s, int bucket, int& w, int& h) const {
    // The longer side gets the full bucket and the other follows the aspect: 2 x 1 art in bucket
    // 64 becomes 64 x 32. Neither side drops below one pixel.
    float aw = s.size.x >= s.size.y ? 1.f : s.size.x / s.size.y;
    float ah = s.size.y >= s.size.x ? 1.f : s.size.y / s.size.x;
    w = std::max(1, static_cast<int>(std::lround(bucket * aw)));
    h = std::max(1, static_cast<int>(std::lround(bucket * ah)));
}

// The entry must not be missing, since its art is dereferenced unchecked. The returned pointer
// leads into a vector and holds only until the next raster is added to the same entry.
TextureCache::Raster* TextureCache::raster(const std::string& name, Entry& e, int bucket) {
    for (auto& r : e.rasters)
        if (r.bucket == bucket) return &r;
    const ArtSprite* s = art_.find(name);
    int w, h;
    sizeFor(*s, bucket, w, h);
    SDL_Surface* argb = nullptr;
    // Drawn before its turn in the preparation (or at a new density): its master now.
    if (preparedPpu_ > 0 &&
        (!e.master || e.masterBucket < masterBucketFor(name, preparedPpu_, preparedScale_)))
        makeMaster(name, e);
    if (e.missing) return nullptr;
    if (e.master && bucket == e.masterBucket) {
        argb = e.master;
        // Raster and master share one surface here. The extra reference lets each be freed on its
        // own, and keeps the raster valid when a larger master replaces this one.
        ++argb->refcount;
    } else if (e.master) {
        // From the master: an area filter going down, bilinear going up.
        argb = bucket < e.masterBucket
                   ? resizeArea(e.master, w, h)
                   : resampleSprite(e.master, SpritePose{w, h, 0, false, false});
    } else {
        argb = loadSvg(name, w, h);
    }
    if (!argb) {
        // Failure is final for this sprite: later requests see the flag and do not try the file
        // again.
        e.missing = true;
        return nullptr;
    }
    e.rasters.push_back({bucket, argb, {}});
    return &e.rasters.back();
}

int TextureCache::masterBucketFor(const std::string& name, float pixelsPerUnit,
                                  float pixelScale) const {
    const ArtSprite* s = art_.find(name);
    if (!s) return 0;
    const float natural = std::max(s->size.x, s->size.y) * pixelsPerUnit;
    // Four times the natural size, but no more than 512 points unless the art is naturally larger.
    // Art 2 units long at 100 pixels per unit and scale 2 has a natural size of 200; 800 is below
    // the limit of 1024, and its bucket is 861.
    const float largest = std::max(natural, std::min(natural * 4, 512 * pixelScale));
    return bucketFor(largest);
}

void TextureCache::setDensity(float pixelsPerUnit, float pixelScale) {
    if (!(pixelsPerUnit > 0) || !(pixelScale > 0)) return;
    // Growth of up to 0.1 percent counts as the same density, so small float differences do not
    // restart the queue.
    if (preparedPpu_ > 0 && pixelsPerUnit <= preparedPpu_ * 1.001f &&
        pixelScale <= preparedScale_ * 1.001f)
        return;
    preparedPpu_ = std::max(pixelsPerUnit, preparedPpu_);
    preparedScale_ = std::max(pixelScale, preparedScale_);
    // The whole list is queued again, but makeMaster() returns at once for a master that is
    // already large enough.
    toPrepare_.clear();
    nextToPrepare_ = 0;
    for (const auto& [name, s] : art_.sprites()) toPrepare_.push_back(name);
    std::sort(toPrepare_.begin(), toPrepare_.end());
}

bool TextureCache::makeMaster(const std::string& name, Entry& e) {
    if (e.missing || preparedPpu_ <= 0) return false;
    const int bucket = masterBucketFor(name, preparedPpu_, preparedScale_);
    if (e.master && e.masterBucket >= bucket) return true;
    int w, h;
    sizeFor(*art_.find(name), bucket, w, h);
    SDL_Surface* m = loadSvg(name, w, h);
    if (!m) {
        e.missing = true;
        return false;
    }
    // The old master is freed only after the new one has loaded.
    if (e.master) SDL_FreeSurface(e.master);
    e.master = m;
    e.masterBucket = bucket;
    return true;
}

int TextureCache::prepare(double untilSeconds) {
    const int before = rasterisations_;
    auto now = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    while (preparing()) {
        const std::string& name = toPrepare_[nextToPrepare_++];
        makeMaster(name, entry(name));
        // The clock is read after the work, so each call handles at least one sprite and can
        // overrun by the time that sprite takes.
        if (untilSeconds > 0 && now() >= untilSeconds) break;
    }
    return rasterisations_ - before;
}

size_t TextureCache::rasterBytes() const {
    size_t n = 0;
    auto bytes = [](const SDL_Surface* s) { return static_cast<size_t>(s->pitch) * s->h; };
    for (const auto& [name, e] : sprites_) {
        if (e.master) n += bytes(e.master);
        // A raster that shares the current master's surface was already counted with it.
        for (const auto& r : e.rasters)
            if (r.surface != e.master) n += bytes(r.surface);
    }
    return n;
}

SDL_Surface* TextureCache::loadSvg(const std::string& name, int w, int h) {
    const ArtSprite* s = art_.find(name);
    if (!s) return nullptr;
    std::string path = art_.pathOf(*s);
    SDL_Surface* svg = nullptr;
    if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
        svg = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
    }
    // Everything is brought to ARGB8888, so the rest of the cache deals with one pixel layout.
    SDL_Surface* argb = svg ? SDL_ConvertSurfaceFormat(svg, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (svg) SDL_FreeSurface(svg);
    if (!argb) {
        SDL_LogWarn(SDL_LOG_CATEGORY_RENDER, "sprite '%s': cannot rasterise %s: %s", name.c_str(),
                    path.c_str(), SDL_GetError());
        return nullptr;
    }
    ++rasterisations_;
    return argb;
}

SDL_Surface* TextureCache::resized(const std::string& name, int w, int h) {
    Entry& e = entry(name);
    const ArtSprite* s = e.missing ? nullptr : art_.find(name);
    if (!s || w <= 0 || h <= 0) return nullptr;
    // The art's own aspect, fitted inside w x h.
    const float aspect = s->size.y > 0 ? s->size.x / s->size.y : 1.f;
    int pw = w, ph = h;
    // A box wider than the art is limited by its height, otherwise by its width. Art of aspect 2
    // fits a 300 x 100 box as 200 x 100, and a 100 x 100 box as 100 x 50.
    if (static_cast<float>(w) / h > aspect)
        pw = std::max(1, static_cast<int>(std::lround(h * aspect)));
    else
        ph = std::max(1, static_cast<int>(std::lround(w / aspect)));
    Raster* r = raster(name, e, bucketFor(static_cast<float>(std::max(pw, ph))));
    if (!r) return nullptr;
    return resampleSprite(r->surface, SpritePose{pw, ph, 0, false, false});
}

Texture TextureCache::placeholder() {
    if (!placeholder_.tex) {
        // Magenta and dark magenta checks: impossible to mistake for real art.
        constexpr int n = 16;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return {};
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                *pixelAt(s, x, y) = ((x / 4) + (y / 4)) % 2 ? 0xFF600060u : 0xFFFF00FFu;
        placeholder_ = upload(s, true);
    }
    return placeholder_;
}

Texture TextureCache::sprite(const std::string& name, float longSidePx) {
    Entry& e = entry(name);
    Raster* r = e.missing ? nullptr : raster(name, e, bucketFor(longSidePx));
    if (!r) return placeholder();
    if (!r->t.tex) {
        // The raster keeps its surface, so upload() must not free it. Filtering is linear because
        // the bucket is rarely the exact size on screen.
        r->t = upload(r->surface, false);
        if (r->t.tex) SDL_SetTextureScaleMode(r->t.tex, SDL_ScaleModeLinear);
    }
    return r->t;
}

Texture TextureCache::posed(const std::string& name, float longSidePx, const SpritePose& pose,
                            bool withTexture) {
    Entry& e = entry(name);
    if (e.missing) return {};
    int bucket = bucketFor(longSidePx);
    // The entry's address can serve as a key because elements of an unordered_map stay in place
    // when it rehashes.
    PoseKey key{&e, bucket, pose};
    PoseItem* item = nullptr;
    if (auto it = poseIndex_.find(key); it != poseIndex_.end()) {
        poses_.splice(poses_.begin(), poses_, it->second);
        item = &*it->second;
    } else {
        Raster* r = raster(name, e, bucket);
        if (!r) return {};
        ++poseMisses_;
        auto soft = std::make_unique<SoftImage>(resampleSpriteSoft(r->surface, pose));
        const size_t bytes = soft->bytes();
        poses_.push_front({key, std::move(soft), {}, bytes});
        poseIndex_[key] = poses_.begin();
        poseBytes_ += bytes;
        item = &poses_.front();
    }
    if (withTexture && !item->t.tex) {
        if (SDL_Surface* s = item->soft->toSurface()) {
            item->t = upload(s, true);
            poseBytes_ += static_cast<size_t>(item->t.w) * item->t.h * 4;
            item->bytes += static_cast<size_t>(item->t.w) * item->t.h * 4;
        }
    }
    Texture t = item->t;
    // Size and pixels come from the soft image, since a pose without a texture has no size in
    // item->t.
    t.w = item->soft->w;
    t.h = item->soft->h;
    t.soft = item->soft.get();
    // The result is already copied, and its pose sits at the front of the list, where trimming
    // does not reach it.
    trimPoses();
    return t;
}

void TextureCache::trimPoses() {
    // The newest pose (the one just returned) always stays.
    while (poseBytes_ > kPoseBudgetBytes && poses_.size() > 1) {
        PoseItem& old = poses_.back();
        if (old.t.tex) SDL_DestroyTexture(old.t.tex);
        poseBytes_ -= old.bytes;
        poseIndex_.erase(old.key);
        // Moving the pointer leaves the pixels at the same address, so Texture::soft in a queued
        // draw stays valid until endFrame().
        retired_.push_back(std::move(old.soft));  // a queued draw may still read it
        poses_.pop_back();
    }
}

void TextureCache::endFrame() {
    retired_.clear();
}

Texture TextureCache::dot(float diameterPx) {
    int d = std::clamp(static_cast<int>(std::lround(diameterPx)), 1, kMaxBucket);
    auto it = dots_.find(d);
    if (it == dots_.end()) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, d, d, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return {};
        float r = d * 0.5f;
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x) {
                // Distances are taken from pixel centres, and alpha falls off as (1 - d2) squared.
                // With d = 4, pixel (1, 1) has d2 = 0.125 and alpha 195, while the corner has d2 =
                // 1.125 and alpha 0.
                float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
                float d2 = dx * dx + dy * dy;
                float a = d2 >= 1 ? 0.f : (1 - d2) * (1 - d2);
                auto alpha = static_cast<std::uint32_t>(std::lround(a * 255));
                *pixelAt(s, x, y) = (alpha << 24) | 0x00FFFFFFu;
            }
        Dot dot;
        // The pixels are copied first because upload() frees the surface.
        dot.soft = SoftImage::fromSurface(s);
        dot.t = upload(s, true);
        it = dots_.emplace(d, std::move(dot)).first;
    } else if (!it->second.t.tex && renderer_) {
        if (SDL_Surface* s = it->second.soft.toSurface()) it->second.t = upload(s, true);
    }
    Texture t = it->second.t;
    t.w = t.h = d;
    t.soft = &it->second.soft;
    return t;
}

Texture TextureCache::solidStrip(std::uint32_t rgb, int width) {
    const int w = std::max(width, 1) + 1;
    // One strip is kept at a time; another width or colour replaces it.
    if (strip_.tex && strip_.w == w && stripRgb_ == rgb) return strip_;
    if (strip_.tex) SDL_DestroyTexture(strip_.tex);
    strip_ = {};
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, kStripRows, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return {};
    SDL_FillRect(s, nullptr, 0xFF000000u | (rgb & 0xFFFFFFu));
    strip_ = upload(s, true);
    stripRgb_ = rgb;
    // This overrides the blending that upload() has just switched on.
    if (strip_.tex) SDL_SetTextureBlendMode(strip_.tex, SDL_BLENDMODE_NONE);
    return strip_;
}

}  // namespace cc
