/*
 * Draws a world through its cameras into an SDL renderer. Each frame walks the active objects,
 * sorts the cameras and enabled renderers it finds, draws the world renderers once per camera and
 * then the screen-space ones on top. The art, texture and text caches sit behind shared pointers
 * so that a second system can use them too, while a DrawContext kept between frames hands
 * matrices, caches and counters to each draw. When a software renderer's pixels can be reached,
 * clears go directly to them, and queued work has to be flushed before the frame ends.
 */
#include "platform/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "platform/World.h"
#include "platform/render/ArtManifest.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TextCache.h"
#include "platform/render/TextureCache.h"

namespace cc {

// The creation key settles what the other fields leave equal; without it std::sort, which is not
// stable, could swap overlapping renderers.
bool drawsBefore(const DrawKey& a, const DrawKey& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;  // the camera looks along +z: larger z is farther
    return a.creation < b.creation;
}

// The sorted lists of one walk. The pointers belong to the world, so Render refills the lists each
// frame and keeps only their storage.
struct RenderSystem::Collected {
    struct Item {
        DrawKey key;
        Renderer* r;
    };
    std::vector<std::pair<DrawKey, Camera*>> cameras;
    std::vector<Item> world, screen;
};

std::string RenderSystem::defaultArtDir() {
    return std::string(CC_RESOURCE_DIR) + "/Art";
}

RenderSystem::RenderSystem(const std::string& artDir) : RenderSystem(ArtManifest::load(artDir)) {}

// The texture cache is built from *art_, so art_ has to be initialised first; the members'
// declaration order decides that, not the order of this list.
RenderSystem::RenderSystem(ArtManifest art)
    : art_(std::make_shared<ArtManifest>(std::move(art))),
      textures_(std::make_shared<TextureCache>(*art_)),
      text_(std::make_shared<TextCache>()) {
    setSortingLayers(defaultSortingLayers());
}

// Shares the other system's caches but copies its layer list and keeps a draw context of its own.
// The borrowed_ flag stops this system from changing the density or preparing art in those caches.
RenderSystem::RenderSystem(RenderSystem& other, Share)
    : art_(other.art_), textures_(other.textures_), text_(other.text_), borrowed_(true) {
    setSortingLayers(other.layers_);
}

RenderSystem::~RenderSystem() = default;

// With shared caches this also empties them for the other system. The context exists only after a
// first Render, hence the test.
void RenderSystem::ReleaseTextures() {
    textures_->release();
    text_->release();
    if (ctx_) ctx_->releaseTextures();
}

// Position in the list is drawing order, first at the back. Without a "Default" entry unknown
// names fall to index 0, and clearing the remembered names lets each warn again under the new
// list.
void RenderSystem::setSortingLayers(std::vector<std::string> layers) {
    layers_ = std::move(layers);
    auto it = std::find(layers_.begin(), layers_.end(), "Default");
    defaultLayer_ = it == layers_.end() ? 0 : static_cast<int>(it - layers_.begin());
    unknownLayers_.clear();
}

int RenderSystem::sortingLayerIndex(const std::string& name) const {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i] == name) return static_cast<int>(i);
    // The insert succeeds only the first time a name is seen, so a missing layer warns once
    // instead of every frame.
    if (unknownLayers_.insert(name).second)
        SDL_LogWarn(SDL_LOG_CATEGORY_RENDER, "unknown sorting layer '%s' drawn as Default",
                    name.c_str());
    return defaultLayer_;
}

// Walks depth first with its own stack, pushing roots and children in reverse so that they pop in
// listed order. An inactive or dying object is dropped before its children are pushed, which
// leaves out its whole subtree.
void RenderSystem::collect(World& world, Collected& out) const {
    std::vector<GameObject*> stack;
    auto roots = world.roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy() || o->destroying()) continue;
        const auto& kids = o->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
        std::uint64_t index = 0;
        for (Component* c : o->GetComponents<Component>()) {
            // Counted before the enabled test, so switching one component off does not renumber
            // those after it.
            ++index;
            if (!c->enabled()) continue;
            // The object's id sits above eight bits of component position: id 3, second component,
            // gives 3 * 256 + 2 = 770. Positions stop at 255 so that they cannot spill into the
            // id.
            std::uint64_t creation = (o->creationId() << 8) | std::min<std::uint64_t>(index, 255);
            if (auto* cam = dynamic_cast<Camera*>(c)) {
                DrawKey k;
                k.z = cam->depth;
                k.creation = creation;
                out.cameras.emplace_back(k, cam);
            } else if (auto* r = dynamic_cast<Renderer*>(c)) {
                DrawKey k{sortingLayerIndex(r->sortingLayerName), r->sortingOrder, o->position().z,
                          creation};
                (r->isScreenSpace() ? out.screen : out.world).push_back({k, r});
            }
        }
    }
    // A camera's z holds its depth and sorts upward, unlike a renderer's z, so a camera of greater
    // depth draws later, over the others.
    std::sort(out.cameras.begin(), out.cameras.end(), [](const auto& a, const auto& b) {
        return a.first.z != b.first.z ? a.first.z < b.first.z : a.first.creation < b.first.creation;
    });
    auto byKey = [](const Collected::Item& a, const Collected::Item& b) {
        return drawsBefore(a.key, b.key);
    };
    std::sort(out.world.begin(), out.world.end(), byKey);
    std::sort(out.screen.begin(), out.screen.end(), byKey);
}

// This and the two queries below collect into a local list, so asking for an order leaves the
// lists of a frame in progress alone.
std::vector<Camera*> RenderSystem::cameras(World& world) const {
    Collected c;
    collect(world, c);
    std::vector<Camera*> out;
    for (auto& [k, cam] : c.cameras) out.push_back(cam);
    return out;
}

std::vector<Renderer*> RenderSystem::worldDrawOrder(World& world) const {
    Collected c;
    collect(world, c);
    std::vector<Renderer*> out;
    for (auto& item : c.world) out.push_back(item.r);
    return out;
}

std::vector<Renderer*> RenderSystem::screenDrawOrder(World& world) const {
    Collected c;
    collect(world, c);
    std::vector<Renderer*> out;
    for (auto& item : c.screen) out.push_back(item.r);
    return out;
}

void RenderSystem::Render(World& world, SDL_Renderer* renderer) {
    stats_ = {};
    if (!renderer) return;
    int w = 0, h = 0;
    // SDL reports 0 by 0 when no logical size is set, and then the real output size counts.
    SDL_RenderGetLogicalSize(renderer, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetRendererOutputSize(renderer, &w, &h);
    if (w <= 0 || h <= 0 || world.screenWidth <= 0 || world.screenHeight <= 0) return;
    ScreenArea area;
    area.width = world.screenWidth;
    area.height = world.screenHeight;
    // The smaller ratio fits the whole screen and the rest becomes even bars: 400 by 800 points in
    // an output of 1000 by 800 give min(2.5, 1) = 1 and 300 pixels on either side.
    area.scale = std::min(static_cast<float>(w) / static_cast<float>(area.width),
                          static_cast<float>(h) / static_cast<float>(area.height));
    area.x = (w - area.pixelWidth()) / 2;
    area.y = (h - area.pixelHeight()) / 2;
    Render(world, renderer, area);
}

// Fills the area with an opaque colour packed as 0xRRGGBB, by direct writes, SDL's own clear or
// strip copies. It reads ctx_->target, so Render has to set that first.
void RenderSystem::clear(SDL_Renderer* renderer, const ScreenArea& area, bool wholeOutput,
                         bool software, std::uint32_t rgb) {
    SDL_Rect px{area.x, area.y, area.pixelWidth(), area.pixelHeight()};
    if (ctx_ && ctx_->target) {
        const SoftTarget& t = ctx_->target;
        const SoftTint opaque{static_cast<std::uint8_t>(rgb >> 16),
                              static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
                              255};
        if (wholeOutput)
            ctx_->soft.fill(0, 0, t.w, t.h, opaque);
        else
            ctx_->soft.fill(px.x, px.y, px.w, px.h, opaque);
        return;
    }
    if (!software) {
        SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(rgb >> 16),
                               static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255);
        // SDL_RenderClear ignores the clip rectangle, so a partial area is filled as a rectangle,
        // with blending off to replace what was there.
        if (wholeOutput) {
            SDL_RenderClear(renderer);
        } else {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(renderer, &px);
        }
        return;
    }
    // A software renderer clears with streaming stores that leave the frame out
    // of the cache, so every blend after it starts with a miss. Copying rows of
    // a solid strip gives the same pixels and keeps them cached.
    Texture strip = textures_->solidStrip(rgb, px.w);
    if (!strip.tex) {
        SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(rgb >> 16),
                               static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255);
        SDL_RenderClear(renderer);
        return;
    }
    // The last copy is cut to the rows left: 150 rows from a strip of 64 take 64, 64 and 22.
    for (int y = 0; y < px.h; y += strip.h) {
        int rows = std::min(strip.h, px.h - y);
        // From the strip's second column: an unaligned source takes the cached copy.
        SDL_Rect src{1, 0, px.w, rows};
        SDL_Rect dst{px.x, px.y + y, px.w, rows};
        SDL_RenderCopy(renderer, strip.tex, &src, &dst);
    }
}

namespace {

// The frame being drawn on this thread: a world drawn inside another's frame (a backdrop run
// behind the title) first lands what the outer frame has queued, then draws over it.
thread_local DrawContext* tDrawing = nullptr;

// The pixels of a software renderer that draws 1:1 into a surface we can reach (a headless
// canvas, or a window's surface), with its clip; empty otherwise.
SoftTarget softwareTarget(SDL_Renderer* renderer) {
    SoftTarget t;
    SDL_Surface* s = HeadlessCanvas::surfaceOf(renderer);
    if (!s) {
        SDL_Window* window = SDL_RenderGetWindow(renderer);
        if (!window) return t;
        s = SDL_GetWindowSurface(window);
    }
    // Both accepted formats are 32-bit with red, green and blue in the same bits, so one pixel
    // writer serves them; other surfaces stay with SDL.
    if (!s || SDL_MUSTLOCK(s) || !s->pixels || s->format->BytesPerPixel != 4) return t;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888 &&
        s->format->format != SDL_PIXELFORMAT_RGB888)
        return t;
    // With a target texture set, SDL draws there and not into the surface.
    if (SDL_GetRenderTarget(renderer)) return t;
    int outW = 0, outH = 0, logW = 0, logH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    SDL_RenderGetLogicalSize(renderer, &logW, &logH);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer, &sx, &sy);
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer, &view);
    // A scale, a moved viewport or a differing logical size would make SDL's coordinates differ
    // from surface pixels.
    if (outW != s->w || outH != s->h || (logW && (logW != outW || logH != outH)) || sx != 1 ||
        sy != 1 || view.x != 0 || view.y != 0 || view.w != outW || view.h != outH)
        return t;
    t.pixels = static_cast<std::uint32_t*>(s->pixels);
    // SDL counts the pitch in bytes, this target in pixels: 2560 bytes are 640.
    t.pitch = s->pitch / 4;
    t.w = s->w;
    t.h = s->h;
    t.clipX1 = t.w;
    t.clipY1 = t.h;
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer, &clip);
        // The clip may reach past the surface: x = -10 with width 100 becomes 0 to 90.
        t.clipX0 = std::max(0, clip.x);
        t.clipY0 = std::max(0, clip.y);
        t.clipX1 = std::min(t.w, clip.x + clip.w);
        t.clipY1 = std::min(t.h, clip.y + clip.h);
    }
    return t;
}

}  // namespace

void RenderSystem::prepareArt(World& world, const Camera* camera, float pixelScale) {
    if (borrowed_) return;
    const Camera* main = Camera::main(world);
    if (!main) main = camera;
    if (!main) return;
    // The main camera sets the density, so other cameras do not make the cache switch back and
    // forth.
    textures_->setDensity(main->pixelsPerUnit() * pixelScale, pixelScale);
    if (!textures_->preparing()) return;
    // A slice per frame until play begins; then whatever is left, at once.
    double until = 0;
    if (!world.runActive() && prepareSlice_ > 0)
        until = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count() +
                prepareSlice_;
    textures_->prepare(until);
}

void RenderSystem::Render(World& world, SDL_Renderer* renderer, const ScreenArea& area) {
    stats_ = {};
    // Written as a negated test so that a NaN scale is turned away as well.
    if (!renderer || area.width <= 0 || area.height <= 0 || !(area.scale > 0)) return;
    textures_->bind(renderer);
    text_->bind(renderer);
    const int w = area.width, h = area.height;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    const float k = area.scale;
    const int pw = area.pixelWidth(), ph = area.pixelHeight();
    const bool wholeOutput =
        area.x <= 0 && area.y <= 0 && area.x + pw >= outW && area.y + ph >= outH;
    // Has to precede softwareTarget, which copies the renderer's clip into the direct target.
    if (!wholeOutput) {
        SDL_Rect clip{area.x, area.y, pw, ph};
        SDL_RenderSetClipRect(renderer, &clip);
    }

    if (!collected_) collected_ = std::make_unique<Collected>();
    Collected& items = *collected_;
    items.cameras.clear();
    items.world.clear();
    items.screen.clear();
    collect(world, items);

    SDL_RendererInfo info{};
    // A renderer that SDL cannot describe is handled as a software one.
    bool gpu = SDL_GetRendererInfo(renderer, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE);
    if (!ctx_) ctx_ = std::make_unique<DrawContext>();
    DrawContext& ctx = *ctx_;
    ctx.sdl = renderer;
    ctx.target = gpu ? SoftTarget{} : softwareTarget(renderer);
    ctx.soft.setThreads(softThreads_);
    if (tDrawing && tDrawing != &ctx) tDrawing->flushSoft();
    // Remembered and put back after this frame's flush, so nested frames unwind in order.
    DrawContext* const outer = tDrawing;
    tDrawing = &ctx;
    ctx.soft.begin(ctx.target);

    // Another world starts with both flags down, so its play and first frame are tracked afresh.
    if (&world != playWorld_) {
        playWorld_ = &world;
        playStarted_ = drawnBefore_ = false;
    }
    // Read before prepareArt, so art prepared in this frame counts as well as art first needed by
    // a draw.
    const int svgBefore = textures_->rasterisations();
    prepareArt(world, items.cameras.empty() ? nullptr : items.cameras.front().second, k);
    // Black goes down only when the first camera will not fill the area itself, which also covers
    // a world without cameras.
    bool firstClears = !items.cameras.empty() &&
                       items.cameras.front().second->clearFlags == CameraClearFlags::SolidColor;
    if (!firstClears) clear(renderer, area, wholeOutput, !gpu, 0);

    DrawStats counts;
    ctx.system = this;
    ctx.textures = textures_.get();
    ctx.text = text_.get();
    ctx.art = art_.get();
    ctx.screenWidth = w;
    ctx.screenHeight = h;
    ctx.pixelScale = k;
    ctx.viewport = {static_cast<float>(area.x), static_cast<float>(area.y),
                    static_cast<float>(area.x + pw), static_cast<float>(area.y + ph)};
    ctx.stats = &counts;
    ctx.accelerated =
        spritePath_ == SpritePath::Auto ? gpu : spritePath_ == SpritePath::RendererTurns;
    // Screen points (origin bottom-left) -> SDL pixels (origin top-left).
    const Affine2 screenToPixel{
        k, 0, 0, -k, static_cast<float>(area.x), static_cast<float>(area.y) + h * k};
    // With k = 2, the area at (0, 0) and h = 100, the point (10, 0) lands on pixel (20, 200) and
    // (10, 100) on (20, 0).
    ctx.screenMatrix = screenToPixel;

    // All cameras share one area, so a later one with a solid background covers what earlier ones
    // drew.
    for (auto& [key, cam] : items.cameras) {
        if (cam->clearFlags == CameraClearFlags::SolidColor) {
            SDL_Color bg = DrawContext::toSdl(cam->backgroundColor);
            clear(renderer, area, wholeOutput, !gpu,
                  (std::uint32_t{bg.r} << 16) | (std::uint32_t{bg.g} << 8) | bg.b);
        }
        ctx.camera = cam;
        ctx.worldToPixel = screenToPixel * cam->worldToScreenMatrix();
        ctx.pixelsPerUnit = cam->pixelsPerUnit() * k;
        for (auto& item : items.world)
            if (cam->drawsLayer(item.r->sortingLayerName)) item.r->draw(ctx);
    }
    // Screen-space renderers have no camera: their units are screen points, each k pixels wide.
    ctx.camera = nullptr;
    ctx.worldToPixel = screenToPixel;
    ctx.pixelsPerUnit = k;
    for (auto& item : items.screen) item.r->draw(ctx);
    // Queued drawing must land while the target is still set and before the outer frame resumes.
    ctx.flushSoft();
    tDrawing = outer;
    if (!outer || !borrowed_) {  // an inner frame on the outer's caches leaves them to it
        textures_->endFrame();
        text_->endFrame();
    }
    // counts is a local and the surface may change before the next frame, so the kept context must
    // not hold on to either.
    ctx.stats = nullptr;
    ctx.target = {};
    if (!wholeOutput) SDL_RenderSetClipRect(renderer, nullptr);

    // What this frame had to rasterise, once the world's play has begun.
    if (world.runActive()) playStarted_ = true;
    // The first frame drawn of a world adds 0, whatever it rasterised; later ones add the growth
    // of the cache's running count.
    if (playStarted_)
        world.counters().add(kSvgInPlayTally,
                             drawnBefore_ ? textures_->rasterisations() - svgBefore : 0);
    drawnBefore_ = true;

    stats_.cameras = static_cast<int>(items.cameras.size());
    stats_.drawn = counts.drawn;
    stats_.culled = counts.culled;
}

}  // namespace cc
