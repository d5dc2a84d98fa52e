/*
 * Reads frames back from an SDL renderer, saves them as PNG files, and provides an offscreen
 * surface with its own software renderer. Both SaveScreenshot overloads run through save: readBack
 * copies the pixels, encodePng compresses them in memory through MemorySink, and writeWholeFile
 * puts the bytes on disk. HeadlessCanvas lists its renderer and surface in a shared, mutex-guarded
 * table, where surfaceOf can find the pair until the canvas is destroyed.
 */
#include "platform/render/Screenshot.h"

#include <SDL.h>

#include <SDL_image.h>
#include <mutex>
#include <vector>

#include <string_view>

#include "platform/OutputFile.h"

namespace cc {

namespace {

// The renderer's pixels (all of them, or those of `area` within the output)
// as a tightly packed RGB24 surface (caller frees).
SDL_Surface* readBack(SDL_Renderer* renderer, const SDL_Rect* area = nullptr) {
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return nullptr;
    SDL_Rect all{0, 0, w, h}, r = all;
    // The area is clipped, so the result can be smaller than asked: x = -20 with width 100 keeps
    // columns 0 to 79 of a wider output. The error is set by hand to give save a reason to log.
    if (area && !SDL_IntersectRect(area, &all, &r)) {
        SDL_SetError("the area is outside the frame");
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

// A write-only stream into a byte vector, for the image library's encoder.
struct MemorySink {
    // Borrowed: the vector must outlive the stream.
    std::vector<std::uint8_t>* bytes;
    size_t pos = 0;

    static MemorySink& of(SDL_RWops* rw) {
        return *static_cast<MemorySink*>(rw->hidden.unknown.data1);
    }
    static Sint64 size(SDL_RWops* rw) { return static_cast<Sint64>(of(rw).bytes->size()); }
    static Sint64 seek(SDL_RWops* rw, Sint64 offset, int whence) {
        MemorySink& m = of(rw);
        Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(m.pos)
                                              : static_cast<Sint64>(m.bytes->size());
        // SDL_SetError returns -1, the stream's failure value. Seeking past the end is allowed; a
        // later write fills the gap with zeros.
        if (base + offset < 0) return SDL_SetError("seek before the start");
        m.pos = static_cast<size_t>(base + offset);
        return static_cast<Sint64>(m.pos);
    }
    static size_t read(SDL_RWops*, void*, size_t, size_t) { return 0; }
    static size_t write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
        MemorySink& m = of(rw);
        const size_t n = size * count;
        // Grows only when the write passes the end, so an encoder that seeks back to patch earlier
        // bytes keeps what follows them.
        if (m.bytes->size() < m.pos + n) m.bytes->resize(m.pos + n);
        if (n > 0) SDL_memcpy(m.bytes->data() + m.pos, data, n);
        m.pos += n;
        return count;
    }
    static int close(SDL_RWops* rw) {
        SDL_FreeRW(rw);
        return 0;
    }
};

bool encodePng(SDL_Surface* s, std::vector<std::uint8_t>& out) {
    MemorySink sink{&out};
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = MemorySink::size;
    rw->seek = MemorySink::seek;
    rw->read = MemorySink::read;
    rw->write = MemorySink::write;
    rw->close = MemorySink::close;
    rw->hidden.unknown.data1 = &sink;
    // The 0 leaves the stream open for the SDL_FreeRW below. With 1 the library would call close,
    // which frees it too, and it would be freed twice.
    bool ok = IMG_SavePNG_RW(s, rw, 0) == 0;
    SDL_FreeRW(rw);
    return ok;
}

bool save(SDL_Renderer* renderer, const std::string& pngPath, const SDL_Rect* area) {
    SDL_Surface* s = readBack(renderer, area);
    if (!s) {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "screenshot: cannot read the frame: %s",
                     SDL_GetError());
        return false;
    }
    std::vector<std::uint8_t> png;
    bool ok = encodePng(s, png);
    SDL_FreeSurface(s);
    if (ok) {
        // The image library does not report a failed write (a full disk leaves an empty or cut
        // file and "success"), so the bytes are made in memory and written here.
        std::string why = writeWholeFile(
            pngPath, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        if (!why.empty()) {
            // Placing the reason in SDL's error slot lets the one log call below serve both
            // encoding and writing failures.
            SDL_SetError("%s", why.c_str());
            ok = false;
        }
    }
    if (!ok)
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "screenshot: cannot write %s: %s", pngPath.c_str(),
                     SDL_GetError());
    return ok;
}

}  // namespace

// Call it after drawing and before SDL_RenderPresent, which leaves the back buffer's contents
// undefined.
bool SaveScreenshot(SDL_Renderer* renderer, const std::string& pngPath) {
    return save(renderer, pngPath, nullptr);
}

bool SaveScreenshot(SDL_Renderer* renderer, const std::string& pngPath, const SDL_Rect& area) {
    return save(renderer, pngPath, &area);
}

namespace {

// The live canvases (renderer -> surface): SDL offers no way back from a software renderer to
// its surface.
struct Canvases {
    std::mutex lock;
    std::vector<std::pair<SDL_Renderer*, SDL_Surface*>> live;
};
Canvases& canvases() {
    static Canvases c;
    return c;
}

}  // namespace

// Gives null for a renderer that no live canvas owns. The lock covers the lookup alone, so the
// surface is usable only while its canvas lives.
SDL_Surface* HeadlessCanvas::surfaceOf(SDL_Renderer* renderer) {
    Canvases& c = canvases();
    std::lock_guard<std::mutex> hold(c.lock);
    for (auto& [r, s] : c.live)
        if (r == renderer) return s;
    return nullptr;
}

// A failed step keeps its reason in error_ and returns early, so only a complete canvas enters the
// table.
HeadlessCanvas::HeadlessCanvas(int width, int height) : width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        error_ = SDL_GetError();
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        error_ = SDL_GetError();
        return;
    }
    Canvases& c = canvases();
    std::lock_guard<std::mutex> hold(c.lock);
    c.live.emplace_back(renderer_, surface_);
}

HeadlessCanvas::~HeadlessCanvas() {
    if (renderer_) {
        Canvases& c = canvases();
        std::lock_guard<std::mutex> hold(c.lock);
        // Unlisted before anything is destroyed, so surfaceOf cannot hand out a freed surface or
        // match a later renderer at the same address.
        std::erase_if(c.live, [&](const auto& e) { return e.first == renderer_; });
    }
    // The renderer goes first because it draws into the surface.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

// Outside the canvas, or when the read fails, the result is a default Rgba8. Shifts work on the
// 32-bit value, whatever the byte order: 0xFF102030 gives a = 255, r = 16, g = 32, b = 48.
Rgba8 HeadlessCanvas::pixel(int x, int y) const {
    Rgba8 out;
    if (!renderer_ || x < 0 || y < 0 || x >= width_ || y >= height_) return out;
    SDL_Rect r{x, y, 1, 1};
    Uint32 p = 0;
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4) != 0) return out;
    out.a = static_cast<std::uint8_t>(p >> 24);
    out.r = static_cast<std::uint8_t>(p >> 16);
    out.g = static_cast<std::uint8_t>(p >> 8);
    out.b = static_cast<std::uint8_t>(p);
    return out;
}

std::vector<std::uint8_t> HeadlessCanvas::rgb() const {
    std::vector<std::uint8_t> out;
    SDL_Surface* s = readBack(renderer_);
    if (!s) return out;
    out.resize(static_cast<size_t>(s->w) * s->h * 3);
    // Copied row by row because SDL may pad surface rows: 5 pixels take 15 bytes, but the pitch
    // can be 16.
    for (int y = 0; y < s->h; ++y)
        SDL_memcpy(out.data() + static_cast<size_t>(y) * s->w * 3,
                   static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                   static_cast<size_t>(s->w) * 3);
    SDL_FreeSurface(s);
    return out;
}

}  // namespace cc
