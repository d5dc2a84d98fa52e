#include "platform/sdl/SdlWindow.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <optional>
#include <vector>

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

void SdlWindow::run(Session& session) {
    World& world = session.world();
    GameLoop& loop = session.loop();
    const std::optional<int> budget = session.options().frames;
    SdlInput input(world.screenWidth, world.screenHeight);
    std::vector<InputEvent> pending;  // live events waiting for the next frame

    // The game area follows the window unless a script gives the screen.
    const bool areaFollowsWindow = session.options().inputFile.empty();
    std::optional<GameArea> areaSent;  // the size of the last screen event
    auto windowResized = [&](int w, int h) {
        input.setWindowSize(w, h);
        if (!areaFollowsWindow) return;
        const GameArea area = GameArea::forWindow(w, h);
        if (areaSent == area) return;
        areaSent = area;
        // Events already waiting were mapped into the old area and go first.
        InputEvent e;
        e.type = InputEvent::Type::Screen;
        e.width = area.width;
        e.height = area.height;
        if (!pending.empty() && pending.back().type == InputEvent::Type::Screen)
            pending.back() = e;
        else
            pending.push_back(e);
        input.setGameSize(area.width, area.height);
    };
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    windowResized(winW, winH);

    // Nothing of the world shows before its first complete frame; until then, its sky.
    GameSetup::StartupGate gate;
    bool shown = gate.open();
    view_->drawWaiting(world, renderer_);
    SDL_RenderPresent(renderer_);

    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double accumulator = 0;
    bool running = !budget || *budget > 0;
    while (running) {
        if (!areaFollowsWindow &&
            (input.gameWidth() != world.screenWidth || input.gameHeight() != world.screenHeight))
            input.setGameSize(world.screenWidth, world.screenHeight);
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) {
                running = false;
            } else if (ev.type == SDL_APP_DIDENTERBACKGROUND) {
                input.releaseAll(pending);
                setPaused(world, true);
            } else if (ev.type == SDL_APP_DIDENTERFOREGROUND) {
                setPaused(world, false);
            } else if (ev.type == SDL_RENDER_TARGETS_RESET || ev.type == SDL_RENDER_DEVICE_RESET) {
                view_->releaseTextures();  // made again from the art on the next frame
            } else if (ev.type == SDL_WINDOWEVENT) {
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        windowResized(ev.window.data1, ev.window.data2);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        input.releaseAll(pending);
                        setPaused(world, true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        setPaused(world, false);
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
                input.translate(ev, pending);
            }
        }
        Uint64 now = SDL_GetPerformanceCounter();
        double gap = static_cast<double>(now - last) / ticksPerSecond;
        last = now;
        if (!running) break;
        if (!paused_) {
            accumulator += std::min(gap, kMaxFrameGap);
            int steps = 0;
            while (accumulator >= kFrameSeconds && steps < kMaxStepsPerFrame && running) {
                session.stepFrame(pending);
                pending.clear();
                shown = gate.Update(world);
                accumulator -= kFrameSeconds;
                ++steps;
                if (observer_) observer_(loop.framesRun());
                if (budget && loop.framesRun() >= *budget) running = false;
            }
            if (accumulator >= kFrameSeconds) accumulator = 0;  // too slow: drop the backlog
        } else {
            accumulator = 0;
        }
        if (shown)
            view_->draw(world, renderer_);
        else
            view_->drawWaiting(world, renderer_);
        // Pictures are read back between drawing and presenting.
        capture(world, loop.framesRun(), false);
        if (presentObserver_) presentObserver_(renderer_, loop.framesRun(), shown);
        if (screenshotWanted_) {
            screenshotWanted_ = false;
            saveScreenshot();
        }
        Uint64 beforePresent = SDL_GetPerformanceCounter();
        SDL_RenderPresent(renderer_);
        double presentSeconds =
            static_cast<double>(SDL_GetPerformanceCounter() - beforePresent) / ticksPerSecond;
        // Without a working vsync (virtual displays) present returns at once:
        // wait for the next frame instead of spinning.
        if (presentSeconds < 0.001) {
            double wait = paused_ ? kFrameSeconds : kFrameSeconds - accumulator;
            if (wait > 0.002) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }
    // The picture still owed (the last frame): draw it once more to read it back.
    if (capture_ && !capture_->done()) {
        view_->draw(world, renderer_);
        capture(world, loop.framesRun(), true);
    }
}

int SdlWindow::runProgram(const Options& options, std::ostream& out, std::ostream& err) {
    if (!options.screenshotFile.empty()) {
        if (std::string why = FrameCapture::checkPath(options.screenshotFile); !why.empty())
            throw UsageError(why);
    }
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
}

}  // namespace cc
