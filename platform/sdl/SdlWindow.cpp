#include "platform/sdl/SdlWindow.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <optional>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/PrefStore.h"
#include "platform/World.h"
#include "platform/app/FrameCapture.h"
#include "platform/app/GameSetup.h"
#include "platform/app/Options.h"
#include "platform/app/Session.h"
#include "platform/render/Screenshot.h"
#include "platform/sdl/GameArea.h"
#include "platform/sdl/SceneView.h"
#include "platform/sdl/SdlInput.h"

namespace cc {

namespace {
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kMaxFrameGap = 0.25;  // longer gaps (a debugger, a drag) are not caught up
}  // namespace

// What one run of the window keeps between its frames.
struct SdlWindow::RunState {
    RunState(Session& s, World& w)
        : session(s), world(w), loop(s.loop()), input(w.screenWidth, w.screenHeight) {}
    Session& session;
    World& world;
    GameLoop& loop;
    std::optional<int> budget;
    SdlInput input;
    std::vector<InputEvent> pending;   // live events waiting for the next frame
    bool areaFollowsWindow = true;     // unless a script gives the screen
    std::optional<GameArea> areaSent;  // the size of the last screen event
    GameSetup::StartupGate gate;
    bool shown = false;
    double ticksPerSecond = 1;
    Uint64 last = 0;
    double accumulator = 0;
    bool running = true;
};

WindowCommand windowCommandFor(const SDL_KeyboardEvent& key, bool fullscreen) {
    if (key.type != SDL_KEYDOWN || key.repeat) return WindowCommand::None;
    switch (key.keysym.sym) {
        case SDLK_ESCAPE:
            // Out of fullscreen first; in a window it is the game's "back".
            return fullscreen ? WindowCommand::LeaveFullscreen : WindowCommand::None;
        case SDLK_F3:
            return WindowCommand::ToggleOverlay;
        case SDLK_F11:
            return WindowCommand::ToggleFullscreen;
        case SDLK_F12:
            return WindowCommand::Screenshot;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return (key.keysym.mod & KMOD_ALT) ? WindowCommand::ToggleFullscreen
                                               : WindowCommand::None;
        default:
            return WindowCommand::None;
    }
}

SdlWindow::SdlWindow() = default;

SdlWindow::~SdlWindow() {
    view_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

bool SdlWindow::open(std::ostream& out, std::ostream& err) {
    out_ = &out;
    err_ = &err;
    // Touches come to us as touches; SDL must not turn them into mouse clicks
    // too (nor mouse clicks into touches).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err << "cannonclimb: cannot start the video system: " << SDL_GetError() << "\n";
        return false;
    }
    sdlStarted_ = true;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // gamepads are optional: no error when absent
    // The portrait size, made smaller (same aspect) on a screen too short for it.
    int w = kWidth, h = kHeight;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < h) {
        h = usable.h * 9 / 10;
        w = h * kWidth / kHeight;
    }
    window_ = SDL_CreateWindow("Cannon Climb", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        err << "cannonclimb: cannot open the window: " << SDL_GetError() << "\n";
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kWidth / 4, kHeight / 4);
    SDL_StopTextInput();  // on only while the game asks for typed text
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        err << "cannonclimb: cannot create a renderer: " << SDL_GetError() << "\n";
        return false;
    }
    try {
        view_ = std::make_unique<SceneView>();
    } catch (const std::exception& e) {
        err << "cannonclimb: cannot load the art: " << e.what() << "\n";
        return false;
    }
    return true;
}

void SdlWindow::setPaused(World& world, bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    world.SetApplicationPaused(paused);
    // Sent away: the system may end the program without a word, so what was saved is written now.
    if (paused) world.prefs().Flush();
}

bool SdlWindow::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::setFullscreen(bool on) {
    if (fullscreen() == on) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        *err_ << "cannonclimb: cannot switch fullscreen: " << SDL_GetError() << "\n";
}

void SdlWindow::saveScreenshot() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string path = freeScreenshotPath("", local);
    if (SaveScreenshot(renderer_, path, view_->gameRect()))
        *out_ << "cannonclimb: screenshot saved to " << path << std::endl;
    else
        *err_ << "cannonclimb: could not save the screenshot " << path << ": " << SDL_GetError()
              << "\n";
}

void SdlWindow::capture(World& world, int framesRun, bool closing) {
    if (!capture_ || capture_->done()) return;
    SDL_Rect game = view_->gameRect();
    if (closing)
        capture_->finish(world, renderer_, &game);
    else
        capture_->afterFrame(world, framesRun, renderer_, &game);
    if (capture_->failed()) *err_ << "cannonclimb: " << capture_->error() << "\n";
}

void SdlWindow::windowResized(int w, int h) {
    RunState& r = *run_;
    r.input.setWindowSize(w, h);
    if (!r.areaFollowsWindow) return;
    const GameArea area = GameArea::forWindow(w, h);
    if (r.areaSent == area) return;
    r.areaSent = area;
    // Events already waiting were mapped into the old area and go first.
    InputEvent e;
    e.type = InputEvent::Type::Screen;
    e.width = area.width;
    e.height = area.height;
    if (!r.pending.empty() && r.pending.back().type == InputEvent::Type::Screen)
        r.pending.back() = e;
    else
        r.pending.push_back(e);
    r.input.setGameSize(area.width, area.height);
}

void SdlWindow::run(Session& session) {
    start(session);
    while (frame()) {
    }
    finish();
}

void SdlWindow::start(Session& session) {
    run_ = std::make_unique<RunState>(session, session.world());
    RunState& r = *run_;
    r.budget = session.options().frames;
    r.areaFollowsWindow = session.options().inputFile.empty();
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    windowResized(winW, winH);

    // Nothing of the world shows before its first complete frame; until then, its sky.
    r.shown = r.gate.open();
    view_->drawWaiting(r.world, renderer_);
    SDL_RenderPresent(renderer_);

    r.ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    r.last = SDL_GetPerformanceCounter();
    r.running = !r.budget || *r.budget > 0;
}

void SdlWindow::handleEvent(const SDL_Event& ev) {
    RunState& r = *run_;
    if (ev.type == SDL_QUIT) {
        r.running = false;
    } else if (ev.type == SDL_APP_DIDENTERBACKGROUND) {
        r.input.releaseAll(r.pending);
        setPaused(r.world, true);
    } else if (ev.type == SDL_APP_DIDENTERFOREGROUND) {
        setPaused(r.world, false);
    } else if (ev.type == SDL_RENDER_TARGETS_RESET || ev.type == SDL_RENDER_DEVICE_RESET) {
        view_->releaseTextures();  // made again from the art on the next frame
    } else if (ev.type == SDL_WINDOWEVENT) {
        switch (ev.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                windowResized(ev.window.data1, ev.window.data2);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
#ifdef __EMSCRIPTEN__
            case SDL_WINDOWEVENT_HIDDEN:  // the page is no longer visible (visibilitychange)
#endif
                r.input.releaseAll(r.pending);
                setPaused(r.world, true);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
#ifdef __EMSCRIPTEN__
            case SDL_WINDOWEVENT_SHOWN:
#endif
                setPaused(r.world, false);
                break;
            default:
                break;
        }
    } else if (ev.type == SDL_KEYDOWN &&
               windowCommandFor(ev.key, fullscreen()) != WindowCommand::None) {
        switch (windowCommandFor(ev.key, fullscreen())) {
            case WindowCommand::ToggleOverlay:
                view_->toggleOverlay();
                break;
            case WindowCommand::ToggleFullscreen:
                setFullscreen(!fullscreen());
                break;
            case WindowCommand::LeaveFullscreen:
                setFullscreen(false);
                break;
            case WindowCommand::Screenshot:
                screenshotWanted_ = true;
                break;
            case WindowCommand::None:
                break;
        }
    } else {
        r.input.translate(ev, r.pending);
    }
}

bool SdlWindow::frame() {
    RunState& r = *run_;
    if (!r.running) return false;
    World& world = r.world;
    if (!r.areaFollowsWindow &&
        (r.input.gameWidth() != world.screenWidth || r.input.gameHeight() != world.screenHeight))
        r.input.setGameSize(world.screenWidth, world.screenHeight);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) handleEvent(ev);
    Uint64 now = SDL_GetPerformanceCounter();
    double gap = static_cast<double>(now - r.last) / r.ticksPerSecond;
    r.last = now;
    if (!r.running) return false;
    if (!paused_) {
        r.accumulator += std::min(gap, kMaxFrameGap);
        int steps = 0;
        while (r.accumulator >= kFrameSeconds && steps < kMaxStepsPerFrame && r.running) {
            r.session.stepFrame(r.pending);
            r.pending.clear();
            r.shown = r.gate.Update(world);
            r.accumulator -= kFrameSeconds;
            ++steps;
            if (observer_) observer_(r.loop.framesRun());
            if (r.budget && r.loop.framesRun() >= *r.budget) r.running = false;
        }
        if (r.accumulator >= kFrameSeconds) r.accumulator = 0;  // too slow: drop the backlog
        if (const bool text = world.input().textRequested(); text != r.input.textMode()) {
            r.input.setTextMode(text);
            text ? SDL_StartTextInput() : SDL_StopTextInput();
        }
    } else {
        r.accumulator = 0;
    }
    if (r.shown)
        view_->draw(world, renderer_);
    else
        view_->drawWaiting(world, renderer_);
    // Pictures are read back between drawing and presenting.
    capture(world, r.loop.framesRun(), false);
    if (presentObserver_) presentObserver_(renderer_, r.loop.framesRun(), r.shown);
    if (screenshotWanted_) {
        screenshotWanted_ = false;
        saveScreenshot();
    }
    Uint64 beforePresent = SDL_GetPerformanceCounter();
    SDL_RenderPresent(renderer_);
#ifndef __EMSCRIPTEN__
    // The browser paces frames itself; nothing may block there.
    double presentSeconds =
        static_cast<double>(SDL_GetPerformanceCounter() - beforePresent) / r.ticksPerSecond;
    // Without a working vsync (virtual displays) present returns at once:
    // wait for the next frame instead of spinning.
    if (presentSeconds < 0.001) {
        double wait = paused_ ? kFrameSeconds : kFrameSeconds - r.accumulator;
        if (wait > 0.002) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    }
#else
    (void)beforePresent;
#endif
    return r.running;
}

void SdlWindow::finish() {
    if (!run_) return;
    // The picture still owed (the last frame): draw it once more to read it back.
    if (capture_ && !capture_->done()) {
        view_->draw(run_->world, renderer_);
        capture(run_->world, run_->loop.framesRun(), true);
    }
    run_.reset();
}

#ifdef __EMSCRIPTEN__
namespace {

// The window's program in a browser: it lives on after main returns, stepped from the
// browser's frame callback.
struct BrowserProgram {
    std::unique_ptr<Session> session;
    std::unique_ptr<SdlWindow> window;
    std::optional<FrameCapture> shot;
    std::ostream* err = nullptr;
};

void browserFrame(void* arg) {
    auto* p = static_cast<BrowserProgram*>(arg);
    try {
        if (p->window->frame()) return;
        p->window->finish();
        p->session->finish();
    } catch (const std::exception& e) {
        *p->err << "cannonclimb: error: " << e.what() << "\n";
    }
    emscripten_cancel_main_loop();
    delete p;
}

}  // namespace
#endif

int SdlWindow::runProgram(const Options& options, std::ostream& out, std::ostream& err) {
    if (!options.screenshotFile.empty()) {
        if (std::string why = FrameCapture::checkPath(options.screenshotFile); !why.empty())
            throw UsageError(why);
    }
#ifdef __EMSCRIPTEN__
    auto program = std::make_unique<BrowserProgram>();
    program->err = &err;
    program->session = std::make_unique<Session>(options, out, err);
    program->window = std::make_unique<SdlWindow>();
    if (!program->window->open(out, err)) return 1;
    if (!options.screenshotFile.empty()) {
        program->shot.emplace(options.screenshotFile,
                              options.screenshotFrame.value_or(FrameCapture::kLastFrame));
        program->window->setCapture(&*program->shot);
    }
    program->window->start(*program->session);
    // Every frame of the browser calls browserFrame; main returns and the page goes on.
    emscripten_set_main_loop_arg(browserFrame, program.release(), 0, 0);
    return 0;
#else
    Session session(options, out, err);
    SdlWindow window;
    if (!window.open(out, err)) return 1;
    std::optional<FrameCapture> shot;
    if (!options.screenshotFile.empty()) {
        shot.emplace(options.screenshotFile,
                     options.screenshotFrame.value_or(FrameCapture::kLastFrame));
        window.setCapture(&*shot);
    }
    window.run(session);
    return session.finish();
#endif
}

}  // namespace cc
