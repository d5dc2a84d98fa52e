/*
 * Fills the cache depot with strips over several frames and stacks them upwards as the screen's
 * top edge rises. Enabling resets the stack and starts a preparation pass, which first switches
 * off the strips left from before. Each Update adds at most one strip, placed from the one that
 * m_lastObject remembers. A strip that is switched off is free again, so the same copies serve
 * further up.
 */
#include "run/BackgroundSystem.h"

#include <algorithm>
#include <limits>

#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "run/CacheDepot.h"
#include "run/ChallengeSystem.h"
#include "run/GameManager.h"

namespace cc {

CC_COMPONENT(BackgroundSystem)

void BackgroundSystem::Fields(FieldList<BackgroundSystem>& f) {
    f.add("BackgroundPrefabs", &BackgroundSystem::BackgroundPrefabs)
        .add("BackgroundCacheString", &BackgroundSystem::BackgroundCacheString)
        .add("cachedPos", &BackgroundSystem::cachedPos)
        .add("StartPos", &BackgroundSystem::StartPos)
        .add("loadingPercentage", &BackgroundSystem::loadingPercentage)
        .add("SpawnLimitCount", &BackgroundSystem::SpawnLimitCount)
        .add("SpawnInAdvance", &BackgroundSystem::SpawnInAdvance)
        .add("m_lastObject", &BackgroundSystem::m_lastObject);
}

// Whole division: 5 templates get 12 / 5 = 2 copies each, 10 in all, while more than 12 templates
// get 0 each unless SpawnLimitCount is set.
int BackgroundSystem::CopiesPerTemplate() const {
    if (SpawnLimitCount != -1) return SpawnLimitCount;
    const int n = static_cast<int>(BackgroundPrefabs.size());
    return n > 0 ? kDefaultStripCount / n : 0;
}

void BackgroundSystem::OnEnable() {
    cachedPos = StartPos;
    // Without a last strip, AddStrip puts the next one at cachedPos itself, which is StartPos
    // again.
    m_lastObject = nullptr;
    StartCoroutine(Prepare());
}

void BackgroundSystem::Start() {
    loadingPercentage = 0;
    StartCoroutine(Prepare());
}

Routine BackgroundSystem::Prepare() {
    while (!CacheDepot::InstanceIn(world())) co_await Wait::Frame();

    const int copies = CopiesPerTemplate();
    const int total = static_cast<int>(BackgroundPrefabs.size()) * copies;
    const float step = total > 0 ? 1.f / static_cast<float>(total) : 0.f;
    loadingPercentage = 0;

    if (CacheDepot* depot = CacheDepot::InstanceIn(world());
        depot->GetCachedItemList(BackgroundCacheString)) {
        depot->DisableAll(BackgroundCacheString);
        // A pass that is still making copies finishes the job; one that was cut short by a
        // disable is taken up here, from the first template it had not finished.
        if (making_ || templatesMade_ >= static_cast<int>(BackgroundPrefabs.size())) {
            loadingPercentage = 1;
            co_return;
        }
        // With 4 templates of 3 copies and 2 templates done, 6 of 12 copies exist and progress
        // resumes at 0.5.
        loadingPercentage = static_cast<float>(templatesMade_ * copies) * step;
    }
    // Cleared when this pass ends, however it ends (a disable destroys the routine).
    struct MakingFlag {
        bool& flag;
        explicit MakingFlag(bool& f) : flag(f) { flag = true; }
        ~MakingFlag() { flag = false; }
    } making(making_);
    // Copies the list so that a change to the field meanwhile cannot upset the loop.
    const std::vector<TemplateRef> templates = BackgroundPrefabs;
    for (size_t t = static_cast<size_t>(templatesMade_); t < templates.size(); ++t) {
        CacheDepot* depot = CacheDepot::InstanceIn(world());
        if (!depot) break;
        if (const TemplateRef& strip = templates[t]) {
            // AddStrip looks for Background on the strip's root, so a template without one is
            // refused before it is copied.
            const auto types = strip->rootComponentTypes();
            if (std::find(types.begin(), types.end(), "Background") == types.end())
                throw DataError(gameObject().path() + ": BackgroundSystem: template \"" +
                                strip->path() + "\" has no Background on its root");
            for (int c = 0; c < copies; ++c) {
                depot->CacheInstance(BackgroundCacheString, *strip, true, -1);
                loadingPercentage += step;
            }
        }
        // Counted before the wait, because a disable during the wait destroys the routine. As the
        // loop waits only between templates, the next pass can start at a whole template. An empty
        // entry counts too.
        templatesMade_ = static_cast<int>(t) + 1;
        co_await Wait::Frame();
    }
    loadingPercentage = 1;
}

void BackgroundSystem::Update() {
    // MenuManager: nothing this frame while the active menu has m_stopBackgrounds set.
    // Without a chunk spawner no strips are added.
    if (const auto* spawner = ChallengeSystem::InstanceIn(world()))
        UpdateStack(spawner->ChallengeCacheDistance);
}

void BackgroundSystem::UpdateStack(float spawnMargin) {
    const Camera* cam = Camera::main(world());
    if (!cam) return;
    const Background* last = m_lastObject.get();
    const float base = last ? last->gameObject().position().y : cachedPos.y;
    const float top =
        cam->gameObject().position().y + 0.5f * GameManager::OrthographicScreenHeight();
    // The last strip's own position counts, not its upper edge: with it at y 30, a margin of 10
    // and SpawnInAdvance 5, a strip is added once the screen's top edge is above 35.
    if (SpawnInAdvance + top > base + spawnMargin) AddStrip();
}

bool BackgroundSystem::AddStrip() {
    if (BackgroundPrefabs.empty()) return false;
    CacheDepot* depot = CacheDepot::InstanceIn(world());
    if (!depot) return false;
    GameObject* strip = depot->GetRandomInstance(BackgroundCacheString);
    if (!strip) return false;
    Background* bg = strip->GetComponent<Background>();
    if (!bg) return false;  // not a strip: made by another user of the same key

    // Read back from the last strip, because SnapBack may have changed its depth since. A last
    // strip at y 40, z 10 with m_height 20 puts the next at y 60, z 11.
    if (const Background* last = m_lastObject.get()) {
        const Vec3 p = last->gameObject().localPosition();
        cachedPos.z = p.z + 1;
        cachedPos.y = p.y + last->m_height;
    }
    strip->setLocalPosition(cachedPos);
    cachedPos.y += bg->m_height;
    // Being switched on is what keeps GetRandomInstance from handing this strip out again.
    strip->SetActive(true);
    m_lastObject = bg;
    return true;
}

void BackgroundSystem::SnapBack() {
    const CacheDepot* depot = CacheDepot::InstanceIn(world());
    const CacheDepot::CachedItems* list =
        depot ? depot->GetCachedItemList(BackgroundCacheString) : nullptr;
    if (!list) return;
    std::vector<GameObject*> on;
    for (GameObject* o : list->Instances())
        if (o->activeSelf()) on.push_back(o);

    float nearest = on.empty() ? 1000.f : std::numeric_limits<float>::max();
    for (const GameObject* o : on) nearest = std::min(nearest, o->position().z);
    // Strips at z 13, 14 and 15 with StartPos.z 10 shift by 3 to 10, 11 and 12, keeping their
    // order. The floor of 0 stops a stack that is already nearer from being pushed away.
    const float shift = std::max(nearest - StartPos.z, 0.f);
    for (GameObject* o : on) {
        Vec3 p = o->position();
        p.z -= shift;
        o->setPosition(p);
    }
}

}  // namespace cc
