// The mission chain in the real game scene: every counted event drives its kind of mission in
// an endless run, cumulative progress is stored when a run ends and single-run progress
// restarts, the chain advances only through its payout, the HUD's toast shows progress and
// completion, and the shipped chain is complete in both languages.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProgramRun.h"
#include "gameplay/Balloon.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "gameplay/Collectible_TreasureChest.h"
#include "platform/Collision2D.h"
#include "platform/GameObject.h"
#include "platform/PrefStore.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/anim/Animator.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiLabel.h"
#include "progression/InventoryManager.h"
#include "progression/Mission.h"
#include "progression/MissionKinds.h"
#include "progression/MissionManager.h"
#include "run/Challenge.h"
#include "run/GameManager.h"
#include "run/LevelManager.h"
#include "tests/SceneGame.h"
#include "ui/HUD.h"
#include "ui/MenuManager.h"
#include "ui/MissionUI.h"

namespace cc {
namespace {

using testing_support::TempDirTest;
namespace fs = std::filesystem;

// The game scene with its run under way (started through the menus when they ask for it).
struct Game : testing_support::SceneGame {
    MissionManager* missions = nullptr;

    explicit Game(PrefStore* store = nullptr) : SceneGame(store) {
        missions = MissionManager::InstanceIn(w);
        stepUntil([&] { return ball() != nullptr; }, 240);
        if (!ball()) {
            gm->PlayGame();
            stepUntil([&] { return ball() != nullptr; }, 240);
        }
    }
    Mission* live() const { return missions->GetCurrentObjective(); }
    Barrel* held() { return caught(); }
    // The chain becomes one entry of `kind` (a template under Missions/Kinds), made live.
    Mission& use(const std::string& kind, int target, bool singleRun = false, int reward = 0) {
        MissionManager::MissionObjective e;
        e.name = "Test" + kind + (singleRun ? "InARun" : "");
        e.m_mission = TemplateRef(Resources::shared().LoadPrefab("Missions/Kinds/" + kind));
        e.m_missionTarget = target;
        e.m_singleRun = singleRun;
        e.m_missionReward = reward;
        missions->AvailableMissions = {e};
        w.prefs().SetInt(MissionManager::kMissionIdxKey, 0);
        missions->ClearObjective();
        missions->StartNewMission();
        EXPECT_NE(live(), nullptr);
        return *live();
    }
    // Ends the run (the ball dies, a revive offer runs out) and starts the next one: by itself
    // without a results menu, else as its retry would.
    void endRun() {
        Ref<CharacterBall> old(ball());
        ASSERT_NE(old.get(), nullptr);
        old->Die(CharacterBall::DEATH_TYPE::FALL);
        ASSERT_LT(stepUntil([&] { return !gm->IsPlaying(); }, 900), 900);
        auto next = [&] { return gm->IsPlaying() && ball() && !old; };
        if (stepUntil(next, 240) == 240) gm->RestartGame();
        ASSERT_LT(stepUntil(next, 600), 600);
    }
    Animator* toast() const {
        HUD* hud = MenuManager::InstanceIn(w) ? MenuManager::InstanceIn(w)->GetHud() : nullptr;
        MissionUI* ui = hud ? hud->MissionToast.get() : nullptr;
        return ui ? ui->m_animator.get() : nullptr;
    }
    int completed() const {
        return static_cast<int>(w.counters().get(MissionManager::kCompletedTally));
    }
};

Collision2D contactWith(const std::string& tag) {
    Collision2D c;
    c.tag = tag;
    return c;
}

// A hard contact of the flying ball (above its impact speed).
void hardHit(Game& g, const std::string& tag) {
    CharacterBall& ball = *g.ball();
    if (Barrel* b = ball.CaughtBarrel()) b->DropBall();
    ball.m_body->setKinematic(false);
    ball.m_body->velocity = {0, ball.ImpactAnimVelocity + 3};
    ball.OnCollisionEnter2D(contactWith(tag));
}

struct EventCase {
    std::string kind;
    int perEvent;  // progress one event adds
    std::function<void(Game&)> raise;
};

std::vector<EventCase> EventCases() {
    return {
        {"Coins", 4, [](Game& g) { g.gm->AddCoins(4); }},
        {"Chests", 1,
         [](Game& g) {
             GameObject& o =
                 Instantiate(g.w, *Resources::shared().LoadPrefab("Templates/Pickups/Chest"),
                             Vec3{0, -50, 0}, 0.f);
             o.GetComponent<Collectible_TreasureChest>()->Collect();
         }},
        {"Balloons", 1,
         [](Game& g) {
             GameObject& o = Instantiate(
                 g.w, *Resources::shared().LoadPrefab("Templates/Balloons/BoostBalloon"),
                 Vec3{0, -50, 0}, 0.f);
             Balloon* b = o.GetComponentInChildren<Balloon>(true);
             b->PopBalloon();
             b->PopBalloon();  // once per balloon
         }},
        {"Bumpers", 1, [](Game& g) { hardHit(g, "Bumper"); }},
        {"Walls", 1, [](Game& g) { hardHit(g, "Untagged"); }},
        {"Revives", 1,
         [](Game& g) {
             // After a hard hit the ball may have fallen: a results screen waits for its retry.
             if (!g.held()) g.gm->RestartGame();
             ASSERT_NE(g.held(), nullptr);
             g.ball()->Die(CharacterBall::DEATH_TYPE::SQUASH);
             g.ball()->Revive();
             ASSERT_FALSE(g.ball()->IsDead());
         }},
        {"Score", 120,
         [](Game& g) {
             g.gm->SetCurrentScore(g.gm->CurrentScore() + 120);
             g.step();
         }},
    };
}

TEST(Missions, EveryCountedEventDrivesItsMissionInAnEndlessRun) {
    for (const EventCase& c : EventCases()) {
        SCOPED_TRACE(c.kind);
        Game g;
        ASSERT_TRUE(g.gm->IsEndlessMode());
        ASSERT_NE(g.held(), nullptr);
        const int target = 3 * c.perEvent;
        Mission& m = g.use(c.kind, target);
        g.step();
        const int before = m.GetCurrentValue();
        c.raise(g);
        EXPECT_EQ(m.GetCurrentValue(), before + c.perEvent);
        EXPECT_FALSE(m.IsComplete());
        // Events of the other kinds leave it alone.
        for (const EventCase& other : EventCases())
            // (a chest's coins are coins, and hard hits score)
            if (other.kind != c.kind && other.kind != "Score" && c.kind != "Score" &&
                !(c.kind == "Coins" && other.kind == "Chests"))
                other.raise(g);
        EXPECT_EQ(m.GetCurrentValue(), before + c.perEvent);
        c.raise(g);
        c.raise(g);
        EXPECT_TRUE(m.IsComplete());
        EXPECT_EQ(g.completed(), 1);
        // The event kinds go on counting after completion; the notice plays once.
        c.raise(g);
        EXPECT_EQ(m.GetCurrentValue(), before + 4 * c.perEvent);
        EXPECT_EQ(g.completed(), 1);
    }
}

TEST(Missions, AutoBarrelsCountCatchesByBarrelsThatFireByThemselves) {
    Game g;
    ASSERT_NE(g.held(), nullptr);
    auto barrel = [&](const char* path) {
        return Instantiate(g.w, *Resources::shared().LoadPrefab(path), Vec3{0, -80, 0}, 0.f)
            .GetComponent<Barrel>();
    };
    Barrel* autoA = barrel("Templates/Barrels/AutoFire");
    Barrel* autoB = barrel("Templates/Barrels/AutoFire");
    Barrel* plain = barrel("Templates/Barrels/Barrel");
    ASSERT_TRUE(autoA->m_autoFire);
    ASSERT_FALSE(plain->m_autoFire);
    auto holdIn = [&](Barrel* b) {
        g.ball()->SetCaughtBarrel(b);
        g.step();
    };
    for (bool inARow : {true, false}) {
        SCOPED_TRACE(inARow ? "in a row" : "any");
        Mission& m = g.use(inARow ? "AutoBarrelsInARow" : "AutoBarrels", 3, true);
        holdIn(autoA);
        holdIn(autoA);  // the same barrel twice counts once
        EXPECT_EQ(m.GetCurrentValue(), 1);
        holdIn(autoB);
        holdIn(plain);  // an ordinary barrel: in a row starts again
        EXPECT_EQ(m.GetCurrentValue(), inARow ? 0 : 2);
        holdIn(autoA);
        holdIn(autoB);
        holdIn(autoA);
        EXPECT_TRUE(m.IsComplete());
        // Complete, it stops counting.
        const int done = m.GetCurrentValue();
        holdIn(autoB);
        EXPECT_EQ(m.GetCurrentValue(), done);
    }
}

TEST(Missions, NothingCountsInALevelRunWhichHasNoMission) {
    Game g;
    ASSERT_NE(g.held(), nullptr);
    Mission& m = g.use("Coins", 100);
    // The start chunk gets a level to climb: the next run is a level run.
    LevelManager::InstanceIn(g.w)->PlayTemplate(
        TemplateRef(Resources::shared().LoadPrefab("Levels/TestStage")));
    ASSERT_FALSE(g.gm->IsEndlessMode());
    g.gm->AddCoins(5);
    hardHit(g, "Bumper");
    EXPECT_EQ(m.GetCurrentValue(), 0);
    g.endRun();
    EXPECT_EQ(g.live(), nullptr);  // a level run has no mission
    g.step(30);
    ASSERT_NE(g.toast(), nullptr);
    EXPECT_TRUE(g.toast()->GetCurrentStateInfo().IsName("Hidden"));  // and no toast
    g.gm->AddCoins(5);
    EXPECT_FALSE(g.w.prefs().HasKey("TestCoinsProgress"));
}

TEST(Missions, CumulativeProgressIsStoredWhenARunEndsAndSingleRunProgressRestarts) {
    Game g;
    ASSERT_NE(g.held(), nullptr);
    Mission* m = &g.use("Coins", 100);
    g.gm->AddCoins(10);
    EXPECT_FALSE(g.w.prefs().HasKey("TestCoinsProgress"));  // not before the run ends
    g.endRun();
    EXPECT_EQ(g.w.prefs().GetInt("TestCoinsProgress", -1), 10);
    EXPECT_EQ(m->GetCurrentValue(), 10);
    g.gm->AddCoins(5);
    // The stored progress never goes down.
    g.w.prefs().SetInt("TestCoinsProgress", 40);
    g.endRun();
    EXPECT_EQ(g.w.prefs().GetInt("TestCoinsProgress", -1), 40);

    m = &g.use("Coins", 100, /*singleRun=*/true);
    g.gm->AddCoins(30);
    EXPECT_EQ(m->GetCurrentValue(), 30);
    g.endRun();
    EXPECT_EQ(m->GetCurrentValue(), 0);
    EXPECT_FALSE(g.w.prefs().HasKey(m->GetObjectiveProgressName()));
}

// The store on disk, as the program keeps it: what an ended run stored is there after the
// program goes, whether it quits or is killed; what the run in progress made is not.
class MissionsOnDisk : public TempDirTest {};

TEST_F(MissionsOnDisk, AnEndedRunsProgressSurvivesAndARunInProgressLeavesNothing) {
    {
        PrefStore store(dir.string());
        store.SetInt(MissionManager::kMissionIdxKey, 0);
        store.Save();
        Game g(&store);
        ASSERT_NE(g.held(), nullptr);
        ASSERT_EQ(g.live()->GetObjectiveName(), "Mission_01");
        g.gm->AddCoins(7);
        g.endRun();
        g.gm->AddCoins(6);  // the run in progress when the program goes, unsaved
        // No quit and no save: as if killed.
    }
    PrefStore reopened(dir.string());
    EXPECT_EQ(reopened.GetInt("Mission_01Progress", -1), 7);
    Game g(&reopened);
    ASSERT_NE(g.live(), nullptr);
    EXPECT_EQ(g.live()->GetObjectiveName(), "Mission_01");
    EXPECT_EQ(g.live()->GetCurrentValue(), 7);
}

TEST(Missions, ThePayoutPaysOnceAndStartsTheNextMission) {
    Game g;
    ASSERT_NE(g.held(), nullptr);
    auto* inv = InventoryManager::InstanceIn(g.w);
    ASSERT_NE(inv, nullptr);
    const auto& chain = MissionManager::InstanceIn(g.w)->AvailableMissions;
    ASSERT_GE(chain.size(), 2u);
    Mission& first = *g.live();
    EXPECT_EQ(first.GetObjectiveName(), chain[0].name);
    const int wallet = inv->GetQty(InventoryManager::CURRENCY);
    EXPECT_EQ(g.missions->PayCompletedMission(),
              0);                   // not complete: nothing paid, nothing advanced
    g.missions->StartNewMission();  // nor by starting a mission
    EXPECT_EQ(g.live(), &first);
    g.gm->AddCoins(chain[0].m_missionTarget);
    ASSERT_TRUE(first.IsComplete());
    const int reward = first.m_reward;
    EXPECT_EQ(reward, chain[0].m_missionReward);
    EXPECT_EQ(g.missions->PayCompletedMission(), reward);
    EXPECT_EQ(inv->GetQty(InventoryManager::CURRENCY), wallet + reward);
    EXPECT_EQ(g.w.prefs().GetInt(MissionManager::kMissionIdxKey, -1), 1);
    ASSERT_NE(g.live(), nullptr);
    EXPECT_EQ(g.live()->GetObjectiveName(), chain[1].name);
    EXPECT_EQ(g.live()->m_target, chain[1].m_missionTarget);
    EXPECT_EQ(g.missions->PayCompletedMission(), 0);
    EXPECT_EQ(inv->GetQty(InventoryManager::CURRENCY), wallet + reward);

    // A mission the results paid coin by coin (its reward counted down) pays only what is left
    // when the next one starts.
    g.live()->m_completed = true;
    g.live()->m_reward = 3;
    g.missions->StartNewMission();
    EXPECT_EQ(inv->GetQty(InventoryManager::CURRENCY), wallet + reward + 3);
    EXPECT_EQ(g.w.prefs().GetInt(MissionManager::kMissionIdxKey, -1), 2);
}

TEST(Missions, TheChainsEndLeavesNoMissionAndTheWidgetsSayNone) {
    Game g;
    ASSERT_NE(g.held(), nullptr);
    Mission& last = g.use("Coins", 5);
    g.gm->AddCoins(5);
    ASSERT_TRUE(last.IsComplete());
    g.step(30);
    EXPECT_GT(g.missions->PayCompletedMission(), 0);
    EXPECT_EQ(g.live(), nullptr);
    EXPECT_TRUE(g.missions->ChainFinished());
    EXPECT_EQ(g.w.prefs().GetInt(MissionManager::kMissionIdxKey, -1), 1);
    g.gm->AddCoins(5);
    g.missions->StartNewMission();
    EXPECT_EQ(g.live(), nullptr);
    EXPECT_EQ(g.missions->PayCompletedMission(), 0);
    g.endRun();
    EXPECT_EQ(g.live(), nullptr);
    g.step();
    HUD* hud = MenuManager::InstanceIn(g.w)->GetHud();
    ASSERT_NE(hud, nullptr);
    MissionUI* ui = hud->MissionToast.get();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->Title->term, "MISSIONS_NONE_AVAILABLE");
    EXPECT_FALSE(ui->Icon->gameObject().activeSelf());
}

TEST(Missions, TheHudToastShowsTheObjectiveItsProgressAndItsCompletion) {
    Game g;
    ASSERT_NE(g.held(), nullptr);
    Animator* toast = g.toast();
    ASSERT_NE(toast, nullptr);
    MissionUI* ui = MenuManager::InstanceIn(g.w)->GetHud()->MissionToast.get();
    EXPECT_TRUE(ui->gameObject().activeSelf());
    Mission& m = g.use("Coins", 100);
    g.step(240);  // the start-of-run toast has gone
    EXPECT_TRUE(toast->GetCurrentStateInfo().IsName("Hidden"));
    EXPECT_EQ(ui->Title->text, "Collect 100 coins, 100 to go!");
    g.gm->AddCoins(10);
    g.step();
    EXPECT_TRUE(toast->GetCurrentStateInfo().IsName("Hidden"));  // below a quarter
    g.gm->AddCoins(20);
    g.step();
    EXPECT_TRUE(toast->GetCurrentStateInfo().IsName("Progress"));
    EXPECT_EQ(ui->Progress->text, "30 / 100");
    EXPECT_FALSE(ui->CompleteMark->activeSelf());
    g.step(240);
    g.gm->AddCoins(70);
    ASSERT_TRUE(m.IsComplete());
    g.step();
    EXPECT_TRUE(toast->GetCurrentStateInfo().IsName("Complete"));
    EXPECT_TRUE(ui->CompleteMark->activeSelf());
    EXPECT_EQ(ui->Title->text, "Collect 100 coins");
}

TEST(Missions, ObjectiveTextsFillTheTargetAndWhatIsLeftInEachLanguage) {
    Game g;
    Mission& m = g.use("Coins", 500);
    m.m_value = 320;
    EXPECT_EQ(m.GetObjectiveString(), "Collect 500 coins, 180 to go!");
    m.m_value = 500;
    EXPECT_EQ(m.GetObjectiveString(), "Collect 500 coins");
    Mission& run = g.use("Score", 25000, true);
    EXPECT_EQ(run.GetObjectiveString(), "Score 25,000 points in one run");
    UiContext::of(g.w).localization().setLanguage("es");
    EXPECT_EQ(run.GetObjectiveString(), "Consigue 25.000 puntos en una partida");
    Mission& es = g.use("Chests", 12);
    es.m_value = 5;
    EXPECT_EQ(es.GetObjectiveString(), "Abre 12 cofres del tesoro, ¡faltan 7!");
}

TEST(Missions, TheShippedChainRisesAndEveryTextIsTranslated) {
    World w;
    w.makeCurrent();
    GameObject& o =
        Instantiate(w, *Resources::shared().LoadPrefab("Missions/MissionManager"), Vec3{}, 0.f);
    const auto& chain = o.GetComponent<MissionManager>()->AvailableMissions;
    ASSERT_GE(chain.size(), 40u);
    std::set<std::string> names;
    std::map<std::string, int> lastTarget;  // per kind and single-run flag
    int lastReward = 0;
    std::set<std::string> kinds;
    for (const auto& e : chain) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(names.insert(e.name).second) << "progress keys must not collide";
        ASSERT_TRUE(e.m_mission);
        EXPECT_GT(e.m_missionTarget, 0);
        EXPECT_GE(e.m_missionReward, lastReward) << "rewards rise along the chain";
        lastReward = e.m_missionReward;
        GameObject& made = Instantiate(w, *e.m_mission, Vec3{}, 0.f);
        const Mission* m = made.GetComponent<Mission>();
        ASSERT_NE(m, nullptr);
        const std::string key = m->m_string + (e.m_singleRun ? "/run" : "");
        kinds.insert(m->m_string);
        EXPECT_GT(e.m_missionTarget, lastTarget[key]) << "a kind's targets rise";
        lastTarget[key] = e.m_missionTarget;
        for (const std::string lang : {"en", "es"}) {
            Localization& texts = UiContext::of(w).localization();
            texts.setLanguage(lang);
            for (const std::string& term : {m->m_string, m->m_stringPerRun, m->m_stringToGo})
                EXPECT_TRUE(texts.has(term)) << term << " in " << lang;
            EXPECT_NE(texts.translate(e.m_singleRun ? m->m_stringPerRun : m->m_string).find("{0}"),
                      std::string::npos);
        }
        w.DestroyImmediate(made);
    }
    EXPECT_GE(kinds.size(), 9u);  // every kind of objective appears
}

// The real program: a level run counts nothing and keeps the chain where it was; a headless run
// killed in the middle of its endless run keeps the stored progress it started with and
// nothing the killed run made.
class MissionsProgram : public testing_support::ProgramTest {
  protected:
    std::string seedStore(const std::string& name, int progress) {
        const std::string d = path(name);
        fs::create_directories(d);
        PrefStore s(d);
        s.SetInt(MissionManager::kMissionIdxKey, 0);
        s.SetInt("Mission_01Progress", progress);
        s.Save();
        return d;
    }
};

TEST_F(MissionsProgram, ALevelRunCountsNothing) {
    seedStore("data", 3);
    const auto r =
        runReport({"--autoplay", "--frames", "3000", "--stage",
                   std::string(CC_TEST_DATA_DIR) + "/../../resources/Levels/TestStage.json"});
    ASSERT_TRUE(r.contains("mission"));
    EXPECT_GT(r["coins"].get<int>(), 0);
    EXPECT_TRUE(r["mission"]["live"].is_null());
    EXPECT_EQ(r["missions_completed"], 0);
    PrefStore after(path("data"));
    EXPECT_EQ(after.GetInt("Mission_01Progress", -1), 3);
    EXPECT_EQ(after.GetInt(MissionManager::kMissionIdxKey, -1), 0);
}

TEST_F(MissionsProgram, AnEndlessAutoplayCompletesTheFirstMission) {
    seedStore("data", 0);
    const auto r = runReport({"--autoplay", "--frames", "4000", "--seed", "3"});
    EXPECT_GE(r["missions_completed"].get<int>(), 1);
    EXPECT_TRUE(r["mission"]["live"]["complete"].get<bool>());
}

TEST_F(MissionsProgram, AKilledRunKeepsWhatWasStoredAndNothingItMade) {
    const std::string data = seedStore("data", 4);
    const std::string before = testing_support::readFile(data + "/prefs.json");
    const std::string trace = path("trace.jsonl");
    const std::string cmd = testing_support::quoted(CC_BINARY) +
                            " --headless --autoplay --seed 3 " + "--frames 100000 --data-dir " +
                            testing_support::quoted(data) + " --trace " +
                            testing_support::quoted(trace) + " >/dev/null 2>&1";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Kill it well into its first run (which ends near frame 2,900): past the frames in which
    // the first mission completes, so the run has collected its coins in memory.
    auto framesTraced = [&] {
        const std::string t = testing_support::readFile(trace);
        return std::count(t.begin(), t.end(), '\n');
    };
    for (int i = 0; i < 3000 && framesTraced() < 2000; ++i) ::usleep(20000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended by itself, status " << status;
    ASSERT_GE(framesTraced(), 2000);
    PrefStore after(data);
    EXPECT_TRUE(after.loadProblem().empty()) << after.loadProblem();
    EXPECT_EQ(after.GetInt("Mission_01Progress", -1), 4);
    EXPECT_EQ(after.GetInt(MissionManager::kMissionIdxKey, -1), 0);
    EXPECT_EQ(after.GetInt("CURRENCY", 0), 0);
}

}  // namespace
}  // namespace cc
