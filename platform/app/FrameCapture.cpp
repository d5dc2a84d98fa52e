/*
 * Each object takes one picture at most. Both afterFrame and finish end in capture, which sets
 * done_ before it tries anything, so a failed attempt leaves its message in error_ and is not
 * repeated. Given a window renderer, the pixels come from that; given null, the world is rendered
 * on a software canvas of the world's own screen size. The free functions at the end build a dated
 * file name and pick one that is not taken.
 */
#include "platform/app/FrameCapture.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"

namespace cc {

namespace fs = std::filesystem;

FrameCapture::FrameCapture(std::string path, int frame) : path_(std::move(path)), frame_(frame) {}

// Defined here because RenderSystem is only declared in the header, and unique_ptr needs the
// complete type to delete it.
FrameCapture::~FrameCapture() = default;

std::string FrameCapture::checkPath(const std::string& path) {
    if (path.empty()) return "no file name given";
    std::error_code ec;
    fs::path p(path);
    if (fs::is_directory(p, ec)) return path + " is a directory";
    fs::path dir = p.parent_path();
    // A bare name such as "shot.png" has an empty parent path, which would fail the directory test
    // below.
    if (dir.empty()) dir = ".";
    if (!fs::is_directory(dir, ec)) return "no directory " + dir.string();
    if (::access(dir.c_str(), W_OK) != 0) return "cannot write in " + dir.string();
    if (fs::exists(p, ec) && ::access(p.c_str(), W_OK) != 0) return "cannot overwrite " + path;
    return "";
}

void FrameCapture::afterFrame(World& world, int frameIndex, SDL_Renderer* windowRendererOrNull,
                              const SDL_Rect* area) {
    // The test is "not before" rather than "equal": with frame_ 10, calls with 9 and then 12 take
    // the picture at 12. kLastFrame is -1, below every real index, so it needs its own test.
    if (done_ || frame_ == kLastFrame || frameIndex < frame_) return;
    capture(world, windowRendererOrNull, area);
}

void FrameCapture::finish(World& world, SDL_Renderer* windowRendererOrNull, const SDL_Rect* area) {
    if (!done_) capture(world, windowRendererOrNull, area);
}

void FrameCapture::capture(World& world, SDL_Renderer* windowRenderer, const SDL_Rect* area) {
    done_ = true;
    if (std::string why = checkPath(path_); !why.empty()) {
        error_ = "cannot write the screenshot " + path_ + ": " + why;
        return;
    }
    if (windowRenderer) {
        bool ok = area ? SaveScreenshot(windowRenderer, path_, *area)
                       : SaveScreenshot(windowRenderer, path_);
        if (!ok) error_ = "cannot write the screenshot " + path_ + ": " + SDL_GetError();
        return;
    }
    try {
        if (!render_) render_ = std::make_unique<RenderSystem>();
    } catch (const std::exception& e) {
        error_ = std::string("cannot render the screenshot: ") + e.what();
        return;
    }
    HeadlessCanvas canvas(world.screenWidth, world.screenHeight);
    if (!canvas.ok()) {
        error_ = "cannot render the screenshot: " + canvas.error();
        return;
    }
    render_->Render(world, canvas.renderer());
    if (!canvas.savePng(path_))
        error_ = "cannot write the screenshot " + path_ + ": " + SDL_GetError();
}

std::string screenshotFileName(const std::tm& t) {
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 print as 202501.
    std::snprintf(buf, sizeof buf, "cannonclimb-%04d%02d%02d-%02d%02d%02d.png", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::string freeScreenshotPath(const std::string& dir, const std::tm& localTime) {
    fs::path base = dir.empty() ? fs::path(screenshotFileName(localTime))
                                : fs::path(dir) / screenshotFileName(localTime);
    std::error_code ec;
    if (!fs::exists(base, ec)) return base.string();
    fs::path stem = base.parent_path() / base.stem();
    for (int n = 2;; ++n) {
        fs::path p = stem.string() + "-" + std::to_string(n) + ".png";
        if (!fs::exists(p, ec)) return p.string();
    }
}

}  // namespace cc
