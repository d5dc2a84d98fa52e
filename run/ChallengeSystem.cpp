#include "run/ChallengeSystem.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "gameplay/CharacterBall.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "progression/StatisticManager.h"
#include "run/CacheDepot.h"
#include "run/Challenge.h"
#include "run/GameManager.h"
#include "run/RunStats.h"

namespace cc {

CC_COMPONENT(ChallengeSystem)

namespace {

// Whether catalogue entry i already has its instance in the depot.
bool HasInstance(const World& world, int i) {
    const CacheDepot* depot = CacheDepot::InstanceIn(world);
    const auto* list =
        depot ? depot->GetCachedItemList(ChallengeSystem::kChallengeCacheKey) : nullptr;
    return list && i >= 0 && static_cast<size_t>(i) < list->m_items.size() &&
           list->m_items[static_cast<size_t>(i)].get();
}

}  // namespace

void ChallengeSystem::Fields(FieldList<ChallengeSystem>& f) {
    using C = ChallengeSystem;
    f.add("ChallengeCacheDistance", &C::ChallengeCacheDistance)
        .add("PadBetweenChallengesObj", &C::PadBetweenChallengesObj)
        .add("ChallengePrefabNames", &C::ChallengePrefabNames)
        .add("m_challengeChances", &C::m_challengeChances)
        .add("cachedPos", &C::cachedPos)
        .add("m_lastChallengeID", &C::m_lastChallengeID)
        .add("m_dtRange", &C::m_dtRange)
        .add("m_dtIncrement", &C::m_dtIncrement)
        .add("m_dtBase", &C::m_dtBase)
        .add("m_dtAdjust", &C::m_dtAdjust)
        .add("m_cachedAllChallenges", &C::m_cachedAllChallenges)
        .add("loadingPercentage", &C::loadingPercentage);
}

// ------------------------------------------------------------------ lifecycle

void ChallengeSystem::Start() {
    MonoSingleton::Start();
    if (!KeepAliveOrDestroyDuplicate()) return;
    // Created once: the weights carry over from run to run for as long as the program runs.
    MatchWeightsToCatalogue();
    firstActiveDone_ = true;
    if (!m_cachedAllChallenges && loadingPercentage == 0) caching_ = StartCoroutine(CacheRoutine());
}

void ChallengeSystem::MatchWeightsToCatalogue() {
    while (m_challengeChances.size() < ChallengePrefabNames.size())
        m_challengeChances.emplace_back();
}

Routine ChallengeSystem::CacheRoutine() {
    loadingPercentage = 0;
    m_cachedAllChallenges = false;
    while (!CacheDepot::InstanceIn(world())) co_await Wait::Frame();
    CacheDepot& depot = *CacheDepot::InstanceIn(world());

    const int n = static_cast<int>(ChallengePrefabNames.size());
    if (!depot.GetCachedItemList(kChallengeCacheKey)) depot.CreateItemList(kChallengeCacheKey, n);
    if (!depot.GetCachedItemList(kPadCacheKey) && PadBetweenChallengesObj) {
        const float step = 1.f / static_cast<float>(n + kPadCount);
        for (int i = 0; i < kPadCount; ++i) {
            depot.CacheInstance(kPadCacheKey, *PadBetweenChallengesObj, false);
            loadingPercentage += step;
        }
    }
    // Every entry's template is read now, in this same loading frame: reading the file is a
    // good part of an entry's first showing in play. A file that cannot be read is reported
    // when it is first drawn, as before.
    for (const ChallengeInfo& info : ChallengePrefabNames) {
        try {
            Resources::shared().LoadPrefab(kChallengeFolder + info.m_filename);
        } catch (const DataError&) {
        }
    }
    depot.DisableAll(kChallengeCacheKey);
    depot.DisableAll(kPadCacheKey);
    loadingPercentage = 1;
    m_cachedAllChallenges = true;
    co_await Wait::Frame();
}

void ChallengeSystem::OnEnable() {
    // A duplicate about to destroy itself leaves the registered spawner's world alone.
    if (!IsInstance()) return;
    cachedPos = {0, 0, 0};
    m_lastChallengeID = -1;
    m_dtBase = m_dtRange.x;
    m_dtAdjust = m_dtIncrement;

    const GameManager* gm = GameManager::InstanceIn(world());
    Challenge* start = gm ? gm->m_startChallenge.get() : nullptr;
    // Generation begins on top of the start chunk.
    if (start) cachedPos.y += start->m_height;
    // Levels mode generates nothing: Update asks the level manager every frame, so a level
    // run never stacks a chunk, while AddPad stays at the level's service.
    if (start) start->gameObject().SetActive(true);
    // MissionManager: ClearRunProgress.
    if (auto* depot = CacheDepot::InstanceIn(world())) {
        depot->DisableAll(kChallengeCacheKey);
        depot->DisableAll(kPadCacheKey);
    }
    // The run reset switches this object off and on; a caching routine that was still waiting
    // for the depot then starts again.
    if (firstActiveDone_ && !m_cachedAllChallenges && loadingPercentage == 0 && !caching_.running())
        caching_ = StartCoroutine(CacheRoutine());
}

// ------------------------------------------------------------------ spawning

void ChallengeSystem::Update() {
    if (!IsInstance()) return;
    if (!CharacterBall::InstanceIn(world())) return;
    // Nothing is generated in a level run: the level stands on the start chunk.
    if (!GameManager::IsEndlessModeIn(world())) return;
    const GameManager* gm = GameManager::InstanceIn(world());
    const float spawnY = cachedPos.y + (gm ? gm->m_levelOffset.y : 0.f);
    const Camera* cam = Camera::main(world());
    const float camY = cam ? cam->gameObject().position().y : 0.f;
    const float top = camY + 0.5f * GameManager::OrthographicScreenHeight();
    if (top >= spawnY + ChallengeCacheDistance && m_cachedAllChallenges) AddBackground();
}

Vec3 ChallengeSystem::AddPad(Vec3 point) {
    if (!PadBetweenChallengesObj) return point;
    CacheDepot* depot = CacheDepot::InstanceIn(world());
    const CacheDepot::CachedItems* pads = depot ? depot->GetCachedItemList(kPadCacheKey) : nullptr;
    if (!pads) return point;

    GameObject* pad = pads->FirstFreeInstance();
    if (!pad && !pads->m_items.empty())
        pad = pads->m_items.front().get();  // every pad in use: the first one moves up
    Challenge* chunk = pad ? pad->GetComponent<Challenge>() : nullptr;
    if (!chunk) return point;

    pad->SetActive(false);
    pad->setLocalPosition(point);
    pad->SetActive(true);
    chunk->OnSpawn();
    point.y += chunk->m_height;
    return point;
}

void ChallengeSystem::AddBackground() {
    cachedPos = AddPad(cachedPos);
    if (ChallengePrefabNames.empty()) return;
    const int i = NextChallengeIndex();

    // An entry's first draw makes its single instance: that instance, and whatever it places
    // when it is first shown, belong to the chunk cache, not to the run.
    std::optional<World::CreationTag> firstShowing;
    if (!HasInstance(world(), i)) firstShowing.emplace(world(), RunStats::kTagChunk);
    GameObject* obj = ChunkInstance(i);
    Challenge* chunk = obj ? obj->GetComponent<Challenge>() : nullptr;
    if (!chunk) return;

    // Instances are reused, so this toggles the chunk between its two mirror images.
    if (world().random().range(0, 100) <= 50) {
        Vec3 s = obj->localScale();
        s.x = -s.x;
        obj->setLocalScale(s);
    }
    obj->SetActive(false);
    chunk->m_dtAdjust = m_dtBase + m_dtAdjust;
    m_dtAdjust = -m_dtAdjust;
    obj->setLocalPosition(cachedPos + Vec3{0, chunk->m_spawnHeightOffset, 0});
    cachedPos.y += chunk->m_height;
    obj->SetActive(true);
    chunk->OnSpawn();
    m_dtBase = std::min(m_dtBase + m_dtIncrement, m_dtRange.y);
    world().counters().add(RunStats::kChunksPlaced);
}

GameObject* ChallengeSystem::ChunkInstance(int i) {
    CacheDepot* depot = CacheDepot::InstanceIn(world());
    CacheDepot::CachedItems* list = depot ? depot->GetCachedItemList(kChallengeCacheKey) : nullptr;
    if (!list || i < 0) return nullptr;
    // A catalogue that grew after the list was made gets its missing slots.
    const size_t want = ChallengePrefabNames.size();
    if (list->m_items.size() < want)
        depot->CreateItemList(kChallengeCacheKey, static_cast<int>(want - list->m_items.size()));
    const auto slot = static_cast<size_t>(i);
    if (GameObject* made = list->m_items[slot].get()) return made;

    const std::string path = kChallengeFolder + ChallengePrefabNames[slot].m_filename;
    try {
        GameObject& made = depot->CacheInstance(kChallengeCacheKey, path, true, i);
        world().counters().add(RunStats::kChunksInstantiated);
        return &made;
    } catch (const DataError& e) {
        // The slot stays empty; this spawn places only its pad.
        if (loadFailureLogged_.size() < want) loadFailureLogged_.resize(want, false);
        if (!loadFailureLogged_[slot]) {
            loadFailureLogged_[slot] = true;
            std::cerr << gameObject().path() << ": ChallengeSystem: chunk " << i << " (\"" << path
                      << "\") cannot be loaded: " << e.what() << '\n';
        }
        return nullptr;
    }
}

// ------------------------------------------------------------------ the draw

float ChallengeSystem::UnlockScore() const {
    const GameManager* gm = GameManager::InstanceIn(world());
    const float score = gm ? gm->CurrentScore() : 0.f;
    // The stored best score, through the statistics when they exist (the same key either way).
    float best = 0;
    if (auto* stats = StatisticManager::InstanceIn(world()))
        best = stats->GetFloat(StatisticManager::BEST_DISTANCE, 0.f);
    else
        best = world().prefs().GetFloat(GameManager::kBestDistanceKey, 0.f);
    return std::max(score, best);
}

bool ChallengeSystem::IsEligible(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= ChallengePrefabNames.size()) return false;
    const ChallengeInfo& info = ChallengePrefabNames[static_cast<size_t>(i)];
    // A chunk that is still in the world cannot be drawn again.
    if (const CacheDepot* depot = CacheDepot::InstanceIn(world()))
        if (const auto* list = depot->GetCachedItemList(kChallengeCacheKey);
            list && static_cast<size_t>(i) < list->m_items.size())
            if (const GameObject* o = list->m_items[static_cast<size_t>(i)].get();
                o && o->activeSelf())
                return false;
    if (UnlockScore() < static_cast<float>(info.m_unlockHeight)) return false;
    return info.m_challengeID == m_lastChallengeID || info.m_challengeID == -1 ||
           m_lastChallengeID == -1;
}

int ChallengeSystem::NextChallengeIndex() {
    if (ChallengePrefabNames.empty()) return -1;
    const CacheDepot* depot = CacheDepot::InstanceIn(world());
    if (!depot || !depot->GetCachedItemList(kChallengeCacheKey)) return 0;
    MatchWeightsToCatalogue();
    const size_t n = ChallengePrefabNames.size();
    // Eligibility is worked out once: the draw walks the list more than once.
    std::vector<bool>& eligible = m_eligible;  // kept: its storage is reused
    eligible.assign(n, false);
    for (size_t i = 0; i < n; ++i) eligible[i] = IsEligible(static_cast<int>(i));
    // Records beyond the catalogue (a catalogue that shrank) never take part.
    auto canDraw = [&](Utils::ProbabilityRegrowth&, int index) {
        return static_cast<size_t>(index) < n && eligible[static_cast<size_t>(index)];
    };
    const int picked = Utils::WeightedDraw(m_challengeChances, canDraw, world().random());
    m_lastChallengeID = ChallengePrefabNames[static_cast<size_t>(picked)].m_challengeID;
    return picked;
}

}  // namespace cc
