#include "platform/sdl/SdlWindow.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/World.h"
#include "platform/app/Options.h"
#include "platform/app/Session.h"
#include "platform/sdl/SdlInput.h"

namespace cc {

namespace {
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kMaxFrameGap = 0.25;  // longer gaps (a debugger, a drag) are not caught up
}  // namespace

SdlWindow::~SdlWindow() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

bool SdlWindow::open(std::ostream& err) {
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
    return true;
}

void SdlWindow::setPaused(World& world, bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    world.SetApplicationPaused(paused);
}

void SdlWindow::render(const World& world) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    Letterbox box =
        fitLetterbox(static_cast<float>(outW), static_cast<float>(outH),
                     static_cast<float>(world.screenWidth), static_cast<float>(world.screenHeight));
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect area{static_cast<int>(box.x + 0.5f), static_cast<int>(box.y + 0.5f),
                  static_cast<int>(box.w + 0.5f), static_cast<int>(box.h + 0.5f)};
    SDL_SetRenderDrawColor(renderer_, 24, 28, 44, 255);
    SDL_RenderFillRect(renderer_, &area);
    SDL_RenderSetClipRect(renderer_, &area);
    shapes_.draw(renderer_, world, box, ShapeView{});
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlWindow::run(Session& session) {
    World& world = session.world();
    GameLoop& loop = session.loop();
    const std::optional<int> budget = session.options().frames;
    SdlInput input(world.screenWidth, world.screenHeight);
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    input.setWindowSize(winW, winH);

    std::vector<InputEvent> pending;  // live events waiting for the next frame
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double accumulator = 0;
    bool running = !budget || *budget > 0;
    while (running) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) {
                running = false;
            } else if (ev.type == SDL_APP_DIDENTERBACKGROUND) {
                input.releaseAll(pending);
                setPaused(world, true);
            } else if (ev.type == SDL_APP_DIDENTERFOREGROUND) {
                setPaused(world, false);
            } else if (ev.type == SDL_WINDOWEVENT) {
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        input.setWindowSize(ev.window.data1, ev.window.data2);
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
                loop.stepFrame(pending);
                pending.clear();
                accumulator -= kFrameSeconds;
                ++steps;
                if (budget && loop.framesRun() >= *budget) running = false;
            }
            if (accumulator >= kFrameSeconds) accumulator = 0;  // too slow: drop the backlog
        } else {
            accumulator = 0;
        }
        render(world);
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
}

int SdlWindow::runProgram(const Options& options, std::ostream& out, std::ostream& err) {
    Session session(options, out, err);
    SdlWindow window;
    if (!window.open(err)) return 1;
    window.run(session);
    return session.finish();
}

}  // namespace cc
