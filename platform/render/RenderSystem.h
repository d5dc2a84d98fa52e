#pragma once
// Draws a World into any SDL renderer: the window's, or a software renderer on
// a surface for headless screenshots. Every active camera draws in depth order
// (clearing as it says, showing the sorting layers it shows); then the
// screen-space renderers draw once on top. Within a camera, renderers draw by
// sorting layer, then sorting order, then z (farther first), then creation
// order. The output depends only on the world state.
//
// Textures belong to the SDL renderer last drawn into: call ReleaseTextures()
// before destroying that renderer while this system lives on, and after
// SDL_RENDER_TARGETS_RESET / SDL_RENDER_DEVICE_RESET.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace cc {

class ArtManifest;
class Camera;
class Renderer;
class TextCache;
class TextureCache;
class World;

struct DrawContext;

// Where the game screen lands in an SDL renderer: a screen of width x height
// points (what cameras, screen-space UI and input see) drawn `scale` pixels
// per point with its top-left corner at pixel (x, y). A high-DPI window or a
// letterboxed one draws at its real pixel density this way: sprites and text
// are rasterised for the pixels they cover, not for the points.
struct ScreenArea {
    int width = 0, height = 0;  // points
    int x = 0, y = 0;           // SDL pixels
    float scale = 1;            // SDL pixels per point
    int pixelWidth() const { return static_cast<int>(width * scale + 0.5f); }
    int pixelHeight() const { return static_cast<int>(height * scale + 0.5f); }
    bool operator==(const ScreenArea&) const = default;
};

struct DrawKey {
    int layer = 0;  // index in the sorting layer list
    int order = 0;  // sorting order
    float z = 0;
    std::uint64_t creation = 0;
};
// True when `a` is drawn before (under) `b`.
bool drawsBefore(const DrawKey& a, const DrawKey& b);

class RenderSystem {
  public:
    // Loads the art manifest of `artDir` (throws DataError when it is broken).
    explicit RenderSystem(const std::string& artDir = defaultArtDir());
    explicit RenderSystem(ArtManifest art);
    // Draws with the art, textures and texts of `other` (a world drawn inside another's frame,
    // on the same renderer): what one has rasterised the other never does again, and `other`
    // alone paces the preparation of the art.
    enum class Share { Caches };
    RenderSystem(RenderSystem& other, Share);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static std::string defaultArtDir();

    // Draws one frame (does not present): the world's screen (World::screenWidth
    // x screenHeight points) as large as it fits, centred, in the renderer's
    // logical size (or output size when none is set).
    void Render(World& world, SDL_Renderer* renderer);
    // Draws one frame into `area` only (clipped to it). The area's size in points
    // is the world's screen size: cameras and input see that size. Drawing never
    // changes the world (the frame loop hands it the screen's size).
    void Render(World& world, SDL_Renderer* renderer, const ScreenArea& area);
    void ReleaseTextures();

    // How sprites reach the screen: resampled into their exact pose and blitted
    // (what a software renderer needs), or turned and scaled by the renderer
    // (cheaper on a GPU). Auto picks by the renderer's kind.
    enum class SpritePath { Auto, PrePosed, RendererTurns };
    void setSpritePath(SpritePath p) { spritePath_ = p; }
    // How many threads make a software frame's bands (1: the calling thread alone; 0: as many
    // as suit the machine). The picture is the same whatever the number.
    void setSoftwareThreads(int threads) { softThreads_ = threads; }

    void setSortingLayers(std::vector<std::string> layers);
    const std::vector<std::string>& sortingLayers() const { return layers_; }
    // Index of a layer; an unknown name sorts as "Default" (logged once).
    int sortingLayerIndex(const std::string& name) const;

    // What Render would draw, in order: cameras, world-space and screen-space renderers.
    std::vector<Camera*> cameras(World& world) const;
    std::vector<Renderer*> worldDrawOrder(World& world) const;
    std::vector<Renderer*> screenDrawOrder(World& world) const;

    // The world tally (Counters) of SVG rasterisations made while drawing after the world's
    // first run started. The art list is rasterised once, before: in the first frame drawn, or
    // (setPrepareSlice) a few milliseconds of it in each frame from the first one on (the
    // loading screen, the title) and all that is left at once when a run starts; again only if
    // the pixel density grows. The first
    // frame a render system draws of a world already in play (a one-off screenshot) is not
    // play; every later one is.
    static constexpr double kPrepareSecondsPerFrame = 0.006;
    // The slice of each frame given to that (0, the default: the whole list in the first frame;
    // the window's view takes kPrepareSecondsPerFrame).
    void setPrepareSlice(double seconds) { prepareSlice_ = seconds; }
    static constexpr const char* kSvgInPlayTally = "svg_rasterised_in_play";

    struct FrameStats {
        int cameras = 0;
        int drawn = 0;   // draw calls that reached the screen
        int culled = 0;  // draw calls skipped as off screen
    };
    const FrameStats& lastFrame() const { return stats_; }

    const ArtManifest& art() const { return *art_; }
    TextureCache& textures() { return *textures_; }
    TextCache& text() { return *text_; }

  private:
    struct Collected;
    void collect(World& world, Collected& out) const;
    void clear(SDL_Renderer* renderer, const ScreenArea& area, bool wholeOutput, bool software,
               std::uint32_t rgb);

    void prepareArt(World& world, const Camera* camera, float pixelScale);

    std::shared_ptr<ArtManifest> art_;
    std::shared_ptr<TextureCache> textures_;
    std::shared_ptr<TextCache> text_;
    const World* playWorld_ = nullptr;  // the world last drawn, and whether its play began
    bool playStarted_ = false;
    bool drawnBefore_ = false;  // a frame of that world was drawn before (a live view)
    bool borrowed_ = false;     // the caches are another system's, which prepares them
    double prepareSlice_ = 0;
    std::unique_ptr<DrawContext> ctx_;      // kept between frames: its scratch buffers
    std::unique_ptr<Collected> collected_;  // the same
    std::vector<std::string> layers_;
    int defaultLayer_ = 0;
    mutable std::set<std::string> unknownLayers_;
    FrameStats stats_;
    SpritePath spritePath_ = SpritePath::Auto;
    int softThreads_ = 0;
};

}  // namespace cc
