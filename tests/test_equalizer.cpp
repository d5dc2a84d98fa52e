// The backdrop equalizer: a highlight lights its column downwards with growing delays and fading
// strength and runs on into the section below; lit cells fade to the glow; repeats are ignored;
// random columns while no ball exists; and, in the game scene, the stack of sections leapfrogs
// up with the camera and follows the world down through snap-backs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TestScene.h"
#include "autoplay/AutoPlayer.h"
#include "platform/Resources.h"
#include "platform/render/Camera.h"
#include "run/Equalizer.h"
#include "run/EqualizerCell.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"

using namespace cc;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Scene : testing_support::TestScene {
    GameManager& gm = gameManager();

    // A section of `cols` x `rows` cells one unit apart, at height y, not registered unless told.
    Equalizer& section(float y, int cols = 2, int rows = 4) {
        GameObject& o = w.CreateObject("Section");
        o.setPosition({0, y, 0});
        Equalizer& eq = o.AddComponent<Equalizer>();
        eq.m_cellPrefab =
            TemplateRef(Resources::shared().LoadPrefab("Templates/Dressing/EqualizerCell"));
        eq.m_cellDimensions = {static_cast<float>(cols), static_cast<float>(rows)};
        eq.m_cellSpacing = {1, 1};
        eq.m_colors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}};
        eq.m_randomCellTimer = 1e9f;  // no random highlights unless a test asks
        return eq;
    }
};

TEST(Equalizer, AHighlightLightsItsColumnDownwardsAndRunsOnIntoTheSectionBelow) {
    Scene s;
    Equalizer& lower = s.section(-4);
    Equalizer& upper = s.section(0);
    s.gm.m_equalizers = {Ref<GameObject>(&upper.gameObject()),
                         Ref<GameObject>(&lower.gameObject())};
    s.step();
    ASSERT_EQ(upper.Cells().size(), 8u);
    const float f = upper.m_cellFadeOffValue;

    upper.HighlightCell({1, 3}, upper.m_cellDelay, 1, false);
    struct Expect {
        Equalizer* eq;
        int row;
        float illum, delay;
    } table[] = {{&upper, 3, 1, 0.05f},         {&upper, 2, 1 - f, 0.10f},
                 {&upper, 1, 1 - 2 * f, 0.15f}, {&upper, 0, 1 - 3 * f, 0.20f},
                 {&lower, 3, 1 - 4 * f, 0.25f}, {&lower, 2, 1 - 5 * f, 0.30f}};
    for (const Expect& e : table) {
        const EqualizerCell* c = e.eq->Cell(1, e.row);
        ASSERT_TRUE(c);
        EXPECT_NEAR(c->m_illumination, e.illum, 1e-5f) << "row " << e.row;
        EXPECT_NEAR(c->m_illuminationDelay, e.delay, 1e-5f) << "row " << e.row;
    }
    for (int r = 0; r < 4; ++r) EXPECT_EQ(upper.Cell(0, r)->m_illumination, 0) << "other column";

    // Each cell holds until its delay has passed, then fades; the light runs down the column.
    const EqualizerCell* top = upper.Cell(1, 3);
    const EqualizerCell* below = lower.Cell(1, 3);
    s.step(3);  // 0.05 s
    EXPECT_FLOAT_EQ(top->m_illumination, 1);
    EXPECT_NEAR(below->m_illumination, 1 - 4 * f, 1e-5f);
    s.step(2);
    EXPECT_LT(top->m_illumination, 1);
    EXPECT_NEAR(below->m_illumination, 1 - 4 * f, 1e-5f) << "still waiting out 0.25 s";
    s.step(12);
    EXPECT_LT(below->m_illumination, 1 - 4 * f);
}

TEST(Equalizer, ALitCellFadesTo015In37FramesAndStaysThere) {
    Scene s;
    Equalizer& eq = s.section(0, 1, 2);
    s.step();
    EqualizerCell& c = *eq.Cell(0, 0);
    c.SetIllumination(1, 0);
    s.step(36);
    EXPECT_GT(c.m_illumination, 0.15f);
    s.step();
    EXPECT_FLOAT_EQ(c.m_illumination, 0.15f);
    s.step(100);
    EXPECT_FLOAT_EQ(c.m_illumination, 0.15f);
    // Shown as black blended towards the column's colour by the brightness.
    EXPECT_NEAR(c.ShownColor().r, 0.15f, 1e-6f);
    EXPECT_EQ(c.ShownColor().g, 0);
    // A never-lit cell stays black; a cleared one is black again.
    EXPECT_EQ(eq.Cell(0, 1)->ShownColor().r, 0);
    eq.ClearCells();
    s.step();
    EXPECT_EQ(c.m_illumination, 0);
    EXPECT_EQ(c.ShownColor().r, 0);
}

TEST(Equalizer, TheCellUnderThePositionAndRepeatsOfTheSameCell) {
    Scene s;
    Equalizer& eq = s.section(0, 3, 4);  // columns at x -3.5, -2.5, -1.5; rows at y 0.4 .. 3.4
    s.step();
    struct Case {
        Vec3 at;
        EqualizerCellIndex cell;
    } table[] = {
        {{-3.4f, 2.5f}, {0, 2}},   {{-3.0f, 0.4f}, {0, 0}},  // a tie takes the first column
        {{-1.0f, 3.3f}, {2, 3}},   {{-2.5f, 0.0f}, {1, 0}},  // within half a row below
        {{-2.5f, -0.2f}, {1, -1}},  // more than half a row below the bottom row
        {{-2.5f, 4.0f}, {1, -1}}};  // more than half a row above the top row
    for (const Case& c : table) {
        EXPECT_EQ(eq.CellUnder(c.at), c.cell) << c.at.x << ", " << c.at.y;
    }

    eq.HighlightCell({1, 2}, 0, 1, false);
    EqualizerCell& lit = *eq.Cell(1, 2);
    lit.SetIllumination(0.5f, 0);
    eq.HighlightCell({1, 2}, 0, 1, false);  // the ball stays in its cell: ignored
    EXPECT_FLOAT_EQ(lit.m_illumination, 0.5f);
    eq.HighlightCell({1, 3}, 0, 1, false);  // it moves on: lights again
    EXPECT_FLOAT_EQ(lit.m_illumination, 1 - eq.m_cellFadeOffValue);
    eq.HighlightCell({1, -1}, 0, 1, true);  // below the section: nothing
    EXPECT_FLOAT_EQ(eq.Cell(1, 0)->m_illumination, 1 - 3 * eq.m_cellFadeOffValue);
}

TEST(Equalizer, WithoutABallRandomColumnsLightBelowTheHighlightHeight) {
    Scene s;
    Equalizer& eq = s.section(0, 4, 10);
    eq.m_randomCellTimer = 0;
    eq.m_randomCellDelay = {0.2f, 0.3f};
    eq.m_randomCellHighlightHeight = 3;
    std::vector<bool> columnLit(4, false);
    float lastTimer = 0;
    int highlights = 0;
    for (int frame = 0; frame < 120; ++frame) {
        s.step();
        if (eq.m_randomCellTimer > lastTimer) {  // a highlight was drawn this frame
            ++highlights;
            EXPECT_GE(eq.m_randomCellTimer, 0.2f - kFrame);
            EXPECT_LE(eq.m_randomCellTimer, 0.3f);
        }
        lastTimer = eq.m_randomCellTimer;
        for (int c = 0; c < 4; ++c) {
            if (eq.Cell(c, 0)->m_illumination > 0) columnLit[static_cast<size_t>(c)] = true;
            for (int r = 3; r < 10; ++r)
                ASSERT_EQ(eq.Cell(c, r)->m_illumination, 0) << c << "," << r;
        }
    }
    EXPECT_GE(highlights, 7);
    EXPECT_GE(std::count(columnLit.begin(), columnLit.end(), true), 2) << "random columns";
}

TEST(Equalizer, ColoursComeFromTheColumnOrFromTheLeadersDriftingColour) {
    Scene s;
    Equalizer& lead = s.section(0, 2, 2);
    Equalizer& other = s.section(10, 2, 2);
    s.gm.m_equalizers = {Ref<GameObject>(&lead.gameObject()), Ref<GameObject>(&other.gameObject())};
    s.step();
    EXPECT_EQ(other.CellBaseColor(1), (Color{0, 1, 0, 1})) << "the leader's palette, by column";
    lead.m_eachRowColor = false;
    lead.m_colors = {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}};
    lead.m_prevColorIdx = 0;
    lead.m_colorIdx = 1;
    lead.m_colorTimer = 0;
    lead.m_changeColorDelay = 10;
    lead.m_colorLerpSpeed = 6;  // 0.1 per frame
    s.step(6);
    EXPECT_NEAR(lead.m_color.b, 0.5f, 1e-4f) << "drifted half way after 5 frames of drift";
    EXPECT_EQ(other.m_color, (Color{0, 0, 1, 1})) << "only the leader drifts";
    EXPECT_EQ(other.CellBaseColor(0), lead.m_color);
    other.Cell(0, 0)->SetIllumination(1, 1);
    s.step();
    EXPECT_EQ(other.Cell(0, 0)->BaseColor(), lead.m_color);
}

// The game scene's wall over an endless climb through snap-backs.
TEST(EqualizerScene, TheStackLeapfrogsWithTheCameraAndFollowsTheWorldThroughSnapBacks) {
    World w(3);
    w.makeCurrent();
    Resources::shared().LoadScene(w, "Game");
    AutoPlayer player(w);
    GameManager* gm = GameManager::InstanceIn(w);
    ASSERT_TRUE(gm);

    int snapBacks = 0, leapfrogs = 0, litUnderBall = 0;
    float lastOffset = 0;
    std::vector<float> lastY;
    for (int frame = 0; frame < 6000 && snapBacks < 2; ++frame) {
        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
        w.Step();
        ASSERT_EQ(gm->m_equalizers.size(), 3u);
        std::vector<Equalizer*> sections;
        for (const Ref<GameObject>& o : gm->m_equalizers)
            sections.push_back(o->GetComponent<Equalizer>());
        std::sort(sections.begin(), sections.end(), [](Equalizer* a, Equalizer* b) {
            return a->gameObject().position().y < b->gameObject().position().y;
        });
        const float h = sections[0]->m_equalizerHeight;
        for (size_t i = 1; i < sections.size(); ++i)
            ASSERT_NEAR(
                sections[i]->gameObject().position().y - sections[i - 1]->gameObject().position().y,
                h, 1e-3f)
                << "a gap in the stack at frame " << frame;
        std::vector<float> ys;
        for (Equalizer* e : sections) ys.push_back(e->gameObject().position().y);
        if (gm->m_levelOffset.y < lastOffset) {
            ++snapBacks;
            EXPECT_NEAR(ys[0], lastY[0] - 100, h + 1e-3f) << "the wall comes down with the world";
        } else if (!lastY.empty() && ys[0] > lastY[0] + 1) {
            ++leapfrogs;
        }
        lastOffset = gm->m_levelOffset.y;
        lastY = ys;
        // The stack covers the view.
        const Camera* cam = Camera::main(w);
        const float camY = cam->gameObject().position().y, half = cam->orthographicSize;
        ASSERT_LE(ys.front(), camY - half + 1e-3f) << "frame " << frame;
        ASSERT_GE(ys.back() + h, camY + half - 1e-3f) << "frame " << frame;
        // The ball's cell is lit (it lights one frame later than the ball arrives).
        if (const CharacterBall* ball = CharacterBall::InstanceIn(w))
            for (Equalizer* e : sections) {
                const EqualizerCellIndex c = e->CellUnder(ball->gameObject().position());
                if (c.row >= 0 && e->Cell(c.column, c.row)->m_illumination > 0.5f) ++litUnderBall;
            }
    }
    EXPECT_EQ(snapBacks, 2);
    EXPECT_GE(leapfrogs, 4);
    EXPECT_GT(litUnderBall, 1000);

    // A new run starts at the bottom again: the stack goes back to its start.
    gm->m_levelOffset = {0, 0, 0};
    FollowBall::InstanceIn(w)->Reset();
    w.Step();
    float lowest = 1e9f;
    for (const Ref<GameObject>& o : gm->m_equalizers) lowest = std::min(lowest, o->position().y);
    EXPECT_NEAR(lowest, -10, 1e-3f);
}

}  // namespace
