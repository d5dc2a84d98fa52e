#pragma once
// What the window shows: the world's screen (World::screenWidth x
// screenHeight points) drawn by the render system from its cameras,
// letterboxed into the renderer's output at that output's pixel density (so a
// high-DPI window gets sharp art), and on request the debug shapes (colliders
// and object markers) over it. Drawing never changes the world: the screen's
// size reaches the world through the frame loop. Works on any SDL renderer,
// the window's or a software one.
#include <SDL.h>

#include <memory>

#include "platform/render/RenderSystem.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/ShapeRenderer.h"

namespace cc {

class World;

class SceneView {
  public:
    // The art from the default folder.
    SceneView();
    explicit SceneView(std::unique_ptr<RenderSystem> render);
    ~SceneView();
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;

    // Draws one frame (does not present): black bars, the game area, the overlay.
    void draw(World& world, SDL_Renderer* renderer);
    // A frame while the world is not ready to be shown: black bars and the game area in the
    // main camera's background colour (the first real frame's sky), nothing of the world.
    void drawWaiting(World& world, SDL_Renderer* renderer);

    bool overlay() const { return overlay_; }
    void setOverlay(bool on) { overlay_ = on; }
    void toggleOverlay() { overlay_ = !overlay_; }

    // Where the last frame put the game, in renderer output pixels.
    const Letterbox& box() const { return box_; }
    const ScreenArea& area() const { return area_; }
    SDL_Rect gameRect() const;

    // Textures are gone (render targets or device reset) or the renderer is.
    void releaseTextures();
    RenderSystem& render() { return *render_; }

    // The debug view that matches the main camera (or the first camera), if any.
    static ShapeView shapeViewFor(World& world, const RenderSystem& render, float aspect);

  private:
    void place(World& world, SDL_Renderer* renderer);

    std::unique_ptr<RenderSystem> render_;
    ShapeRenderer shapes_;
    bool overlay_ = false;
    Letterbox box_{};
    ScreenArea area_{};
};

}  // namespace cc
