#pragma once
// The desktop window: a resizable, high-DPI aware portrait window showing the
// game area letterboxed to 9:16, a fixed 1/60 s simulation paced by real time
// (at most 4 steps per presented frame, vsync on), input from mouse, touch and
// keys, and pause on focus loss or minimise.
#include <SDL.h>

#include <ostream>

#include "platform/sdl/ShapeRenderer.h"

namespace cc {

struct Options;
class Session;

class SdlWindow {
  public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;
    static constexpr int kMaxStepsPerFrame = 4;

    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window; returns false (and tells `err`) when it cannot.
    bool open(std::ostream& err);
    // Runs until the window is closed or the frame budget (--frames) is spent.
    void run(Session& session);

    // Window mode of the program: builds the session, opens the window, runs.
    // Returns the exit code; throws UsageError for bad input files.
    static int runProgram(const Options& options, std::ostream& out, std::ostream& err);

  private:
    void render(const World& world);
    void setPaused(World& world, bool paused);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool sdlStarted_ = false;
    bool paused_ = false;
    ShapeRenderer shapes_;
};

}  // namespace cc
