/*
 * Turns the object's mesh into pixel-space vertices and a checked index list in the draw context,
 * then submits both with one flush. The buffers belong to the context and are refilled on each
 * draw.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/DrawContext.h"

namespace cc {

void MeshRenderer::draw(DrawContext& ctx) const {
    const MeshFilter* mesh = gameObject().GetComponent<MeshFilter>();
    if (!mesh || mesh->vertices.empty() || mesh->triangles.size() < 3) return;
    Affine2 m = ctx.worldToPixel * gameObject().worldMatrix();
    Color tint = multiply(color, material().tint());

    size_t n = mesh->vertices.size();
    ctx.verts.clear();
    ctx.indices.clear();
    PixelRect b = PixelRect::around(m.point(mesh->vertices[0].xy()));
    for (size_t i = 0; i < n; ++i) {
        Vec2 p = m.point(mesh->vertices[i].xy());
        b.include(p);
        Color c = i < mesh->colors.size() ? multiply(mesh->colors[i], tint) : tint;
        // v runs up in the mesh but down in the texture, so 0.25 becomes 0.75.
        Vec2 uv = i < mesh->uv.size() ? Vec2{mesh->uv[i].x, 1 - mesh->uv[i].y} : Vec2{};
        ctx.addVertex(p, c, uv);
    }
    if (ctx.cull(b)) {
        ctx.verts.clear();
        return;
    }
    // A triple with an index outside the vertex list is skipped on its own; one or two leftover
    // indices are ignored.
    for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
        int i0 = mesh->triangles[t], i1 = mesh->triangles[t + 1], i2 = mesh->triangles[t + 2];
        auto ok = [n](int i) { return i >= 0 && static_cast<size_t>(i) < n; };
        if (ok(i0) && ok(i1) && ok(i2)) ctx.indices.insert(ctx.indices.end(), {i0, i1, i2});
    }
    SDL_Texture* tex = nullptr;
    if (!sprite.empty()) {
        float side = std::max(b.x1 - b.x0, b.y1 - b.y0);
        Texture t = ctx.textures->sprite(sprite, side);
        tex = t.tex;
        if (tex) {
            // The vertex colours already carry the tint, and a texture keeps its last modulation,
            // so both are reset.
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
        }
    }
    if (ctx.stats) ++ctx.stats->drawn;
    ctx.flush(tex);
}

CC_COMPONENT(MeshFilter)
CC_COMPONENT(MeshRenderer)

}  // namespace cc
