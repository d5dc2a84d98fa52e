/*
 * Renders strings with SDL_ttf and caches the results as textures. get() builds a key from size,
 * outline, colour, alpha and text; on a miss it takes a font from fontFor(), renders a surface,
 * uploads it and evicts from the old end of the list. The list holds the runs and the index holds
 * iterators into it, so the two must change together. Open fonts outlive a change of renderer,
 * runs do not. get() returns nothing until bind() has given it a renderer, while measuring works
 * without one.
 */
#include "platform/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace cc {

namespace {

const char* const kPrimaryFonts[] = {"/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"};
const char* const kFallbackFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

std::string firstReadable(const char* const* begin, const char* const* end) {
    for (auto* p = begin; p != end; ++p)
        if (SDL_RWops* rw = SDL_RWFromFile(*p, "rb")) {
            SDL_RWclose(rw);
            return *p;
        }
    return {};
}

// Next code point of a UTF-8 string (U+FFFD for a broken sequence).
std::uint32_t nextCodePoint(const std::string& s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    // The lead byte tells how many continuation bytes follow and how many of its own bits count.
    // For 0xC3 0xA9, extra is 1, the mask is 0x1F, and 3 << 6 | 0x29 gives U+00E9.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    std::uint32_t cp = c & (0x3Fu >> extra);
    for (int k = 0; k < extra; ++k) {
        // i stays on the offending byte, which is then read as the start of the next character.
        // The lead byte is already consumed, so the callers' loops still end.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

TextCache::TextCache() {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) {
        SDL_LogWarn(SDL_LOG_CATEGORY_RENDER, "text disabled: %s", TTF_GetError());
        return;
    }
    primaryPath_ = firstReadable(std::begin(kPrimaryFonts), std::end(kPrimaryFonts));
    fallbackPath_ = firstReadable(std::begin(kFallbackFonts), std::end(kFallbackFonts));
    if (primaryPath_.empty())
        SDL_LogWarn(SDL_LOG_CATEGORY_RENDER, "display font not found (install fonts-quicksand)%s",
                    fallbackPath_.empty() ? "; no fallback font either, text is hidden" : "");
}

TextCache::~TextCache() {
    // Textures go first and need their renderer still alive; fonts must be closed before
    // TTF_Quit().
    release();
    for (auto* m : {&primary_, &fallback_})
        for (auto& [size, f] : *m)
            if (f) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

void TextCache::bind(SDL_Renderer* renderer) {
    if (renderer == renderer_) return;
    release();
    renderer_ = renderer;
    SDL_RendererInfo info{};
    software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE);
}

// The soft pixels are freed at once here, not by way of retired_, so no queued draw may still use
// a run.
void TextCache::release() {
    for (auto& item : lru_)
        if (item.t.tex) SDL_DestroyTexture(item.t.tex);
    lru_.clear();
    index_.clear();
}

TTF_Font* TextCache::font(bool fallback, int pixelSize, int outline) {
    const std::string& path = fallback ? fallbackPath_ : primaryPath_;
    if (path.empty()) return nullptr;
    auto& fonts = fallback ? fallback_ : primary_;
    // Size and outline share one key: 16 px with outline 2 gives 4098. The outline is a setting of
    // the open font, so each width needs its own handle.
    const int key = pixelSize * 256 + std::clamp(outline, 0, 255);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    if (!f)
        SDL_LogWarn(SDL_LOG_CATEGORY_RENDER, "cannot open %s: %s", path.c_str(), TTF_GetError());
    else if (outline > 0)
        TTF_SetFontOutline(f, outline);
    // A failed open is stored as null too, so it is logged once per key and not tried again.
    fonts[key] = f;
    return f;
}

TTF_Font* TextCache::fontFor(const std::string& text, int pixelSize, int outline) {
    TTF_Font* f = font(false, pixelSize, outline);
    if (!f) return font(true, pixelSize, outline);
    for (size_t i = 0; i < text.size();) {
        std::uint32_t cp = nextCodePoint(text, i);
        // If the fallback cannot be opened either, the display font draws the text anyway, without
        // the missing glyph.
        if (cp != '\n' && !TTF_GlyphIsProvided32(f, cp)) {
            if (TTF_Font* fb = font(true, pixelSize, outline)) return fb;
            break;
        }
    }
    return f;
}

bool TextCache::isCounter(const std::string& line) {
    if (line.size() > kCounterLength) return false;
    // strchr() also matches the terminating zero, so a zero byte is ruled out first. "12:05"
    // passes, "12a" does not, and an empty line passes.
    for (char c : line)
        if (!std::isdigit(static_cast<unsigned char>(c)) &&
            (c == 0 || !std::strchr(",.:+-x/% ", c)))
            return false;
    return true;
}

bool TextCache::displayFontCovers(const std::string& text) {
    if (!ttfReady_) return false;
    TTF_Font* f = font(false, 16);
    if (!f) return false;
    for (size_t i = 0; i < text.size();) {
        std::uint32_t cp = nextCodePoint(text, i);
        if (cp != '\n' && !TTF_GlyphIsProvided32(f, cp)) return false;
    }
    return true;
}

int TextCache::measure(const std::string& text, int pixelSize) {
    if (text.empty() || !ttfReady_) return 0;
    pixelSize = std::clamp(pixelSize, 2, 1024);
    TTF_Font* f = fontFor(text, pixelSize, 0);
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

int TextCache::lineHeight(int pixelSize) {
    if (!ttfReady_) return pixelSize;
    pixelSize = std::clamp(pixelSize, 2, 1024);
    TTF_Font* f = font(false, pixelSize);
    if (!f) f = font(true, pixelSize);
    return f ? TTF_FontLineSkip(f) : pixelSize;
}

Texture TextCache::get(const std::string& text, int pixelSize, int outline, std::uint32_t rgb,
                       std::uint8_t alpha) {
    if (text.empty() || !ttfReady_ || !renderer_) return {};
    pixelSize = std::clamp(pixelSize, 2, 1024);
    outline = std::clamp(outline, 0, 64);
    rgb &= 0xFFFFFFu;
    // The key is built in a kept buffer: looking up a cached run allocates nothing.
    std::string& key = keyScratch_;
    key.clear();
    char head[48];
    char* at = head;
    // White 32 px text without outline gives "32/0/16777215/255", then a separator byte in place
    // of the last slash, then the text. The clamped values take at most 21 characters, so head is
    // large enough.
    for (const unsigned v : {static_cast<unsigned>(pixelSize), static_cast<unsigned>(outline),
                             static_cast<unsigned>(rgb), static_cast<unsigned>(alpha)}) {
        at = std::to_chars(at, head + sizeof head, v).ptr;
        *at++ = '/';
    }
    at[-1] = '\x1f';
    key.append(head, at);
    key += text;
    if (auto it = index_.find(key); it != index_.end()) {
        // splice() moves the node without invalidating the iterator kept in the index.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->t;
    }

    TTF_Font* f = fontFor(text, pixelSize, outline);

    // The run is entered before it is rendered, so a failure is cached as an empty texture and not
    // retried until it is evicted or released.
    lru_.push_front({key, {}, {}});
    Item& item = lru_.front();
    index_[key] = lru_.begin();
    if (f) {
        SDL_Color ink{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                      static_cast<Uint8>(rgb), alpha};
        // A wrap width of 0 breaks lines at newlines only.
        SDL_Surface* s = text.find('\n') == std::string::npos
                             ? TTF_RenderUTF8_Blended(f, text.c_str(), ink)
                             : TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), ink, 0);
        if (s) {
            Texture& t = item.t;
            t.tex = SDL_CreateTextureFromSurface(renderer_, s);
            t.w = s->w;
            t.h = s->h;
            if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
            if (software_ && s->format->format == SDL_PIXELFORMAT_ARGB8888) {
                item.soft = std::make_unique<SoftImage>(SoftImage::fromSurface(s));
                t.soft = item.soft.get();
            }
            SDL_FreeSurface(s);
            ++renders_;
        }
    }
    // Copied before eviction. The new run is at the front, so the loop, which starts with the
    // 193rd run, cannot drop it.
    const Texture t = item.t;
    while (lru_.size() > kCapacity) {
        Item& old = lru_.back();
        if (old.t.tex) SDL_DestroyTexture(old.t.tex);
        if (old.soft) retired_.push_back(std::move(old.soft));  // a queued draw may read it
        // The key lives in the node, so the index entry has to go before the node does.
        index_.erase(old.key);
        lru_.pop_back();
    }
    return t;
}

}  // namespace cc
