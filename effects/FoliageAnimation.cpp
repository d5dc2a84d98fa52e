/*
 * Sways a mesh by adding two sine offsets to a stored rest pose and writing the result to the
 * MeshFilter each frame. Start launches SetUp, which waits a frame, copies the rest vertices,
 * settles the normals and draws random phases and speeds. ApplyGroups then copies these within
 * each group, and FindSwaySources records which vertices share them; it must run second, or it
 * would miss the grouped vertices. SetUp raises m_canAnimation after all of this, and Update waits
 * for that flag.
 */
#include "effects/FoliageAnimation.h"

#include <charconv>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"

namespace cc {

CC_COMPONENT(FoliageAnimation)

void FoliageAnimation::Fields(FieldList<FoliageAnimation>& f) {
    using F = FoliageAnimation;
    f.add("verts_ref", &F::verts_ref)
        .add("verts", &F::verts)
        .add("vertNormals", &F::vertNormals)
        .add("verts_time", &F::verts_time)
        .add("verts_speed", &F::verts_speed)
        .add("time_offset", &F::time_offset)
        .add("m_globalSwayDirection", &F::m_globalSwayDirection)
        .add("m_globalSwayDistance", &F::m_globalSwayDistance)
        .add("m_swayDistance", &F::m_swayDistance)
        .add("globalSwayTime", &F::globalSwayTime)
        .add("vertSwayTime", &F::vertSwayTime)
        .add("m_canAnimation", &F::m_canAnimation)
        .add("m_groupedVerts", &F::m_groupedVerts)
        .add("m_vertexNormals", &F::m_vertexNormals);
}

void FoliageAnimation::Reserve() {
    // Set-up copies the mesh into these: room for it now.
    const MeshFilter* mesh = gameObject().GetComponent<MeshFilter>();
    if (!mesh) return;
    const size_t n = mesh->vertices.size();
    // Reserving changes capacity only; the lists keep their sizes until SetUp and Update fill
    // them.
    for (auto* v : {&verts_ref, &verts, &vertNormals}) v->reserve(n);
    verts_time.reserve(n);
    verts_speed.reserve(n);
    swayFrom_.reserve(n);
    sway_.reserve(n);
}

void FoliageAnimation::Start() {
    StartCoroutine(SetUp());
}

Routine FoliageAnimation::SetUp() {
    co_await Wait::Frame();
    const MeshFilter* mesh = gameObject().GetComponent<MeshFilter>();
    if (!mesh) co_return;
    verts_ref = mesh->vertices;
    verts = mesh->vertices;
    const size_t n = verts.size();
    // An authored list of the wrong length is ignored as a whole, so vertNormals gets exactly one
    // entry per vertex, as the indexing in Update requires.
    if (m_vertexNormals.size() == n) {
        vertNormals = m_vertexNormals;
    } else {
        Vec3 centre{};
        for (const Vec3& v : verts_ref) centre += v;
        if (n) centre = centre / static_cast<float>(n);
        vertNormals.clear();
        for (const Vec3& v : verts_ref) {
            // Dropping z keeps the direction in the mesh's plane: with the centre at the origin, a
            // vertex at (3, 4) gets (0.6, 0.8, 0). A direction that comes out as zero is replaced
            // by straight up, so that vertex still sways.
            const Vec3 d = Vec3{v.x - centre.x, v.y - centre.y, 0}.normalized();
            vertNormals.push_back(d == Vec3{} ? Vec3{0, 1, 0} : d);
        }
    }
    Random& rnd = world().effectsRandom();
    time_offset = static_cast<float>(rnd.range(0, 10000));
    verts_time.assign(n, 0);
    verts_speed.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        verts_time[i] = static_cast<float>(rnd.range(0, 10000));
        // With vertSwayTime 1 the speeds lie between 0.8 and 1.2 radians per second, so ungrouped
        // vertices keep drifting against each other.
        verts_speed[i] = vertSwayTime * rnd.range(0.8f, 1.2f);
    }
    ApplyGroups();
    FindSwaySources();
    m_canAnimation = true;
    co_await Wait::Frame();
}

// The first part of each string is the leader, and later valid parts take over its phase and
// speed. "4,x,12" makes 12 follow 4 and skips the x, while "x,4" has no leader and changes
// nothing.
void FoliageAnimation::ApplyGroups() {
    // Indices outside the mesh and parts that are not whole numbers are skipped.
    const auto n = static_cast<long>(verts_time.size());
    for (const std::string& group : m_groupedVerts) {
        long leader = -1;
        size_t from = 0;
        // The last part has no comma after it, so comma is set to the string's size and from ends
        // one past it, which stops the loop. An empty string still gets one pass, whose empty part
        // fails to parse.
        while (from <= group.size()) {
            size_t comma = group.find(',', from);
            if (comma == std::string::npos) comma = group.size();
            std::string_view part(group.data() + from, comma - from);
            while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
            while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
            long k = -1;
            const auto [end, err] = std::from_chars(part.data(), part.data() + part.size(), k);
            // The number must use up the whole part, so "9a" is rejected rather than read as 9.
            // The range test keeps k valid as an index for the copies below.
            const bool ok =
                err == std::errc{} && end == part.data() + part.size() && k >= 0 && k < n;
            if (leader < 0) {
                if (!ok) break;  // no usable leader: the group changes nothing
                leader = k;
            } else if (ok) {
                verts_time[static_cast<size_t>(k)] = verts_time[static_cast<size_t>(leader)];
                verts_speed[static_cast<size_t>(k)] = verts_speed[static_cast<size_t>(leader)];
            }
            from = comma + 1;
        }
    }
}

// Phase and speed are the only per-vertex inputs of the sine, so vertices that match in both move
// by the same amount along their normals.
bool FoliageAnimation::SameSway(size_t j, size_t i) const {
    return floatBits(verts_time[j]) == floatBits(verts_time[i]) &&
           floatBits(verts_speed[j]) == floatBits(verts_speed[i]);
}

// Compares each vertex with the earlier ones, a quadratic search done once at set-up. It stops at
// i at the latest, so a source never lies after its vertex, and Update, walking upwards, has
// already computed the source's sway.
void FoliageAnimation::FindSwaySources() {
    const size_t n = verts_time.size();
    swayFrom_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        size_t j = 0;
        while (j < i && !SameSway(j, i)) ++j;
        swayFrom_[i] = static_cast<std::uint32_t>(j);
    }
}

void FoliageAnimation::Update() {
    if (!m_canAnimation || verts_ref.empty()) return;
    MeshFilter* mesh = gameObject().GetComponent<MeshFilter>();
    // The stored lists match the rest pose in length; a mesh whose vertex count has since changed
    // is left untouched.
    if (!mesh || mesh->vertices.size() != verts_ref.size()) return;
    // Time stays in double because phases reach 9999: near that size a float moves in steps of
    // about 0.001, which would make the sine's input coarse.
    const double t = world().time().time;
    const auto lean = static_cast<float>(std::sin(time_offset + t * globalSwayTime));
    const Vec3 shift = m_globalSwayDirection * (m_globalSwayDistance * lean);
    const size_t n = verts_ref.size();
    sway_.resize(n);
    const bool grouped = swayFrom_.size() == n && verts_time.size() == n && verts_speed.size() == n;
    for (size_t i = 0; i < n; ++i) {
        // The same phase and speed give the same sine: a grouped vertex takes its leader's.
        const size_t j = grouped ? swayFrom_[i] : i;
        // Phases and speeds are public and can change after set-up, so the recorded source is
        // checked again; on a mismatch the vertex computes its own sine.
        const bool same = j < i && SameSway(j, i);
        const float s =
            same ? sway_[j] : static_cast<float>(std::sin(verts_time[i] + t * verts_speed[i]));
        sway_[i] = s;
        // Each position starts from the rest pose, not from the previous frame's result, so the
        // offsets cannot accumulate.
        verts[i] = verts_ref[i] + shift + vertNormals[i] * (m_swayDistance * s);
    }
    mesh->vertices = verts;
}

}  // namespace cc
