// The window's drawing of a world, checked on a software-rendered surface (no display needed).
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/Collider2D.h"
#include "platform/World.h"
#include "platform/sdl/ShapeRenderer.h"

using namespace cc;

namespace {

// A surface of the given size with the world drawn letterboxed into it.
class Canvas {
  public:
    Canvas(int w, int h) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
    }
    ~Canvas() {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    bool ok() const { return renderer_ != nullptr; }

    void draw(const World& world) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        Letterbox box = fitLetterbox(static_cast<float>(surface_->w),
                                     static_cast<float>(surface_->h), 540, 960);
        ShapeRenderer().draw(renderer_, world, box, ShapeView{});
        SDL_RenderFlush(renderer_);
    }
    SDL_Color at(int x, int y) const {
        const auto* px = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {px[0], px[1], px[2], px[3]};
    }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

bool sameColor(SDL_Color c, Color expected) {
    auto ch = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return std::abs(c.r - ch(expected.r)) <= 2 && std::abs(c.g - ch(expected.g)) <= 2 &&
           std::abs(c.b - ch(expected.b)) <= 2;
}
bool isBlack(SDL_Color c) {
    return c.r == 0 && c.g == 0 && c.b == 0;
}

GameObject& boxAt(World& w, const char* tag, Vec2 pos, Vec2 size, bool trigger) {
    GameObject& o = w.CreateObject(tag);
    o.setTag(tag);
    o.setPosition(pos);
    auto& b = o.AddComponent<BoxCollider2D>();
    b.size = size;
    b.isTrigger = trigger;
    return o;
}

}  // namespace

TEST(ShapeRenderer, DrawsSolidsFilledAndTriggersOutlinedWhereTheViewPutsThem) {
    World world;
    boxAt(world, "Box", {0, 0}, {2, 2}, false);  // the middle of the screen
    boxAt(world, "Zone", {0, 5}, {4, 2}, true);  // upper half
    GameObject& ball = world.CreateObject("Ball");
    ball.setTag("Ball");
    ball.setPosition({-3, -5});
    ball.AddComponent<CircleCollider2D>().radius = 0.5f;
    boxAt(world, "Hazard", {3, -5}, {1, 1}, false).SetActive(false);

    // 54 pixels per unit; y up in the world, down on the surface.
    struct Case {
        const char* what;
        int w, h;    // surface
        int dx, dy;  // where the game area starts on it
        float scale;
    };
    const Case cases[] = {{"exact fit", 540, 960, 0, 0, 1},
                          {"wide", 1080, 960, 270, 0, 1},
                          {"tall, half size", 270, 600, 0, 60, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(c.w, c.h);
        ASSERT_TRUE(canvas.ok()) << SDL_GetError();
        canvas.draw(world);
        auto px = [&](float gx, float gy) {  // game screen pixel -> surface colour
            return canvas.at(c.dx + static_cast<int>(gx * c.scale),
                             c.dy + static_cast<int>(gy * c.scale));
        };
        EXPECT_TRUE(sameColor(px(270, 480), ShapeRenderer::tagColor("Box")));
        // Off the spoke that shows the ball's rotation (drawn to the right at 0 degrees).
        EXPECT_TRUE(sameColor(px(270 - 162, 480 + 270 - 12), ShapeRenderer::tagColor("Ball")));
        EXPECT_TRUE(isBlack(px(270, 480 - 270))) << "a trigger is not filled";
        EXPECT_TRUE(isBlack(px(270 + 162, 480 + 270))) << "an inactive object is not drawn";
        if (c.scale == 1) {
            SDL_Color edge = px(270 - 108, 480 - 270);
            EXPECT_TRUE(sameColor(edge, ShapeRenderer::tagColor("Zone")));
        }
        EXPECT_TRUE(isBlack(canvas.at(0, 0)));
    }
}
