#pragma once
// One picture of the run, written as a PNG at a chosen frame: in the window
// from what the window has just drawn, headless by rendering the world on a
// software canvas (no display, no video subsystem). A path that cannot be
// written is reported as a message, never a crash.
#include <ctime>
#include <memory>
#include <string>

struct SDL_Rect;
struct SDL_Renderer;

namespace cc {

class RenderSystem;
class World;

class FrameCapture {
  public:
    // The picture at the end of the run (finish()).
    static constexpr int kLastFrame = -1;

    // `frame` counts frames stepped (GameLoop::framesRun()): 0 is the world as
    // built, N the world after N steps; kLastFrame waits for finish().
    FrameCapture(std::string path, int frame);
    ~FrameCapture();
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    // Call after every frame with the frames stepped so far. In the window, pass
    // its renderer between Render and Present (and the game area to keep only
    // it); headless, pass null and the world is rendered here.
    void afterFrame(World& world, int frameIndex, SDL_Renderer* windowRendererOrNull,
                    const SDL_Rect* area = nullptr);
    // The run is over: takes the picture now unless it was taken (the last
    // frame, or a chosen frame the run never reached). In the window, draw the
    // frame first, as for afterFrame.
    void finish(World& world, SDL_Renderer* windowRendererOrNull, const SDL_Rect* area = nullptr);

    bool done() const { return done_; }  // taken, or given up with an error
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }
    int frame() const { return frame_; }

    // Why `path` cannot be written ("" when it looks fine): a missing or
    // read-only directory, or a directory in the way.
    static std::string checkPath(const std::string& path);

  private:
    void capture(World& world, SDL_Renderer* windowRenderer, const SDL_Rect* area);

    std::string path_;
    int frame_;
    bool done_ = false;
    std::string error_;
    std::unique_ptr<RenderSystem> render_;  // headless only, made when needed
};

// "cannonclimb-YYYYMMDD-HHMMSS.png" for a local time.
std::string screenshotFileName(const std::tm& localTime);
// That name in `dir` ("" for the current directory), with "-2", "-3"... before
// the extension when a file of that name is already there.
std::string freeScreenshotPath(const std::string& dir, const std::tm& localTime);

}  // namespace cc
