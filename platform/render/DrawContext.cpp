/*
 * Draws sprites, textures, rectangles, radial fills and ribbons given in local coordinates with a
 * matrix to screen pixels. A shape is first culled by its pixel bounds; then it goes to SDL's
 * accelerated renderer, or, without one, to soft when there is a target, or to SDL calls chosen to
 * be cheap in software. Both soft and SDL may draw in one frame, so flushSoft comes before the SDL
 * copies and geometry to keep the drawing order. Geometry gathers in verts and indices until flush
 * sends it. Strip and radial textures are cached for one renderer and dropped when sdl changes.
 */
#include "platform/render/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/ArtManifest.h"

namespace cc {

namespace {

// Rounds to the nearest step after clamping: 0.5 gives 127.5 and so 128, and values above 1 stay
// at 255.
Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(clamp01(v) * 255.f));
}

// The tolerance grows with the matrix: for a = 100 and d = -100 it is 0.02, so the tiny remainders
// of a rotation by zero still count as upright.
bool axisAligned(const Affine2& m) {
    float eps = 1e-4f * (std::fabs(m.a) + std::fabs(m.d) + std::fabs(m.b) + std::fabs(m.c));
    return std::fabs(m.b) <= eps && std::fabs(m.c) <= eps;
}

// SDL keeps these settings on the texture, and cached textures are shared between draws, so they
// are set again before a copy.
void setMods(SDL_Texture* t, Color c, SDL_BlendMode blend) {
    SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
    SDL_SetTextureAlphaMod(t, channel(c.a));
    SDL_SetTextureBlendMode(t, blend);
}

}  // namespace

// Adjusts m so that the size on each axis becomes the one SteppedSize gives, while the pivot stays
// where it was.
Affine2 SteppedScale(const Affine2& m, Vec2 pivot, Vec3 scale) {
    auto factor = [](float s) {
        s = std::fabs(s);
        // A scale near zero would be a division by almost nothing, and one near 1 is left alone so
        // that things at rest are drawn exactly as laid out.
        if (s < 1e-6f || std::fabs(s - 1) < 1e-4f) return 1.f;
        return SteppedSize(s) / s;
    };
    const float kx = factor(scale.x), ky = factor(scale.y);
    if (kx == 1 && ky == 1) return m;
    // The translation holds the pivot still: for kx = 1.25 and pivot.x = 2 it is 2 - 2.5 = -0.5,
    // and x = 2 maps to 2.5 - 0.5 = 2 again.
    return m * Affine2{kx, 0, 0, ky, pivot.x - kx * pivot.x, pivot.y - ky * pivot.y};
}

// The corners go round the rectangle starting at (x0, y0). Callers rely on this order: entries 0
// and 2 are opposite, and the texture coordinates and triangle indices are listed to match.
void mapCorners(const Affine2& m, LocalRect r, Vec2 out[4]) {
    out[0] = m.point({r.x0, r.y0});
    out[1] = m.point({r.x1, r.y0});
    out[2] = m.point({r.x1, r.y1});
    out[3] = m.point({r.x0, r.y1});
}

// Needs at least one point, as the first one starts the box.
PixelRect boundsOf(const Vec2* pts, int n) {
    PixelRect b = PixelRect::around(pts[0]);
    for (int i = 1; i < n; ++i) b.include(pts[i]);
    return b;
}

SDL_Color DrawContext::toSdl(Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// Only rejected shapes are counted, and callers return at once on true, so a shape tested twice on
// its way (drawSprite, then blitCentred) is counted no more than once.
bool DrawContext::cull(const PixelRect& r) const {
    if (visible(r)) return false;
    if (stats) ++stats->culled;
    return true;
}

// An evenly scaled, rotated or mirrored sprite is drawn as a rotated copy when accelerated and as
// a ready-posed raster in software. A skewed or missing one falls through to a textured quad at
// the end.
void DrawContext::drawSprite(const std::string& name, const Affine2& m, LocalRect r, bool flipX,
                             bool flipY, Color tint, SDL_BlendMode blend) {
    Vec2 c[4];
    mapCorners(m, r, c);
    if (cull(boundsOf(c, 4)) || tint.a <= 0) return;
    Vec2 across = m.vector({r.x1 - r.x0, 0});  // the sprite's width on screen
    Vec2 down = m.vector({0, r.y0 - r.y1});    // the texture's down direction on screen
    float pw = across.length(), ph = down.length();
    // From 0.5 up, lround gives at least 1, so the pose made below has no empty side.
    if (pw < 0.5f || ph < 0.5f) return;
    float aw = 1, ah = 1;
    if (const ArtSprite* s = art ? art->find(name) : nullptr) {
        if (s->size.x < s->size.y) aw = s->size.x / s->size.y;
        if (s->size.y < s->size.x) ah = s->size.y / s->size.x;
    }
    // The pixels wanted for the longer side of the art. Art of size 2 x 1 has ah = 0.5: drawn at
    // 100 x 50 it needs max(100, 50 / 0.5) = 100, and stretched to 100 x 80 it needs 160, so
    // neither side is short of detail.
    float need = std::max(pw / aw, ph / ah);
    // The dot product over both lengths is the cosine of the angle between the sides; 0.02 allows
    // about one degree away from a right angle.
    bool skewed = std::fabs(Vec2::dot(across, down)) > 0.02f * pw * ph;
    if (!skewed && !textures->isMissing(name)) {
        // Unmirrored, "down" is "across" turned a quarter clockwise (SDL's y points down).
        bool mirrored = Vec2::dot(Vec2{-across.y, across.x}, down) < 0;
        // A mirrored sprite has its width axis turned round first, so a plain left-right mirror
        // gives 0 degrees and not 180. The mirroring itself is done by the horizontal flip, where
        // flipX and a mirrored matrix cancel each other out.
        Vec2 axis = mirrored ? -across : across;
        double degrees = std::atan2(axis.y, axis.x) * kRad2Deg;
        Vec2 centre = (c[0] + c[2]) * 0.5f;
        if (accelerated) {
            Texture t = textures->sprite(name, need);
            if (!t.tex) return;
            // The rectangle is placed as if unrotated, because SDL turns it about its centre when
            // no other point is given.
            SDL_FRect dst{centre.x - pw * 0.5f, centre.y - ph * 0.5f, pw, ph};
            int flip =
                ((flipX != mirrored) ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
            setMods(t.tex, tint, blend);
            flushSoft();
            SDL_RenderCopyExF(sdl, t.tex, nullptr, &dst, degrees, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
            if (stats) ++stats->drawn;
            return;
        }
        int angle = static_cast<int>(std::lround(degrees));
        // Whole pixels and whole degrees let nearly equal poses share one raster. The double
        // remainder brings negative angles into 0..359: -90 becomes 270.
        SpritePose pose{static_cast<int>(std::lround(pw)), static_cast<int>(std::lround(ph)),
                        ((angle % 360) + 360) % 360, flipX != mirrored, flipY};
        Texture t = textures->posed(name, need, pose, !target);
        // posed may be the call that finds the art missing, hence the second question; only then
        // does the placeholder quad below take over. An empty result for art that exists draws
        // nothing.
        if (!t.empty() || !textures->isMissing(name)) {
            blitCentred(t, centre, tint, blend);
            return;
        }
    }
    // Skewed by a non-uniform parent scale, or the placeholder: a textured quad.
    Texture t = textures->sprite(name, need);
    // Texture rows run from the top while local y points up, so v is 1 at y0; a flip swaps the two
    // ends of its axis.
    LocalRect uv{flipX ? 1.f : 0.f, flipY ? 0.f : 1.f, flipX ? 0.f : 1.f, flipY ? 1.f : 0.f};
    drawTexture(t, m, r, uv, tint, blend);
}

void DrawContext::blitCentred(const Texture& t, Vec2 centre, Color tint, SDL_BlendMode blend) {
    if (t.empty() || tint.a <= 0) return;
    // The texture is copied at its own size, with only the corner rounded to a whole pixel, so
    // nothing is resampled here.
    SDL_Rect dst{static_cast<int>(std::lround(centre.x - t.w * 0.5f)),
                 static_cast<int>(std::lround(centre.y - t.h * 0.5f)), t.w, t.h};
    if (cull({static_cast<float>(dst.x), static_cast<float>(dst.y),
              static_cast<float>(dst.x + dst.w), static_cast<float>(dst.y + dst.h)}))
        return;
    // soft is used for normal and additive blending only; other modes go through SDL below.
    if (target && t.soft && (blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_ADD)) {
        const SDL_Color c = toSdl(tint);
        soft.blit(*t.soft, dst.x, dst.y, {c.r, c.g, c.b, c.a}, blend == SDL_BLENDMODE_ADD);
        if (stats) ++stats->drawn;
        return;
    }
    if (!t.tex) return;
    setMods(t.tex, tint, blend);
    flushSoft();
    SDL_RenderCopy(sdl, t.tex, nullptr, &dst);
    if (stats) ++stats->drawn;
}

void DrawContext::drawTexture(const Texture& t, const Affine2& m, LocalRect r, LocalRect uv,
                              Color tint, SDL_BlendMode blend) {
    if (!t.tex || tint.a <= 0) return;
    Vec2 c[4];
    mapCorners(m, r, c);
    PixelRect b = boundsOf(c, 4);
    if (cull(b)) return;
    if (stats) ++stats->drawn;
    // An upright picture has m.d below zero, as local y points up and screen y down. Flipped
    // coordinates are kept out because the source and destination rectangles below cannot express
    // a mirror.
    bool upright = axisAligned(m) && m.a > 0 && m.d < 0 && uv.x1 > uv.x0 && uv.y0 > uv.y1;
    if (upright) {
        SDL_Rect src{static_cast<int>(std::lround(uv.x0 * t.w)),
                     static_cast<int>(std::lround(uv.y1 * t.h)),
                     static_cast<int>(std::lround((uv.x1 - uv.x0) * t.w)),
                     static_cast<int>(std::lround((uv.y0 - uv.y1) * t.h))};
        // The edges are rounded, not the width, so neighbours that share an edge meet without a
        // gap: 10.4 to 20.6 becomes 10 to 21, and the next one starts at 21.
        int x0 = static_cast<int>(std::lround(b.x0)), y0 = static_cast<int>(std::lround(b.y0));
        SDL_Rect dst{x0, y0, static_cast<int>(std::lround(b.x1)) - x0,
                     static_cast<int>(std::lround(b.y1)) - y0};
        if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
        // The whole texture at its own size (a text run) blends straight into the frame.
        if (target && t.soft && src.x == 0 && src.y == 0 && src.w == t.w && src.h == t.h &&
            dst.w == t.w && dst.h == t.h &&
            (blend == SDL_BLENDMODE_BLEND || blend == SDL_BLENDMODE_ADD)) {
            const SDL_Color c = toSdl(tint);
            soft.blit(*t.soft, dst.x, dst.y, {c.r, c.g, c.b, c.a}, blend == SDL_BLENDMODE_ADD);
            return;
        }
        setMods(t.tex, tint, blend);
        flushSoft();
        SDL_RenderCopy(sdl, t.tex, &src, &dst);
        return;
    }
    // The tint travels in the vertex colours on this path, so the texture gets the default Color
    // instead.
    setMods(t.tex, Color{}, blend);
    int base = static_cast<int>(verts.size());
    addVertex(c[0], tint, {uv.x0, uv.y0});
    addVertex(c[1], tint, {uv.x1, uv.y0});
    addVertex(c[2], tint, {uv.x1, uv.y1});
    addVertex(c[3], tint, {uv.x0, uv.y1});
    // Two triangles share the diagonal from corner 0 to corner 2. base shifts the indices past
    // vertices that are already waiting.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    flush(t.tex);
}

void DrawContext::fillRect(const Affine2& m, LocalRect r, Color col) {
    if (col.a <= 0) return;
    Vec2 c[4];
    mapCorners(m, r, c);
    PixelRect b = boundsOf(c, 4);
    if (cull(b)) return;
    if (stats) ++stats->drawn;
    if (axisAligned(m)) {
        SDL_Color s = toSdl(col);
        SDL_FRect f{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
        // Opaque: a plain fill, far cheaper than a blend on a software renderer.
        if (s.a < 255 && !accelerated && blendStrips(b, s)) return;
        // Partly transparent rectangles come here when accelerated, or in software when
        // blendStrips could not get its texture.
        SDL_SetRenderDrawBlendMode(sdl, s.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl, s.r, s.g, s.b, s.a);
        flushSoft();
        SDL_RenderFillRectF(sdl, &f);
        return;
    }
    int base = static_cast<int>(verts.size());
    for (auto& p : c) addVertex(p, col);
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    flush();
}

// Finds or makes a one-colour texture at least `width` wide. Alpha is not part of the key, as it
// is set for each draw, so a fading rectangle keeps using the same strip. Use the returned pointer
// before the next call, which may reuse the slot or move the list.
DrawContext::SolidStrip* DrawContext::solidStrip(std::uint32_t rgb, int width) {
    // Textures belong to the renderer that made them. The radial sprites share this owner mark,
    // and releaseTextures clears it, so it is set afterwards.
    if (stripOwner_ != sdl) {
        releaseTextures();
        stripOwner_ = sdl;
    }
    ++stripClock_;
    for (auto& st : strips_)
        if (st.rgb == rgb && st.w >= width) {
            st.used = stripClock_;
            return &st;
        }
    SolidStrip* slot = nullptr;
    for (auto& st : strips_)
        if (st.rgb == rgb) slot = &st;  // too narrow: remade wider
    if (!slot && strips_.size() < kStrips) slot = &strips_.emplace_back();
    // With the cache full, the strip unused for longest by stripClock_ gives up its place.
    if (!slot)
        slot = &*std::min_element(
            strips_.begin(), strips_.end(),
            [](const SolidStrip& a, const SolidStrip& b) { return a.used < b.used; });
    // The slot owns its texture, which has to be destroyed before the slot is cleared and the
    // handle lost.
    if (slot->tex) SDL_DestroyTexture(slot->tex);
    *slot = {};
    // No alpha channel: SDL then blends with the texture's constant alpha alone.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 64), kStripRows, 32,
                                                       SDL_PIXELFORMAT_RGB888);
    if (!surf) return nullptr;
    SDL_FillRect(surf, nullptr, rgb & 0xFFFFFFu);
    slot->tex = SDL_CreateTextureFromSurface(sdl, surf);
    slot->w = surf->w;
    slot->h = surf->h;
    SDL_FreeSurface(surf);
    if (!slot->tex) return nullptr;
    slot->rgb = rgb;
    slot->used = stripClock_;
    SDL_SetTextureBlendMode(slot->tex, SDL_BLENDMODE_BLEND);
    return slot;
}

// True means the rectangle is dealt with, also when it rounds to nothing. False means that no
// strip could be made, and fillRect then falls back to SDL's own fill.
bool DrawContext::blendStrips(const PixelRect& b, SDL_Color c) {
    const int x0 = static_cast<int>(std::lround(b.x0)), y0 = static_cast<int>(std::lround(b.y0));
    const int x1 = static_cast<int>(std::lround(b.x1)), y1 = static_cast<int>(std::lround(b.y1));
    if (x1 <= x0 || y1 <= y0) return true;
    if (target) {
        soft.fill(x0, y0, x1 - x0, y1 - y0, {c.r, c.g, c.b, c.a});
        return true;
    }
    const std::uint32_t rgb = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    SolidStrip* st = solidStrip(rgb, x1 - x0);
    if (!st) return false;
    SDL_SetTextureAlphaMod(st->tex, c.a);
    flushSoft();
    // Copies the strip downwards without scaling or overlap, so no pixel is blended twice. A strip
    // of 16 rows, for example, covers 40 rows as 16, 16 and 8.
    for (int y = y0; y < y1; y += st->h) {
        const int rows = std::min(st->h, y1 - y);
        SDL_Rect src{0, 0, x1 - x0, rows};
        SDL_Rect dst{x0, y, x1 - x0, rows};
        SDL_RenderCopy(sdl, st->tex, &src, &dst);
    }
    return true;
}

// Shows the part of a sprite inside an arc by masking its pixels in software. For each name and
// pixel size it keeps the resampled art and the angle of each pixel, so a moving arc only changes
// the mask. False asks the caller to draw it another way; true also covers a culled sprite.
bool DrawContext::drawRadialSprite(const std::string& name, const Affine2& m, LocalRect r,
                                   float startDeg, float sweepDeg, bool clockwise, Color tint) {
    if (accelerated || !art || !axisAligned(m) || m.a <= 0 || m.d >= 0) return false;
    const ArtSprite* sprite = art->find(name);
    if (!sprite) return false;
    Vec2 c[4];
    mapCorners(m, r, c);
    const PixelRect b = boundsOf(c, 4);
    if (cull(b)) return true;
    const int x0 = static_cast<int>(std::lround(b.x0)), y0 = static_cast<int>(std::lround(b.y0));
    const int w = static_cast<int>(std::lround(b.x1)) - x0;
    const int h = static_cast<int>(std::lround(b.y1)) - y0;
    // The size limit bounds the memory of an entry, which holds five tables with one element per
    // pixel.
    if (w <= 0 || h <= 0 || w > 1024 || h > 1024) return false;
    if (stripOwner_ != sdl) {
        releaseTextures();
        stripOwner_ = sdl;
    }
    ++stripClock_;
    RadialSprite* e = nullptr;
    for (auto& x : radials_)
        if (x.name == name && x.w == w && x.h == h) e = &x;
    if (!e) {
        if (radials_.size() < kRadials) {
            e = &radials_.emplace_back();
        } else {
            e = &*std::min_element(
                radials_.begin(), radials_.end(),
                [](const RadialSprite& p, const RadialSprite& q) { return p.used < q.used; });
            if (e->tex) SDL_DestroyTexture(e->tex);
            *e = {};
        }
        // Resampled to exactly the size drawn from the cached raster of its size bucket.
        SDL_Surface* argb = textures->resized(name, w, h);
        if (!argb) return false;
        e->name = name;
        e->w = w;
        e->h = h;
        // Starts fully transparent, so the margin around art smaller than w x h stays empty.
        e->pixels.assign(static_cast<size_t>(w) * h, 0);
        e->angle.resize(e->pixels.size());
        // The art may come out smaller on one side (its own aspect): centred.
        const int ox = (w - argb->w) / 2, oy = (h - argb->h) / 2;
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h && y + oy < h; ++y) {
            // Rows are found through the pitch in bytes, since a surface may pad its rows.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < argb->w && x + ox < w; ++x)
                if (x + ox >= 0 && y + oy >= 0)
                    e->pixels[static_cast<size_t>(y + oy) * w + (x + ox)] = row[x];
        }
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Normalised to the square [-1, 1]^2, y up, like the triangle fan.
                const float qx = (x + 0.5f - w * 0.5f) / (w * 0.5f);
                const float qy = (h * 0.5f - (y + 0.5f)) / (h * 0.5f);
                // With x passed first, the angle runs clockwise from the top: (0, 1) gives 0, (1,
                // 0) gives 90, and (-1, 0) gives -90, which becomes 270 below.
                float a = std::atan2(qx, qy) * kRad2Deg;
                if (a < 0) a += 360;
                e->angle[static_cast<size_t>(y) * w + x] = a;
            }
        e->order.resize(e->pixels.size());
        for (size_t i = 0; i < e->order.size(); ++i) e->order[i] = static_cast<std::uint32_t>(i);
        // Sorting the pixel indices by angle lets a range of angles be found by binary search in
        // sortedAngle, which runs parallel to order.
        std::stable_sort(e->order.begin(), e->order.end(), [&](std::uint32_t p, std::uint32_t q) {
            return e->angle[p] < e->angle[q];
        });
        e->sortedAngle.resize(e->order.size());
        for (size_t k = 0; k < e->order.size(); ++k) e->sortedAngle[k] = e->angle[e->order[k]];
        e->masked.assign(e->pixels.size(), 0);
        e->tex =
            SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!e->tex) return false;
        SDL_SetTextureBlendMode(e->tex, SDL_BLENDMODE_BLEND);
    }
    e->used = stripClock_;
    // An unchanged arc skips the masking and the upload and only copies the texture.
    if (e->start != startDeg || e->sweep != sweepDeg || e->clockwise != clockwise) {
        auto shown = [&](std::uint32_t i) {
            float rel = clockwise ? e->angle[i] - startDeg : startDeg - e->angle[i];
            // fmod keeps the sign of its input, so 720 is added first. Clockwise from 350, a pixel
            // at 10 gives -340, then 380, then 20 degrees into the arc.
            rel = std::fmod(rel + 720.f, 360.f);
            return rel <= sweepDeg ? e->pixels[i] : 0u;
        };
        // A new start or direction can change any pixel, and a negative stored sweep means there
        // is no earlier arc to build on, so the whole mask is made.
        if (e->start != startDeg || e->clockwise != clockwise || e->sweep < 0) {
            for (std::uint32_t i = 0; i < e->masked.size(); ++i) e->masked[i] = shown(i);
        } else {
            // Only the moving end of the arc changed: the pixels between its old and new
            // angle (a little wider, so that rounding cannot miss one) are decided again.
            const float dir = clockwise ? 1.f : -1.f;
            const float endOld = startDeg + dir * e->sweep, endNew = startDeg + dir * sweepDeg;
            constexpr float kSlack = 0.05f;
            // Clockwise from 0, a sweep going from 90 to 100 gives lo = 89.95 and span = 10.1, so
            // only pixels from 89.95 to 100.05 degrees are looked at.
            const float lo = std::min(endOld, endNew) - kSlack;
            const float span = std::fabs(endNew - endOld) + 2 * kSlack;
            auto redo = [&](float a0, float a1) {
                auto k = std::lower_bound(e->sortedAngle.begin(), e->sortedAngle.end(), a0);
                auto z = std::upper_bound(k, e->sortedAngle.end(), a1);
                for (; k != z; ++k) {
                    const std::uint32_t i =
                        e->order[static_cast<size_t>(k - e->sortedAngle.begin())];
                    e->masked[i] = shown(i);
                }
            };
            // The change covers the full circle; -1 to 361 takes in every stored angle.
            if (span >= 360.f) {
                redo(-1.f, 361.f);
            } else {
                const float a0 = std::fmod(lo + 720.f, 360.f);
                if (a0 + span <= 360.f) {
                    redo(a0, a0 + span);
                } else {
                    // The range crosses the top and is done in two parts: from 355 with a span of
                    // 10.1 it covers 355 to 361 and then -1 to 5.1.
                    redo(a0, 361.f);
                    redo(-1.f, a0 + span - 360.f);
                }
            }
        }
        void* out = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(e->tex, nullptr, &out, &pitch) != 0) return false;
        // Locking a streaming texture does not give back its old pixels, so the whole mask is
        // written, row by row because the pitch may exceed w * 4.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<std::uint8_t*>(out) + y * pitch,
                        e->masked.data() + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
        SDL_UnlockTexture(e->tex);
        // Recorded only after the upload: if the lock fails, the next call with this arc tries
        // again.
        e->start = startDeg;
        e->sweep = sweepDeg;
        e->clockwise = clockwise;
    }
    SDL_Color t = toSdl(tint);
    // The tint is applied as modulation, so changing it leaves the mask as it is.
    SDL_SetTextureColorMod(e->tex, t.r, t.g, t.b);
    SDL_SetTextureAlphaMod(e->tex, t.a);
    SDL_Rect dst{x0, y0, w, h};
    flushSoft();
    SDL_RenderCopy(sdl, e->tex, nullptr, &dst);
    if (stats) ++stats->drawn;
    return true;
}

// strips_ and radials_ own their textures. Clearing the owner as well makes the next cached draw
// start afresh.
void DrawContext::releaseTextures() {
    for (auto& st : strips_)
        if (st.tex) SDL_DestroyTexture(st.tex);
    strips_.clear();
    for (auto& x : radials_)
        if (x.tex) SDL_DestroyTexture(x.tex);
    radials_.clear();
    stripOwner_ = nullptr;
}

// Works in four steps: thin out the points (keep_), split long stretches (split_), offset each
// point to both sides (left_, right_), then emit one flat-coloured quad per piece. The lists are
// members so that their memory is reused from call to call.
void DrawContext::drawRibbon(const std::vector<RibbonPoint>& in) {
    // Pieces between about 12 and 24 pixels long: points closer than that to
    // their predecessor are skipped (the last one is kept) and longer stretches
    // are split. Each piece gets one colour, which over pieces this short does
    // not show, and costs a software rasteriser far less than a gradient.
    constexpr float kMinPiece = 12.f, kMaxPiece = 24.f;
    keep_.clear();
    float maxHalf = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const RibbonPoint& p = in[i];
        maxHalf = std::max(maxHalf, p.halfWidth);
        if (!keep_.empty()) {
            float d2 = (p.px - in[keep_.back()].px).sqrLength();
            bool last = i + 1 == in.size();
            // Points within 0.01 pixel are dropped even at the end, since two equal points give no
            // direction for the edge.
            if (d2 < 1e-4f || (!last && d2 < kMinPiece * kMinPiece)) continue;
            // A last point too close to its predecessor takes its place, so the ribbon still ends
            // where it should: points at 0, 14 and 20 pixels become 0 and 20. The first point is
            // not removed.
            if (last && d2 < kMinPiece * kMinPiece && keep_.size() > 1) keep_.pop_back();
        }
        keep_.push_back(i);
    }
    if (keep_.size() < 2) return;
    split_.clear();
    for (size_t i = 0; i < keep_.size(); ++i) {
        if (i > 0) {
            const RibbonPoint& a = in[keep_[i - 1]];
            const RibbonPoint& z = in[keep_[i]];
            // A stretch of 60 pixels gives ceil(60 / 24) = 3 pieces, so two points are put in at
            // 1/3 and 2/3.
            int pieces = static_cast<int>(std::ceil(Vec2::distance(a.px, z.px) / kMaxPiece));
            for (int k = 1; k < pieces; ++k) {
                float t = static_cast<float>(k) / pieces;
                split_.push_back({a.px + (z.px - a.px) * t, lerp(a.halfWidth, z.halfWidth, t),
                                  Color::lerp(a.color, z.color, t)});
            }
        }
        split_.push_back(in[keep_[i]]);
    }
    const std::vector<RibbonPoint>& pts = split_;
    PixelRect b = PixelRect::around(pts[0].px);
    for (auto& p : pts) b.include(p.px);
    // The points are centres of the line, so the box is widened by the largest half width before
    // culling.
    b = {b.x0 - maxHalf, b.y0 - maxHalf, b.x1 + maxHalf, b.y1 + maxHalf};
    if (cull(b)) return;
    if (stats) ++stats->drawn;

    auto perp = [](Vec2 d) { return Vec2{-d.y, d.x}; };
    size_t n = pts.size();
    left_.resize(n);
    right_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 p = pts[i].px;
        float hw = pts[i].halfWidth;
        Vec2 offset;
        if (i == 0) {
            offset = perp((pts[1].px - p).normalized()) * hw;
        } else if (i == n - 1) {
            offset = perp((p - pts[i - 1].px).normalized()) * hw;
        } else {
            // At a bend the offset follows the middle of both normals and is lengthened to keep
            // the width. For a right angle the dot product is 0.707, so the offset is 1.41 half
            // widths.
            Vec2 n0 = perp((p - pts[i - 1].px).normalized());
            Vec2 n1 = perp((pts[i + 1].px - p).normalized());
            Vec2 mid = (n0 + n1).normalized();
            if (mid.sqrLength() < 0.5f) mid = n0;          // the line turns back on itself
            float k = std::max(Vec2::dot(mid, n0), 0.5f);  // mitre limit: twice the width
            offset = mid * (hw / k);
        }
        left_[i] = p + offset;
        right_[i] = p - offset;
    }
    if (!accelerated) {
        // Software: every piece as rows of pixels, blended straight into the
        // frame. Neighbouring pieces share their edge exactly, so no pixel is
        // covered twice.
        SDL_Color current{};
        spans_.clear();
        for (size_t i = 0; i + 1 < n; ++i) {
            SDL_Color c = toSdl(Color::lerp(pts[i].color, pts[i + 1].color, 0.5f));
            if (c.a == 0) continue;
            // The corners go round the piece; left, right, left, right would make the outline
            // cross itself.
            const Vec2 quad[4] = {left_[i], right_[i], right_[i + 1], left_[i + 1]};
            if (target) {
                const SoftPoint p[4] = {{quad[0].x, quad[0].y},
                                        {quad[1].x, quad[1].y},
                                        {quad[2].x, quad[2].y},
                                        {quad[3].x, quad[3].y}};
                soft.quad(p, softPaint({c.r, c.g, c.b, c.a}));
                continue;
            }
            if (!spans_.empty() &&
                (c.r != current.r || c.g != current.g || c.b != current.b || c.a != current.a))
                flushSpans(current);
            current = c;
            fillQuadSpans(quad);
        }
        // Draws the last run of equal colour. With a target no spans were collected, and this
        // returns at once.
        flushSpans(current);
        return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        Color c = Color::lerp(pts[i].color, pts[i + 1].color, 0.5f);
        if (c.a <= 0) continue;
        int base = static_cast<int>(verts.size());
        addVertex(left_[i], c);
        addVertex(right_[i], c);
        addVertex(left_[i + 1], c);
        addVertex(right_[i + 1], c);
        // The vertices were added left, right, left, right, hence the triangles 0-1-3 and 0-3-2.
        // Pieces do not share vertices because each has its own colour.
        indices.insert(indices.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
    }
    flush();
}

// Turns a piece into one-pixel-high rectangles in spans_, which flushSpans later draws with a
// single colour.
void DrawContext::fillQuadSpans(const Vec2 q[4]) {
    const SoftPoint p[4] = {{q[0].x, q[0].y}, {q[1].x, q[1].y}, {q[2].x, q[2].y}, {q[3].x, q[3].y}};
    // The limits go by pixel centres: an edge at 10.3 gives 10, whose centre 10.5 is inside, while
    // 10.6 gives 11.
    quadSpans(p, ceilToInt(viewport.y0 - 0.5f), ceilToInt(viewport.y1 - 0.5f),
              ceilToInt(viewport.x0 - 0.5f), ceilToInt(viewport.x1 - 0.5f),
              [&](int row, int x0, int x1) {
                  spans_.push_back({x0, row, x1 - x0, 1});
              });
}

// Sends the collected spans in one call, so they must all have the colour c; drawRibbon therefore
// calls this before the colour changes.
void DrawContext::flushSpans(SDL_Color c) {
    if (spans_.empty()) return;
    if (target) {
        for (const SDL_Rect& r : spans_) soft.fill(r.x, r.y, r.w, r.h, {c.r, c.g, c.b, c.a});
        spans_.clear();
        return;
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    SDL_RenderFillRects(sdl, spans_.data(), static_cast<int>(spans_.size()));
    spans_.clear();
}

void DrawContext::flush(SDL_Texture* tex) {
    if (!verts.empty() && !indices.empty()) {
        flushSoft();
        // Untextured geometry takes the renderer's blend mode, while a texture brings its own.
        if (!tex) SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(sdl, tex, verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
    }
    // Cleared even when nothing was drawn, so leftovers do not join the next shape.
    verts.clear();
    indices.clear();
}

// Cuts the area and its texture coordinates together, so the picture is uncovered and not
// squeezed. fill is not clamped here and is expected in 0..1.
void LinearFill(const LocalRect& r, bool horizontal, bool fromEnd, float fill, LocalRect& area,
                LocalRect& uv) {
    area = r;
    uv = {0, 1, 1, 0};
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    if (horizontal) {
        if (fromEnd) {
            // For x from 0 to 200 and a fill of 0.25, the area starts at 150 and u at 0.75.
            area.x0 = r.x1 - w * fill;
            uv.x0 = 1 - fill;
        } else {
            area.x1 = r.x0 + w * fill;
            uv.x1 = fill;
        }
    } else if (fromEnd) {
        // v is 0 at the top, so a quarter filled from the top runs from v = 0.25 up to 0.
        area.y0 = r.y1 - h * fill;
        uv.y0 = fill;
    } else {
        area.y1 = r.y0 + h * fill;
        uv.y1 = 1 - fill;
    }
}

// Only adds the fan to verts and indices; nothing is drawn until flush is called with the texture.
void DrawContext::addRadialFan(const Affine2& m, LocalRect r, float startDeg, float sweepDeg,
                               bool clockwise, Color tint) {
    // A point on the square [-1, 1]^2 in the direction `deg` clockwise from the top.
    auto squarePoint = [](float deg) {
        const Vec2 d{std::sin(deg * kDeg2Rad), std::cos(deg * kDeg2Rad)};
        // Dividing by the larger component pushes the direction out to the square's edge: 45
        // degrees gives (0.707, 0.707) and so the corner (1, 1).
        return d / std::max(std::fabs(d.x), std::fabs(d.y));
    };
    const float dir = clockwise ? 1.f : -1.f;
    float angles[12];
    int count = 0;
    angles[count++] = 0;
    // Steps of 45 degrees reach the square's corners when the start is a multiple of 45. A sweep
    // of 100 gives 0, 45, 90 and 100, so three triangles. Stopping just short of the sweep avoids
    // a sliver, and the limit of 11 leaves room for the end angle.
    for (float a = 45; a < sweepDeg - 1e-3f && count < 11; a += 45) angles[count++] = a;
    angles[count++] = sweepDeg;
    const Vec2 centre{(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    auto vertex = [&](Vec2 q) {
        const Vec2 local{centre.x + q.x * w * 0.5f, centre.y + q.y * h * 0.5f};
        addVertex(m.point(local), tint, {(q.x + 1) * 0.5f, 1 - (q.y + 1) * 0.5f});
    };
    const int base = static_cast<int>(verts.size());
    vertex({0, 0});
    for (int i = 0; i < count; ++i) vertex(squarePoint(startDeg + dir * angles[i]));
    // Vertex base is the centre and the rim follows it, so triangle i joins the centre to rim
    // points i and i + 1.
    for (int i = 1; i < count; ++i) indices.insert(indices.end(), {base, base + i, base + i + 1});
}

}  // namespace cc
