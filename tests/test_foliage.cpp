// Foliage sway: the set-up takes two frames, every vertex stays within the two sway distances
// of its rest position, grouped vertices share their leader's phase and speed and so move in step
// along their own normals, a zero normal keeps a vertex at the lean alone, zero distances keep
// the rest shape, and an object without a mesh never animates. The game's foliage templates sway.
#include <gtest/gtest.h>

#include <cmath>

#include "TestScene.h"
#include "effects/FoliageAnimation.h"
#include "platform/Resources.h"
#include "platform/render/MeshRenderer.h"

using namespace cc;

namespace {

struct Scene : testing_support::TestScene {
    // A strip of 14 vertices in two rows, normals pointing up (top row) or nowhere (bottom row).
    FoliageAnimation& plant(float sway = 0.1f, float lean = 0.05f) {
        GameObject& o = w.CreateObject("Plant");
        MeshFilter& mesh = o.AddComponent<MeshFilter>();
        FoliageAnimation& f = o.AddComponent<FoliageAnimation>();
        for (int i = 0; i < 7; ++i) {
            mesh.vertices.push_back({static_cast<float>(i), 0, 0});
            mesh.vertices.push_back({static_cast<float>(i), 1, 0});
            f.m_vertexNormals.push_back({0, 0, 0});
            f.m_vertexNormals.push_back({0, 1, 0});
        }
        f.m_swayDistance = sway;
        f.m_globalSwayDistance = lean;
        return f;
    }
};

TEST(FoliageAnimation, SetUpTakesTwoFramesThenEveryVertexSwaysWithinItsReach) {
    Scene s;
    FoliageAnimation& f = s.plant();
    MeshFilter& mesh = *f.gameObject().GetComponent<MeshFilter>();
    const std::vector<Vec3> rest = mesh.vertices;
    s.step();
    EXPECT_FALSE(f.m_canAnimation);
    s.step();
    EXPECT_TRUE(f.m_canAnimation);
    float moved = 0;
    for (int frame = 0; frame < 240; ++frame) {
        s.step();
        const float t = static_cast<float>(s.w.time().time);
        const float lean = std::sin(f.time_offset + t * f.globalSwayTime) * 0.05f;
        for (size_t i = 0; i < rest.size(); ++i) {
            const Vec3 d = mesh.vertices[i] - rest[i];
            ASSERT_LE(d.length(), 0.15f + 1e-4f);
            if (i % 2 == 0) {  // no normal: only the lean, along -x
                ASSERT_NEAR(d.x, -lean, 1e-3f);
                ASSERT_NEAR(d.y, 0, 1e-6f);
            } else {  // along its normal, up
                ASSERT_NEAR(d.x, -lean, 1e-3f);
                ASSERT_LE(std::fabs(d.y), 0.1f + 1e-5f);
                moved = std::max(moved, std::fabs(d.y));
            }
        }
    }
    EXPECT_GT(moved, 0.05f);
    for (float speed : f.verts_speed) {
        EXPECT_GE(speed, 0.8f * f.vertSwayTime - 1e-6f);
        EXPECT_LE(speed, 1.2f * f.vertSwayTime + 1e-6f);
    }
}

TEST(FoliageAnimation, GroupedVerticesMoveInStepWithTheirLeader) {
    Scene s;
    FoliageAnimation& f = s.plant();
    f.m_groupedVerts = {"5,9,13", "7", "3, 11", "x,1", "1,99,x"};  // bad parts are skipped
    MeshFilter& mesh = *f.gameObject().GetComponent<MeshFilter>();
    const std::vector<Vec3> rest = mesh.vertices;
    s.step(2);
    for (int k : {9, 13}) {
        EXPECT_EQ(f.verts_time[static_cast<size_t>(k)], f.verts_time[5]);
        EXPECT_EQ(f.verts_speed[static_cast<size_t>(k)], f.verts_speed[5]);
    }
    EXPECT_EQ(f.verts_time[11], f.verts_time[3]);
    bool apart = false;
    for (int frame = 0; frame < 120; ++frame) {
        s.step();
        const float y5 = mesh.vertices[5].y - rest[5].y;
        EXPECT_FLOAT_EQ(mesh.vertices[9].y - rest[9].y, y5);
        EXPECT_FLOAT_EQ(mesh.vertices[13].y - rest[13].y, y5);
        apart = apart || std::fabs((mesh.vertices[7].y - rest[7].y) - y5) > 1e-3f;
    }
    EXPECT_TRUE(apart) << "an ungrouped vertex keeps its own phase";
}

TEST(FoliageAnimation, ZeroDistancesKeepTheRestShapeAndNoMeshNeverAnimates) {
    Scene s;
    FoliageAnimation& still = s.plant(0, 0);
    MeshFilter& mesh = *still.gameObject().GetComponent<MeshFilter>();
    const std::vector<Vec3> rest = mesh.vertices;
    s.step(60);
    EXPECT_EQ(mesh.vertices, rest);

    FoliageAnimation& bare = s.w.CreateObject("Bare").AddComponent<FoliageAnimation>();
    s.step(10);
    EXPECT_FALSE(bare.m_canAnimation);
    EXPECT_TRUE(bare.verts.empty());
}

TEST(FoliageAnimation, TheGamesFoliageTemplatesSwayOnTheirOwnCopies) {
    Scene s;
    for (const char* path : {"Templates/Dressing/GrassTuft", "Templates/Dressing/HangingVine"}) {
        GameObject& a = Instantiate(s.w, *Resources::shared().LoadPrefab(path));
        GameObject& b = Instantiate(s.w, *Resources::shared().LoadPrefab(path));
        MeshFilter* ma = a.GetComponentInChildren<MeshFilter>();
        MeshFilter* mb = b.GetComponentInChildren<MeshFilter>();
        ASSERT_TRUE(ma && mb) << path;
        ASSERT_TRUE(a.GetComponentInChildren<FoliageAnimation>()) << path;
        const std::vector<Vec3> rest = ma->vertices;
        s.step(30);
        EXPECT_NE(ma->vertices, rest) << path;
        EXPECT_NE(ma->vertices, mb->vertices) << path << ": each copy has its own phases";
    }
}

}  // namespace
