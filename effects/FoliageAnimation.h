#pragma once
// Makes a decorative mesh (grass, leaves, hanging vines) sway by rewriting its vertices every
// frame: the whole mesh leans back and forth along m_globalSwayDirection, and every vertex also
// breathes along its own normal with its own phase and speed. Vertices listed together in one
// m_groupedVerts string ("4,9,12": 9 and 12 follow 4) share phase and speed, so a blade or leaf
// keeps its shape.
//
// It works on the object's MeshFilter, whose vertices belong to this copy alone. Meshes carry no
// normals here: m_vertexNormals gives them per vertex (a zero normal keeps a vertex still, e.g.
// a blade's root); without a full list each vertex's normal points away from the mesh's centre
// in its plane. Set-up takes two frames after the component is first active; a mesh-less object
// never animates. Draws come from the effects stream.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/TypeRegistry.h"

namespace cc {

class MeshFilter;

class FoliageAnimation : public Component {
  public:
    std::vector<Vec3> verts_ref;     // rest positions
    std::vector<Vec3> verts;         // working positions
    std::vector<Vec3> vertNormals;   // rest normals
    std::vector<float> verts_time;   // per-vertex phase
    std::vector<float> verts_speed;  // per-vertex angular speed
    float time_offset = 0;           // phase of the lean
    Vec3 m_globalSwayDirection{-1, 0, 0};
    float m_globalSwayDistance = 0.00085f;
    float m_swayDistance = 0.00085f;
    float globalSwayTime = 2;  // radians per second of the lean
    float vertSwayTime = 1;    // base radians per second of the breathing
    bool m_canAnimation = false;
    std::vector<std::string> m_groupedVerts;
    std::vector<Vec3> m_vertexNormals;  // authored normals (see above)

    static void Fields(FieldList<FoliageAnimation>& f);

    void Reserve() override;
    void Start() override;
    void Update() override;

  private:
    Routine SetUp();
    void ApplyGroups();
    // Vertices that share phase and speed share their sway: each vertex's first vertex with the
    // same two values (itself if none), found at set-up and checked every frame before use; and
    // the frame's sway of each vertex.
    void FindSwaySources();
    bool SameSway(size_t j, size_t i) const;  // vertices j and i: the same phase and speed
    std::vector<std::uint32_t> swayFrom_;
    std::vector<float> sway_;
};

}  // namespace cc
