/*
 * Holds the choice of level for the next run, turns it into a level chunk standing on the start
 * chunk, and records progress through the list. Awake reads the list, then PlayLevel, PlayTemplate
 * or PinEntry stores an index, which BuildForRun later hands to BuildLevel. Choosing and building
 * are separate steps, so a new index changes nothing in the world until a run starts. The built
 * level hangs below this object, which is how Clear finds it again. Progress goes through ReadStat
 * and WriteStat, which also work without a statistics manager.
 */
#include "run/LevelManager.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "gameplay/CharacterBall.h"
#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "progression/MissionManager.h"
#include "progression/StatisticManager.h"
#include "run/Challenge.h"
#include "run/ChallengeSystem.h"
#include "run/DisableEffect.h"
#include "run/GameManager.h"
#include "run/ParticleManager.h"
#include "run/RunStats.h"

namespace cc {

CC_COMPONENT(LevelManager)

void LevelManager::Fields(FieldList<LevelManager>& f) {
    using L = LevelManager;
    f.add("LevelToLoad", &L::LevelToLoad)
        .add("LevelNumber", &L::LevelNumber)
        .add("LoadingGift", &L::LoadingGift)
        .add("m_levelList", &L::m_levelList)
        .add("LevelPrefabNames", &L::LevelPrefabNames)
        .add("m_level", &L::m_level)
        .add("m_placeOnPad", &L::m_placeOnPad);
}

namespace {

using STAT = StatisticManager::STAT;

// Both paths use the same key, so a value stored without the statistics manager is still found
// once there is one, and the other way round.
int ReadStat(const World& cw, STAT s, int def) {
    World& w = const_cast<World&>(cw);  // a read fills the statistics' cache
    auto* stats = StatisticManager::InstanceIn(w);
    return stats ? stats->GetInt(s, def) : w.prefs().GetInt(StatisticManager::KeyOf(s), def);
}

// With a manager the value goes through it alone, because writing the preferences directly would
// leave its cache out of date. Without one, the value is saved at once.
void WriteStat(World& w, STAT s, int value) {
    if (auto* stats = StatisticManager::InstanceIn(w)) {
        stats->Set(s, value);
        return;
    }
    w.prefs().SetInt(StatisticManager::KeyOf(s), value);
    w.prefs().Save();
}

}  // namespace

// ------------------------------------------------------------------ the list

std::vector<LevelManager::ChallengeInfo> LevelManager::ReadLevelList(
    const std::filesystem::path& file) {
    const std::string where = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(where, "", "cannot read the level list");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw DataError(where, "", std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array())
        throw DataError(where, "", "expected {\"levels\": [...]}");
    std::vector<ChallengeInfo> list;
    const auto& levels = doc["levels"];
    for (size_t i = 0; i < levels.size(); ++i) {
        // The place of an error in the style of a JSON path: a bad filename in the third entry is
        // reported as "/levels/2/filename".
        const std::string at = "/levels/" + std::to_string(i);
        const auto& e = levels[i];
        if (!e.is_object()) throw DataError(where, at, "expected an entry object");
        // An unknown key stops the load, since a misspelt "rewardModifier" would otherwise leave
        // the default 0 and turn a gift into a level. "comment" is accepted and ignored.
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "filename" && it.key() != "rewardModifier" && it.key() != "name" &&
                it.key() != "comment")
                throw DataError(where, at + "/" + it.key(), "unknown key");
        ChallengeInfo info;
        if (e.contains("filename")) {
            if (!e["filename"].is_string())
                throw DataError(where, at + "/filename", "expected a string");
            info.filename = e["filename"].get<std::string>();
        }
        if (e.contains("rewardModifier")) {
            if (!e["rewardModifier"].is_number())
                throw DataError(where, at + "/rewardModifier", "expected a number");
            info.rewardModifier = e["rewardModifier"].get<float>();
        }
        if (e.contains("name")) {
            if (!e["name"].is_string()) throw DataError(where, at + "/name", "expected a string");
            info.name = e["name"].get<std::string>();
        }
        // These checks need both values, so they run after all keys are read. An entry with
        // neither key has modifier 0, counts as a level and fails for lack of a file.
        if (info.IsGift() && !info.filename.empty())
            throw DataError(where, at + "/filename", "a gift entry has no level file");
        if (!info.IsGift()) {
            if (info.filename.empty())
                throw DataError(where, at + "/filename", "a level entry needs a level file");
            // CheckPath answers with a reason, empty when the path is acceptable. Checking here
            // ties a bad name to its list entry instead of letting it surface when the level is
            // built.
            const std::string why = Resources::CheckPath(kLevelFolder + info.filename);
            if (!why.empty()) throw DataError(where, at + "/filename", why);
        }
        list.push_back(std::move(info));
    }
    return list;
}

// ------------------------------------------------------------------ lifecycle

void LevelManager::Awake() {
    MonoSingleton::Awake();
    // Entries already set on the component take precedence over the list file, and an empty
    // m_levelList means there is nothing to read.
    if (!IsInstance() || !LevelPrefabNames.empty() || m_levelList.empty()) return;
    const std::string why = Resources::CheckPath(m_levelList);
    if (!why.empty()) throw DataError(gameObject().path(), "m_levelList", why);
    // The resource path carries no extension: "Levels/LevelList" is read from
    // "Levels/LevelList.json" under the resource root.
    LevelPrefabNames = ReadLevelList(Resources::shared().root() / (m_levelList + ".json"));
}

void LevelManager::Start() {
    MonoSingleton::Start();
    KeepAliveOrDestroyDuplicate();
}

void LevelManager::HashState(StateHasher& h) const {
    h.value(LevelToLoad);
    h.value(LevelNumber);
    h.value(LoadingGift);
}

bool LevelManager::IsEndlessModeIn(const World& world) {
    const LevelManager* lm = InstanceIn(world);
    return !lm || lm->IsEndlessMode();
}

bool LevelManager::IsFinalLevel() const {
    // A level from a file has no list after it: its next level is itself again.
    return !IsPinned() && LevelToLoad >= EntryCount() - 1;
}

float LevelManager::LevelHeight() const {
    const Challenge* level = m_level.get();
    return level ? level->gameObject().position().y + level->m_height : 0.f;
}

// ------------------------------------------------------------------ playing

void LevelManager::PlayLevel(int levelNumber, int levelNum) {
    if (CharacterBall* ball = CharacterBall::InstanceIn(world()))
        world().DestroyImmediate(ball->gameObject());
    if (auto* missions = MissionManager::InstanceIn(world())) missions->ClearObjective();
    // The index is stored unchecked; one outside the list is caught in BuildLevel, which then
    // builds nothing.
    LevelToLoad = levelNumber;
    LevelNumber = levelNum;
}

void LevelManager::PlayTemplate(TemplateRef level, const std::string& name) {
    // Only the first call sets the authored list aside. A second call would otherwise replace it
    // with the one-entry list made by the first.
    if (!fromFile_) listFromFile_ = std::move(LevelPrefabNames);
    fromFile_ = true;
    ChallengeInfo info;
    info.name = name;
    info.level = std::move(level);
    LevelPrefabNames = {std::move(info)};
    LevelToLoad = 0;
    LevelNumber = 1;
}

void LevelManager::PinEntry(int idx) {
    pinned_ = true;
    PlayLevel(idx, LevelNumberOf(idx));
}

void LevelManager::SetEndless() {
    LevelToLoad = -1;
    LevelNumber = -1;
}

void LevelManager::TitleLoaded() {
    // Leaving before SetEndless keeps both the chosen index and the built level.
    if (IsPinned()) return;
    SetEndless();
    Clear();
}

void LevelManager::BuildForRun() {
    if (IsEndlessMode()) {
        // SetEndless leaves a built level standing, so an endless run has to remove it here.
        Clear();
        return;
    }
    BuildLevel(LevelToLoad);
}

void LevelManager::Clear() {
    m_level.reset();
    // A copy of the child list, because destroying a child changes the list it would be read from.
    const std::vector<GameObject*> kids(gameObject().children().begin(),
                                        gameObject().children().end());
    ParticleManager* pm = ParticleManager::InstanceIn(world());
    for (GameObject* child : kids) {
        // Effect copies riding on the old level (a catch flash on a barrel) belong to the
        // particle manager: they go back to it rather than down with the level.
        if (pm)
            for (DisableEffect* fx : child->GetComponentsInChildren<DisableEffect>(true))
                if (fx->BelongsToParticleManager) {
                    fx->gameObject().SetParent(&pm->gameObject());
                    fx->gameObject().SetActive(false);
                }
        world().DestroyImmediate(*child);
    }
}

void LevelManager::BuildLevel(int idx) {
    // Runs before the index is checked, so a gift or an index outside the list still removes the
    // previous level.
    Clear();
    if (idx < 0 || idx >= EntryCount()) return;
    const ChallengeInfo& info = LevelPrefabNames[static_cast<size_t>(idx)];
    if (info.IsGift()) return;
    // A level given as a template is used directly; list entries have none and are loaded by file
    // name.
    TemplateRef level = info.level;
    if (!level) level = TemplateRef(Resources::shared().LoadPrefab(kLevelFolder + info.filename));
    // The tag object lives until the function returns, so it spans the creation of both the level
    // and the pad.
    World::CreationTag tag(world(), RunStats::kTagChunk);
    GameObject& made = Instantiate(world(), *level, &gameObject());
    // A template whose root is not a chunk still stands on the start chunk, but has no top.
    Challenge* chunk = made.GetComponent<Challenge>();
    Vec3 at{0, 0, 0};
    const GameManager* gm = GameManager::InstanceIn(world());
    // The level's base goes to the top of the start chunk: a start chunk at y 2 with m_height 10
    // puts it at y 12. Without a start chunk it stands at the origin.
    if (const Challenge* start = gm ? gm->m_startChallenge.get() : nullptr) {
        at = start->gameObject().position();
        at.y += start->m_height;
    }
    if (auto* spawner = ChallengeSystem::InstanceIn(world()); spawner && m_placeOnPad && chunk)
        at = spawner->AddPad(at);
    made.setPosition(at);
    // Its content takes up its start state where it stands (barrels, movers and their rate
    // offsets, pickups), as every chunk does when it is placed.
    if (chunk) chunk->OnSpawn();
    // Null when the root is not a chunk. LevelHeight then gives 0, but the object is still a child
    // and goes with the next Clear.
    m_level = chunk;
}

// ------------------------------------------------------------------ progress

int LevelManager::GetHighestLevelIdxCompleted() const {
    // The default must be -1, not 0, because 0 would mean that the first entry is already
    // completed.
    return ReadStat(world(), STAT::MAX_LEVEL_COMPLETED, -1);
}

int LevelManager::GetHighestLevelUnlockedSeen() const {
    return ReadStat(world(), STAT::MAX_LEVEL_UNLOCKED_SEEN, 0);
}

void LevelManager::LevelCompleted() {
    if (IsPinned() || IsEndlessMode()) return;
    const int best = GetHighestLevelIdxCompleted();
    // The stored value only rises here: with 4 stored, finishing entry 2 again writes nothing,
    // while finishing entry 5 writes 5.
    if (LevelToLoad > best) WriteStat(world(), STAT::MAX_LEVEL_COMPLETED, LevelToLoad);
}

void LevelManager::GiftOpened() {
    // Counts on from the stored value and does not look at LevelToLoad: with 3 stored, opening the
    // gift at entry 4 stores 4. Each call adds one, so it must be called once per gift.
    WriteStat(world(), STAT::MAX_LEVEL_COMPLETED, GetHighestLevelIdxCompleted() + 1);
}

// Gifts add nothing, so for level, level, gift, level the results are 1, 2, 2, 3. A negative index
// gives 0, and one past the end gives the count for the whole list.
int LevelManager::LevelNumberOf(int idx) const {
    int n = 0;
    for (int i = 0; i <= idx && i < EntryCount(); ++i)
        n += LevelPrefabNames[static_cast<size_t>(i)].IsGift() ? 0 : 1;
    return n;
}

int LevelManager::PlayableCount() const {
    return LevelNumberOf(EntryCount() - 1);
}

}  // namespace cc
