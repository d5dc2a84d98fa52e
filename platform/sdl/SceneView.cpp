/*
 * Fits the game's screen into the renderer's output and paints one frame there. Both draw and
 * drawWaiting begin with place, which stores the box and area the rest of the frame relies on.
 * draw then runs the render system and puts the shapes on top when the overlay is on or no camera
 * was drawn.
 */
#include "platform/sdl/SceneView.h"

#include <cmath>

#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"

namespace cc {

SceneView::SceneView() : SceneView(std::make_unique<RenderSystem>()) {}

SceneView::SceneView(std::unique_ptr<RenderSystem> render) : render_(std::move(render)) {
    // The art list is rasterised a slice per frame while the loading screen and the title show.
    render_->setPrepareSlice(RenderSystem::kPrepareSecondsPerFrame);
}

SceneView::~SceneView() = default;

void SceneView::releaseTextures() {
    render_->ReleaseTextures();
}

SDL_Rect SceneView::gameRect() const {
    return {area_.x, area_.y, area_.pixelWidth(), area_.pixelHeight()};
}

// Falls back to the first listed camera when there is no main one; with none at all the view keeps
// ShapeView's defaults.
ShapeView SceneView::shapeViewFor(World& world, const RenderSystem& render, float aspect) {
    ShapeView view;
    Camera* cam = Camera::main(world);
    if (!cam) {
        auto all = render.cameras(world);
        if (!all.empty()) cam = all.front();
    }
    if (cam) {
        view.center = cam->gameObject().position().xy();
        // orthographicSize is half the view's height: 5 at an aspect of 0.5625 gives a width of
        // 5.625.
        view.worldWidth = 2 * cam->orthographicSize * aspect;
    }
    return view;
}

void SceneView::place(World& world, SDL_Renderer* renderer) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    const int gameW = world.screenWidth, gameH = world.screenHeight;
    box_ = fitLetterbox(static_cast<float>(outW), static_cast<float>(outH),
                        static_cast<float>(gameW), static_cast<float>(gameH));
    // Whole pixels for the corner keep blits 1:1 on a software renderer.
    area_ = {gameW, gameH, static_cast<int>(std::lround(box_.x)),
             static_cast<int>(std::lround(box_.y)), box_.scale};
    SDL_Rect game = gameRect();
    // Clearing paints the whole output, so it has to come before the game is drawn, and it is
    // skipped when the game covers everything.
    if (game.x > 0 || game.y > 0 || game.w < outW || game.h < outH) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
}

void SceneView::drawWaiting(World& world, SDL_Renderer* renderer) {
    place(world, renderer);
    Color sky{0, 0, 0, 1};
    if (const Camera* cam = Camera::main(world)) sky = cam->backgroundColor;
    const SDL_Color c = DrawContext::toSdl(sky);
    // Without blending the fill simply replaces the old pixels.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
    SDL_Rect game = gameRect();
    SDL_RenderFillRect(renderer, &game);
}

void SceneView::draw(World& world, SDL_Renderer* renderer) {
    place(world, renderer);
    SDL_Rect game = gameRect();
    const int gameW = world.screenWidth, gameH = world.screenHeight;
    render_->Render(world, renderer, area_);

    // A world without a camera shows nothing but its shapes.
    if (overlay_ || render_->lastFrame().cameras == 0) {
        // The shapes take the same rounded corner as the art, or the two could sit a fraction of a
        // pixel apart.
        Letterbox box = box_;
        box.x = static_cast<float>(game.x);
        box.y = static_cast<float>(game.y);
        // The clip keeps shapes out of the bars and is lifted afterwards so that later drawing is
        // not cut.
        SDL_RenderSetClipRect(renderer, &game);
        shapes_.draw(
            renderer, world, box,
            shapeViewFor(world, *render_, gameH > 0 ? static_cast<float>(gameW) / gameH : 1.f));
        SDL_RenderSetClipRect(renderer, nullptr);
    }
}

}  // namespace cc
