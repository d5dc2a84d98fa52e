#pragma once
// The desktop window: a resizable, high-DPI aware portrait window showing the
// game's art at the display's pixel density, a fixed 1/60 s simulation paced
// by real time (at most 4 steps per presented frame, vsync on), input from
// mouse, touch and keys, and pause on focus loss or minimise. The game area
// takes the window's shape within the portrait range of GameArea (letterboxed
// beyond it); its size goes to the game as a screen event at frame 0 and at
// every change, so that a recording replays on the same screen. Until the world
// is first complete (GameSetup::StartupGate) the window shows only the sky's
// colour in the game area, never a black or half-built frame. With an input
// script the script decides the screen and the window letterboxes it. Keys of
// the window itself: F3 debug shapes over the art, F11 or Alt+Enter
// fullscreen, F12 a screenshot in the current directory, Escape out of
// fullscreen. Escape in a window (and a device's back key) is the game's
// "back" input: it reaches the game as Key::Escape, where the pause menu
// (and every menu's way back) reads it.
#include <SDL.h>

#include <functional>
#include <memory>
#include <ostream>

namespace cc {

struct Options;
class Session;
class World;
class SceneView;
class FrameCapture;

// What a key press asks of the window rather than of the game.
enum class WindowCommand { None, ToggleOverlay, ToggleFullscreen, LeaveFullscreen, Screenshot };
// `fullscreen`: the window fills the screen now (Escape leaves it rather than
// going to the game).
WindowCommand windowCommandFor(const SDL_KeyboardEvent& key, bool fullscreen = false);

class SdlWindow {
  public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;
    static constexpr int kMaxStepsPerFrame = 4;

    SdlWindow();
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window; returns false (and tells `err`) when it cannot.
    // Messages (screenshots saved) go to `out`.
    bool open(std::ostream& out, std::ostream& err);
    // Runs until the window is closed or the frame budget (--frames) is spent: start, then
    // frame until it returns false, then finish. The browser calls frame from its own frame
    // callback instead, since nothing may block there.
    void run(Session& session);
    void start(Session& session);
    // Polls the events, steps the world by 1/60 s for every 1/60 s of real time that has passed
    // and presents a frame. Returns false once the window is closed or the budget spent.
    bool frame();
    // The last picture owed; the session itself is finished by its owner.
    void finish();
    // A picture to take at its frame, or when the window closes (not owned).
    void setCapture(FrameCapture* capture) { capture_ = capture; }
    // Called after every step with the frames stepped so far.
    void setFrameObserver(std::function<void(int framesRun)> f) { observer_ = std::move(f); }
    // Called with each frame drawn, just before it is presented: the renderer holding it, the
    // frames stepped so far and whether it shows the world (false until the world is first
    // complete: such a frame is the bars and the sky's colour only).
    using PresentObserver = std::function<void(SDL_Renderer*, int framesRun, bool worldShown)>;
    void setPresentObserver(PresentObserver f) { presentObserver_ = std::move(f); }
    // The SDL window once open (null before).
    SDL_Window* handle() const { return window_; }

    // Window mode of the program: builds the session, opens the window, runs.
    // Returns the exit code; throws UsageError for bad input files.
    static int runProgram(const Options& options, std::ostream& out, std::ostream& err);

  private:
    struct RunState;
    void windowResized(int w, int h);
    void handleEvent(const SDL_Event& ev);
    void setPaused(World& world, bool paused);
    bool fullscreen() const;
    void setFullscreen(bool on);
    void saveScreenshot();
    void capture(World& world, int framesRun, bool closing);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool sdlStarted_ = false;
    bool paused_ = false;
    bool screenshotWanted_ = false;
    std::unique_ptr<SceneView> view_;
    std::unique_ptr<RunState> run_;
    FrameCapture* capture_ = nullptr;
    std::function<void(int)> observer_;
    PresentObserver presentObserver_;
    std::ostream* out_ = nullptr;
    std::ostream* err_ = nullptr;
};

}  // namespace cc
