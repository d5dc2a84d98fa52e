// The game scene's backdrops over a long endless climb: both layers always cover the screen,
// they scroll behind the play at their own fractions of the camera's pace, and the world's
// snap-backs leave no gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "autoplay/AutoPlayer.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "run/BackgroundScroll.h"
#include "run/BackgroundSystem.h"
#include "run/CacheDepot.h"
#include "run/FollowBall.h"
#include "run/GameManager.h"

using namespace cc;

namespace {

struct Layer {
    std::string key;
    float factor;
};

// The strips of one layer that are switched on, as (bottom, top) world heights.
std::vector<std::pair<float, float>> shownStrips(const World& w, const std::string& key) {
    std::vector<std::pair<float, float>> out;
    const CacheDepot::CachedItems* list = CacheDepot::InstanceIn(w)->GetCachedItemList(key);
    if (!list) return out;
    for (GameObject* o : list->Instances())
        if (o->activeSelf()) {
            const float y = o->position().y;
            out.emplace_back(y, y + o->GetComponent<Background>()->m_height);
        }
    std::sort(out.begin(), out.end());
    return out;
}

// Whether the strips cover [low, high] without a gap (a sliver of overlap is fine).
bool covers(const std::vector<std::pair<float, float>>& strips, float low, float high) {
    float reached = low;
    for (const auto& [bottom, top] : strips) {
        if (bottom > reached + 1e-3f) break;
        reached = std::max(reached, top);
    }
    return reached >= high - 1e-3f;
}

TEST(BackdropScene, BothLayersCoverTheScreenAndScrollAtTheirPaceThroughSnapBacks) {
    World w(3);
    w.makeCurrent();
    Resources::shared().LoadScene(w, "Game");
    AutoPlayer player(w);
    const std::vector<Layer> layers = {{"Backdrop Far", 0.6f}, {"Backdrop Near", 0.2f}};

    int snapBacks = 0, checked = 0;
    float lastOffset = 0;
    int lastRun = -1, restackUntil = 0;
    for (int frame = 0; frame < 9000; ++frame) {
        // A strip that is on in both frames, and the rig, before the frame.
        const FollowBall* rig = FollowBall::InstanceIn(w);
        const GameManager* gm = GameManager::InstanceIn(w);
        ASSERT_TRUE(rig && gm);
        const float rigBefore = rig->gameObject().position().y - gm->m_levelOffset.y;
        std::vector<std::pair<GameObject*, float>> before;
        for (const Layer& l : layers)
            if (auto* list = CacheDepot::InstanceIn(w)->GetCachedItemList(l.key))
                for (GameObject* o : list->Instances())
                    if (o->activeSelf())
                        before.emplace_back(o, o->position().y - gm->m_levelOffset.y);

        for (const InputEvent& e : player.NextEvents()) w.input().apply(e);
        w.Step();

        if (gm->m_levelOffset.y < lastOffset) ++snapBacks;
        lastOffset = gm->m_levelOffset.y;
        if (frame < 120) continue;  // the strips are made over the first frames
        // A new run (after a fall) restacks the strips from the bottom over its first frames.
        if (gm->GameCount() != lastRun) {
            lastRun = gm->GameCount();
            restackUntil = frame + 10;
        }
        if (frame < restackUntil) continue;

        const Camera* cam = Camera::main(w);
        const float camY = cam->gameObject().position().y;
        const float half = cam->orthographicSize;
        for (const Layer& l : layers)
            ASSERT_TRUE(covers(shownStrips(w, l.key), camY - half, camY + half))
                << l.key << " leaves a gap on screen at frame " << frame;

        // Strips climb at their layer's fraction of the rig's climb, in level coordinates.
        const float rigClimb = rig->gameObject().position().y - gm->m_levelOffset.y - rigBefore;
        for (const auto& [o, y] : before) {
            if (!o->activeSelf()) continue;
            const float factor = o->GetComponent<BackgroundScroll>()->ScrollFactor;
            const float moved = o->position().y - gm->m_levelOffset.y - y;
            ASSERT_NEAR(moved, rigClimb * factor, 1e-3f) << o->name() << " at frame " << frame;
            ++checked;
        }
    }
    EXPECT_GE(snapBacks, 2) << "the climb should pass at least two snap-backs";
    EXPECT_GT(checked, 1000);
    for (const Layer& l : layers)
        EXPECT_GE(CacheDepot::InstanceIn(w)->GetCachedItemList(l.key)->Instances().size(), 4u);
}

}  // namespace
