#pragma once
// A writable triangle mesh (MeshFilter) and the renderer that draws it with the
// object's world pose. Vertices are in local space; colours and texture
// coordinates are optional per vertex (white and (0, 0) when missing).
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace cc {

class MeshFilter : public Component {
  public:
    std::vector<Vec3> vertices;
    std::vector<Color> colors;
    std::vector<Vec2> uv;  // 0..1, v up
    std::vector<int> triangles;

    static void Fields(FieldList<MeshFilter>& f) {
        f.add("vertices", &MeshFilter::vertices)
            .add("colors", &MeshFilter::colors)
            .add("uv", &MeshFilter::uv)
            .add("triangles", &MeshFilter::triangles);
    }

    void Clear() {
        vertices.clear();
        colors.clear();
        uv.clear();
        triangles.clear();
    }
};

class MeshRenderer : public Renderer {
  public:
    std::string sprite;  // texture over the uv square; empty for vertex colours only
    Color color{};

    static void Fields(FieldList<MeshRenderer>& f) {
        f.add("sprite", &MeshRenderer::sprite).add("color", &MeshRenderer::color);
        addRendererFields(f);
    }

    void draw(DrawContext& ctx) const override;
};

}  // namespace cc
