#pragma once
// Draws a world as simple shapes: every collider as its outline (triggers) or
// filled shape (solids), coloured by the object's tag, and every other active
// object as a small marker. An orthographic view maps world units to the game
// screen, which the letterbox places in the window.
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/sdl/SdlInput.h"

namespace cc {

class World;
class GameObject;
class Collider2D;

struct ShapeView {
    Vec2 center{0, 0};
    float worldWidth = 10;  // world units across the game screen
};

class ShapeRenderer {
  public:
    // `box` is the game area in renderer output pixels.
    void draw(SDL_Renderer* r, const World& world, const Letterbox& box, const ShapeView& view);

    static Color tagColor(const std::string& tag);

  private:
    void drawObject(const GameObject& o);
    void drawCollider(const GameObject& o, const Collider2D& c);
    void fillPolygon(const std::vector<Vec2>& worldPts, Color c);
    void outlinePolygon(const std::vector<Vec2>& worldPts, Color c);
    void drawCircle(Vec2 center, float radius, float angleDeg, Color c, bool filled);
    void drawMarker(Vec2 p, Color c);
    SDL_FPoint toPixels(Vec2 worldPos) const;

    SDL_Renderer* r_ = nullptr;
    Letterbox box_{};
    ShapeView view_{};
    float gameW_ = 540, gameH_ = 960;
    std::vector<SDL_Vertex> verts_;
    std::vector<SDL_FPoint> line_;
};

}  // namespace cc
