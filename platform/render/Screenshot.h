#pragma once
// Screenshots of any SDL renderer, and a canvas for rendering with no display:
// a software renderer on a surface (needs no video subsystem at all).
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;

namespace cc {

// Reads back what has been drawn (call before presenting) and writes it as an
// opaque PNG. False, with the reason logged, when reading or writing fails.
bool SaveScreenshot(SDL_Renderer* renderer, const std::string& pngPath);
// Only the pixels of `area` (a letterboxed window's game area, say), clipped to the output.
bool SaveScreenshot(SDL_Renderer* renderer, const std::string& pngPath, const SDL_Rect& area);

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

class HeadlessCanvas {
  public:
    explicit HeadlessCanvas(int width = 540, int height = 960);
    ~HeadlessCanvas();
    HeadlessCanvas(const HeadlessCanvas&) = delete;
    HeadlessCanvas& operator=(const HeadlessCanvas&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    SDL_Renderer* renderer() const { return renderer_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The pixel at (x, y) counted from the top-left, after finishing queued drawing.
    Rgba8 pixel(int x, int y) const;
    // Same, with y counted from the bottom like screen points.
    Rgba8 screenPixel(int x, int y) const { return pixel(x, height_ - 1 - y); }
    // Every pixel, RGB, top row first.
    std::vector<std::uint8_t> rgb() const;
    bool savePng(const std::string& path) const { return SaveScreenshot(renderer_, path); }
    SDL_Surface* surface() const { return surface_; }

    // The surface a live canvas's renderer draws into (null for any other renderer): lets the
    // render system blend straight into a canvas it is handed only the renderer of.
    static SDL_Surface* surfaceOf(SDL_Renderer* renderer);

  private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string error_;
};

}  // namespace cc
