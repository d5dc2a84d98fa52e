#pragma once
// What a renderer needs while it draws: the SDL renderer, the texture and
// text caches, the art list, and the mapping from world units to SDL pixels
// (y down) of the camera being drawn. Internal to the render folder.
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/SoftBlit.h"
#include "platform/render/SoftQueue.h"
#include "platform/render/TextureCache.h"

namespace cc {

class ArtManifest;
class RenderSystem;
class Camera;
class TextCache;

// A rectangle in an object's local space (x right, y up).
struct LocalRect {
    float x0, y0, x1, y1;
};

// What a linear fill of `fill` (0..1) shows of `r`, and the texture coordinates of that part
// (u at left / right, v at bottom / top): horizontal or vertical, from the start (left,
// bottom) or from the end.
void LinearFill(const LocalRect& r, bool horizontal, bool fromEnd, float fill, LocalRect& area,
                LocalRect& uv);

// One point of a ribbon (lines, trails), in SDL pixels.
struct RibbonPoint {
    Vec2 px;
    float halfWidth;
    Color color;
};

struct DrawStats {
    int drawn = 0;
    int culled = 0;
};

struct DrawContext {
    SDL_Renderer* sdl = nullptr;
    TextureCache* textures = nullptr;
    TextCache* text = nullptr;
    const ArtManifest* art = nullptr;
    const Camera* camera = nullptr;         // none while drawing screen space
    Affine2 worldToPixel;                   // world units -> SDL pixels
    float pixelsPerUnit = 1;                // SDL pixels per world unit (per point in screen space)
    int screenWidth = 0, screenHeight = 0;  // screen points
    Affine2 screenMatrix;                   // screen points (y up) -> SDL pixels
    float pixelScale = 1;                   // SDL pixels per screen point
    PixelRect viewport;                     // the screen's SDL pixels
    DrawStats* stats = nullptr;
    RenderSystem* system = nullptr;  // the render system drawing this frame
    // A GPU renderer turns and scales textures itself; the software one is fed
    // pre-posed sprites that it only has to blit.
    bool accelerated = false;
    // The software frame's own pixels when they can be reached (a software renderer drawing
    // 1:1 into a surface): sprites, dots, text, translucent fills and ribbons are blended
    // straight into them, queued in `soft` and made band by band. Empty otherwise: everything
    // goes through the SDL renderer.
    SoftTarget target;
    SoftQueue soft;
    // Makes the queued software draws: before anything is drawn through the SDL renderer (whose
    // own queue lands first), and at the end of the frame.
    void flushSoft() {
        if (soft.empty()) return;
        SDL_RenderFlush(sdl);
        soft.flush();
    }

    bool visible(const PixelRect& r) const { return r.intersects(viewport); }
    bool cull(const PixelRect& r) const;  // true (and counted) when off screen
    Vec2 screenToPixel(Vec2 screen) const { return screenMatrix.point(screen); }

    static SDL_Color toSdl(Color c);

    // A named sprite over `r` placed by `m` (local -> SDL pixels), mirrored on request.
    void drawSprite(const std::string& name, const Affine2& m, LocalRect r, bool flipX, bool flipY,
                    Color tint, SDL_BlendMode blend = SDL_BLENDMODE_BLEND);
    // A texture at its own size, centred on a pixel point.
    void blitCentred(const Texture& t, Vec2 centre, Color tint,
                     SDL_BlendMode blend = SDL_BLENDMODE_BLEND);
    // Any texture over `r` placed by `m`, with texture coordinates `uv` (u0, v0, u1, v1
    // across the rectangle's left/bottom to right/top edges).
    void drawTexture(const Texture& t, const Affine2& m, LocalRect r, LocalRect uv, Color tint,
                     SDL_BlendMode blend = SDL_BLENDMODE_BLEND);
    // An untextured rectangle.
    void fillRect(const Affine2& m, LocalRect r, Color c);
    // A ribbon along the points, with mitred joins, colours blended along it.
    void drawRibbon(const std::vector<RibbonPoint>& pts);

    // Scratch geometry, flushed by flush() (textured when `tex` is set).
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    // Scratch of the renderers, kept between frames so that drawing allocates nothing.
    std::vector<RibbonPoint> ribbon;
    std::vector<Vec2> points;
    std::vector<float> lengths;
    void addVertex(Vec2 px, Color c, Vec2 uv = {}) {
        verts.push_back({{px.x, px.y}, toSdl(c), {uv.x, uv.y}});
    }
    void flush(SDL_Texture* tex = nullptr);
    // Queues the fan of a radial fill of `r` (mapped by `m` to pixels): from the centre over the
    // part of the rectangle's outline swept from `startDeg` (clockwise from the top) by
    // `sweepDeg`, with texture coordinates across the whole rectangle.
    void addRadialFan(const Affine2& m, LocalRect r, float startDeg, float sweepDeg, bool clockwise,
                      Color tint);

    // Part of a sprite swept from `startDeg` (clockwise from the top) through
    // `sweepDeg`, clockwise or not, over the rectangle `r` placed by `m`: a
    // software renderer's radial fill (an upright rectangle only), masked on the
    // CPU into a texture kept per sprite and size. False when it cannot (then
    // draw the fill as triangles).
    bool drawRadialSprite(const std::string& name, const Affine2& m, LocalRect r, float startDeg,
                          float sweepDeg, bool clockwise, Color tint);

    // Textures the context made itself (the strips of translucent fills). They
    // belong to the SDL renderer last drawn into, like the caches' textures.
    void releaseTextures();
    ~DrawContext() { releaseTextures(); }

  private:
    // Translucent fills on a software renderer: SDL blends a filled rectangle one
    // pixel at a time with divisions, but blits an opaque texture with a constant
    // alpha in wide steps. Solid strips by colour, a few kept.
    struct SolidStrip {
        std::uint32_t rgb = 0;
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        std::uint64_t used = 0;
    };
    static constexpr int kStripRows = 32;
    static constexpr size_t kStrips = 8;
    SolidStrip* solidStrip(std::uint32_t rgb, int width);
    bool blendStrips(const PixelRect& b, SDL_Color c);
    std::vector<SolidStrip> strips_;
    struct RadialSprite {
        std::string name;
        int w = 0, h = 0;
        std::vector<std::uint32_t> pixels;  // the sprite, premasking
        std::vector<float> angle;           // each pixel's angle, clockwise from the top
        std::vector<std::uint32_t> masked;  // the pixels shown for (start, sweep, clockwise)
        std::vector<std::uint32_t> order;   // pixel indices by angle: a changed sweep
        std::vector<float> sortedAngle;     //   touches only the pixels it passed over
        SDL_Texture* tex = nullptr;         // streaming, the masked pixels
        float start = -1, sweep = -1;
        bool clockwise = true;
        std::uint64_t used = 0;
    };
    static constexpr size_t kRadials = 8;
    std::vector<RadialSprite> radials_;
    SDL_Renderer* stripOwner_ = nullptr;
    std::uint64_t stripClock_ = 0;
    // drawRibbon's working space.
    std::vector<size_t> keep_;
    std::vector<RibbonPoint> split_;
    std::vector<Vec2> left_, right_;
    std::vector<SDL_Rect> spans_;
    // The rows of pixels whose centres lie inside the quad, within the screen, queued in
    // spans_ for the SDL renderer.
    void fillQuadSpans(const Vec2 q[4]);
    void flushSpans(SDL_Color c);
};

// On a software renderer every size a sprite or a text is drawn at costs a new resampled pose
// or text run. An interface element whose scale is animated (a pulse, a pop) is drawn at scales
// in steps of 1/24 octave (under 3%, unseen while it moves), so that each step is made once and
// then reused; an element at scale 1 is drawn exactly. Returns `m` (own space -> pixels) with
// the object's `scale` stepped about `pivot` (own space).
Affine2 SteppedScale(const Affine2& m, Vec2 pivot, Vec3 scale);
// A size (> 0) in those steps of 1/24 octave.
inline float SteppedSize(float size) {
    return std::exp2(std::round(std::log2(size) * 24.f) / 24.f);
}

// Corner points of `r` mapped by `m`: bottom-left, bottom-right, top-right, top-left.
void mapCorners(const Affine2& m, LocalRect r, Vec2 out[4]);
PixelRect boundsOf(const Vec2* pts, int n);

}  // namespace cc
