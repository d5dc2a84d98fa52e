/*
 * Turns an empty world into the program's game and later reads its results. The scene is loaded
 * first; a stage file's template or a pinned list entry then goes to the level manager, which must
 * exist by that time. Once the world is stepping, the startup gate is asked after each step
 * whether the picture has settled. The report gathers its figures from the managers, the run
 * statistics and the world's counters, with a default where a manager is absent.
 */
#include "platform/app/GameSetup.h"

#include <cmath>

#include "gameplay/CharacterBall.h"
#include "online/AdManager.h"
#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/PrefStore.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/app/Options.h"
#include "platform/app/Report.h"
#include "progression/MissionManager.h"
#include "run/CacheDepot.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"
#include "run/RunStats.h"
#include "run/SceneLoader.h"
#include "ui/ReviveMenu.h"

namespace cc {

namespace {

// Copies in the cache depot that are switched on: chunks, pads, backdrop strips, effects.
int depotCopiesShown(const World& world) {
    // The depot's children are lists and their children are the copies, hence two loops. A copy
    // counts by its own switch, and a world without a depot counts as 0.
    const CacheDepot* depot = CacheDepot::InstanceIn(world);
    if (!depot) return 0;
    int n = 0;
    for (const GameObject* list : depot->gameObject().children())  // one per cache key
        for (const GameObject* copy : list->children()) n += copy->activeSelf() ? 1 : 0;
    return n;
}

double rounded(float v) {
    return std::round(static_cast<double>(v) * 1e4) / 1e4;
}

}  // namespace

void GameSetup::build(World& world, const std::string& stageFile, bool titleFlow) {
    Resources& res = Resources::shared();
    // The file is read before the scene is loaded, so a bad one is refused while the world is
    // still empty. Its DataError becomes a UsageError, because the file was the user's choice;
    // errors from the scene itself pass through unchanged.
    std::shared_ptr<const Prefab> stage;
    if (!stageFile.empty()) {
        try {
            stage = res.LoadPrefabFromFile(stageFile);
        } catch (const DataError& e) {
            throw UsageError(e.what());
        }
    }
    res.LoadScene(world, kSceneName);
    if (stage) placeStage(world, std::move(stage));
    // The title flow starts on the loading screen, added over the game scene it prepares (a
    // scene load would replace the game scene).
    if (titleFlow) InstantiateScene(world, *res.LoadSceneData(kLoadingSceneName));
    // The program's flow: the title opens at start-up and after every run (the scene's own
    // setting, runs on their own, is for the scene loaded by itself).
    if (titleFlow)
        if (GameManager* gm = GameManager::InstanceIn(world)) gm->AutoRestart = false;
}

void GameSetup::placeStage(World& world, std::shared_ptr<const Prefab> stage) {
    LevelManager* levels = LevelManager::InstanceIn(world);
    if (!levels)
        throw DataError(std::string("Scenes/") + kSceneName +
                        ".json: no LevelManager to play the stage");
    // A stage that cannot be made is refused now, with the loader's message, not mid-run.
    try {
        // The trial copy goes into a world of its own that ends with this block, so the game world
        // gains no objects from it.
        World probe(1);
        Instantiate(probe, *stage);
    } catch (const DataError& e) {
        throw UsageError(e.what());
    }
    // Copied before the call below, because stage is moved from there and the order in which
    // arguments are evaluated is not fixed.
    const std::string name = stage->name();
    levels->PlayTemplate(TemplateRef(std::move(stage)), name);
}

void GameSetup::playLevel(World& world, int index) {
    LevelManager* levels = LevelManager::InstanceIn(world);
    if (!levels) throw DataError(std::string("Scenes/") + kSceneName + ".json: no LevelManager");
    const int n = levels->EntryCount();
    if (index < 0 || index >= n)
        throw UsageError("--level " + std::to_string(index) + ": the level list has entries 0 to " +
                         std::to_string(n - 1));
    // The range test above has to come first, since this indexes the list directly.
    if (levels->LevelPrefabNames[static_cast<size_t>(index)].IsGift())
        throw UsageError("--level " + std::to_string(index) +
                         ": that entry is a gift, not a level");
    levels->PinEntry(index);
}

// Opens when two ready steps in a row show the same number of copies. With counts 5, 9, 9 the
// comparisons are 5 against -1, 9 against 5 and 9 against 9, so the third call opens the gate.
// Once open it stays open, even if the count changes later.
bool GameSetup::StartupGate::Update(World& world) {
    if (open_) return true;
    // Counted before the readiness test, so the limit covers the whole wait: the 300th call opens
    // the gate whatever the state of the world. A scene loader in the world opens it at once.
    ++frames_;
    // The loading screen is whole from the first frame.
    if (!GameManager::InstanceIn(world) || frames_ >= kMaxFrames || SceneLoader::InstanceIn(world))
        return open_ = true;
    const GameManager* gm = GameManager::InstanceIn(world);
    // The title is shown once the game is prepared; a run without it once it has its ball.
    const bool ready = gm->HasTitleMenu() ? gm->IsPrepared()
                                          : world.runActive() && CharacterBall::InstanceIn(world);
    // Leaves lastShown_ alone, so the first ready step compares with -1, which no count can equal.
    // At least one more step is therefore needed.
    if (!ready) return false;
    const int shown = depotCopiesShown(world);
    open_ = shown == lastShown_;
    lastShown_ = shown;
    return open_;
}

void GameSetup::setVideoMode(World& world, const std::string& mode) {
    // Without an ad manager the call does nothing; the mode string is passed on as it is, with no
    // check here.
    if (auto* ads = AdManager::InstanceIn(world)) ads->m_videos = mode;
}

int GameSetup::countLaunch(PrefStore& prefs) {
    // A store without the key counts as 0, so the first launch returns 1.
    int n = prefs.GetInt(kLaunchCountKey, 0) + 1;
    prefs.SetInt(kLaunchCountKey, n);
    return n;
}

void GameSetup::addReportFields(World& world, const RunStats& stats, Report& report) {
    const GameManager* gm = GameManager::InstanceIn(world);
    report.set("score", rounded(gm ? gm->CurrentScore() : 0.f));
    report.set("height_score", rounded(gm ? gm->CurrentHeightScore() : 0.f));
    report.set("max_multiplier", stats.maxMultiplier());
    report.set("catches", stats.catches());
    report.set("fires", stats.fires());
    report.set("deaths", stats.deaths());
    // Read from the store, not from this session's statistics, so it can come from an earlier
    // launch.
    report.set("best_score", rounded(world.prefs().GetFloat(GameManager::kBestDistanceKey, 0.f)));
    report.set("max_height", rounded(stats.maxHeight()));
    report.set("drops", stats.drops());
    report.set("finishes", stats.finishes());
    const LevelManager* levels = LevelManager::InstanceIn(world);
    // -1 stands for a world without a level manager, as 0 is a real index.
    report.set("level_index", levels ? levels->LevelToLoad : -1);
    report.set("level_complete", stats.finishes() > 0);
    report.set("level_complete_frame", stats.firstFinishFrame());
    report.set("runs", stats.runs());
    report.set("objects", static_cast<std::uint64_t>(world.objectCount()));
    report.set("bodies", world.physics().bodyCount());

    const Counters& tally = world.counters();
    report.set("snapbacks", stats.snapbacks());
    report.set("chunks_placed", tally.get(RunStats::kChunksPlaced));
    report.set("chunks_instantiated", tally.get(RunStats::kChunksInstantiated));
    report.set("objects_created_in_run", world.objectsCreatedInRun());
    report.set("coins", tally.get(RunStats::kCoins));
    report.set("coins_credited", tally.get(RunStats::kCoinsCredited));
    report.set("chests", tally.get(RunStats::kChests));
    report.set("lives_collected", tally.get(RunStats::kLives));
    nlohmann::ordered_json powerups = nlohmann::ordered_json::object();
    // Each counter's key is the shared prefix followed by the kind, and the kind alone becomes the
    // field name inside "powerups". A new kind has to be added to this list to be reported.
    for (const char* kind : {"boost", "freeze", "magnet", "shield"})
        powerups[kind] = tally.get(std::string(RunStats::kPowerupPrefix) + kind);
    report.set("powerups", std::move(powerups));
    report.set("balloons_placed", tally.get(RunStats::kBalloonsPlaced));
    report.set("balloons_popped", tally.get(RunStats::kBalloonsPopped));
    report.set("hazard_deaths", stats.hazardDeaths());
    report.set("fall_deaths", stats.fallDeaths());
    report.set("missions_completed", tally.get(MissionManager::kCompletedTally));
    report.set("mission", MissionManager::ReportOf(world));
    // These go out under the counter's own name, so changing the text of one of these constants
    // also renames its report field.
    for (const char* name :
         {GameManager::kRevivesOffered, ReviveMenu::kRevivesByLife, ReviveMenu::kRevivesByVideo,
          AdManager::kVideosShown, AdManager::kVideosRewarded})
        report.set(name, tally.get(name));
}

}  // namespace cc
