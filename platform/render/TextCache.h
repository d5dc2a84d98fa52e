#pragma once
// Fonts and text textures for one SDL renderer. The display font is Quicksand
// Bold with DejaVu Sans Bold as the fallback (whole strings fall back when the
// display font lacks a glyph). Glyphs are rendered white and tinted when drawn
// unless a colour is asked for; a small LRU keeps a changing score cheap. For a
// software renderer a run also keeps its premultiplied pixels, so that it can be
// blended straight into the frame.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/render/SoftBlit.h"
#include "platform/render/TextureCache.h"

struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;

namespace cc {

class TextCache {
  public:
    static constexpr size_t kCapacity = 192;
    static constexpr size_t kCounterLength = 24;  // the longest line drawn glyph by glyph

    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    void bind(SDL_Renderer* renderer);
    void release();
    // The frame's queued draws have been made: runs dropped during it can go.
    void endFrame() { retired_.clear(); }

    // The text at `pixelSize` (font size in pixels); an empty texture for empty
    // text or when no font could be opened. With `outline` (pixels) it is the
    // glyphs' outline that many pixels wide, to draw under the plain run.
    // `rgb` colours the glyphs (white by default, to be tinted when drawn; a
    // run in its final colour blits faster on a software renderer). Cached by
    // (font, pixel size, outline, colour, string).
    // `alpha` is baked into the run: a translucent run in its own alpha blits on a software
    // renderer's fast path, where an alpha applied while drawing takes the slow one.
    Texture get(const std::string& text, int pixelSize, int outline = 0,
                std::uint32_t rgb = 0xFFFFFF, std::uint8_t alpha = 255);
    // Digits and the marks that go with them (a score, a count, a timer): a line that changes
    // every frame, drawn from cached glyphs instead of a new run per value.
    static bool isCounter(const std::string& line);
    // The width in pixels of a one-line text (no renderer needed).
    int measure(const std::string& text, int pixelSize);
    // The distance between the baselines of two lines, in pixels.
    int lineHeight(int pixelSize);
    // True when the display font has every glyph of `text` (no fallback needed).
    bool displayFontCovers(const std::string& text);
    const std::string& displayFontPath() const { return primaryPath_; }
    bool hasFont() const { return !primaryPath_.empty() || !fallbackPath_.empty(); }
    size_t size() const { return lru_.size(); }
    int renders() const { return renders_; }

  private:
    struct Item {
        std::string key;
        Texture t;
        // On a software renderer: the run's pixels, blended straight in (kept where they are
        // while a queued draw may read them).
        std::unique_ptr<SoftImage> soft;
    };
    TTF_Font* font(bool fallback, int pixelSize, int outline = 0);
    // The font that draws `text`: the display font, or the fallback when it lacks a glyph.
    TTF_Font* fontFor(const std::string& text, int pixelSize, int outline);

    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;  // the renderer draws in software: runs keep their pixels too
    bool ttfReady_ = false;
    std::string primaryPath_, fallbackPath_;
    std::unordered_map<int, TTF_Font*> primary_, fallback_;
    std::list<Item> lru_;  // most recent first
    std::unordered_map<std::string, std::list<Item>::iterator> index_;
    std::vector<std::unique_ptr<SoftImage>> retired_;  // pixels of runs dropped this frame
    int renders_ = 0;
    std::string keyScratch_;
};

}  // namespace cc
