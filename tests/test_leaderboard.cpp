// The leaderboard database: ranks, one best per profile, a damaged file kept aside, the
// `leaderboard` command, and the whole game: two profiles each play an endless run and the
// list shows both rows ranked, the signed-in player's in its own look.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "ProgramRun.h"
#include "TitleGame.h"
#include "gameplay/Barrel.h"
#include "gameplay/CharacterBall.h"
#include "online/LeaderboardStore.h"
#include "online/PlatformManager.h"
#include "platform/PrefStore.h"
#include "platform/ui/UiLabel.h"
#include "run/GameManager.h"
#include "ui/LeaderboardEntry.h"
#include "ui/LeaderboardListUI.h"
#include "ui/ProfileNamePanel.h"

namespace cc {
namespace {

using testing_support::ProgramTest;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::TempDirTest;
using testing_support::TitleGame;

// Exercises the leaderboard at three levels: the store called directly, the `leaderboard` command
// run through the fixture, and a whole game driven by button presses or scripted input. The levels
// meet only in the data directory, so a test writes through one of them and reads back through
// another. Every test works under the fixture's directory and starts by filling it. Tests that
// play the real game first save the preference that marks the tutorial as seen, then select a
// profile before waiting for the main menu.
class Leaderboard : public ProgramTest {};

TEST_F(Leaderboard, KeepsEachProfilesBestRankedBestFirst) {
    LeaderboardStore db(dir.string());
    ASSERT_TRUE(db.ok()) << db.lastError();
    auto a = db.CreateProfile("Ana"), b = db.CreateProfile("Ben"), c = db.CreateProfile("Cai");
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a->id, b->id);
    // Posts go in as 900, 1500, 400, 900, so the expected board is Ben 1500, Ana 900, Cai 900.
    // Ana's later 400 must neither replace her best nor add a fourth row.
    EXPECT_TRUE(db.Post("endless", a->id, 900));
    EXPECT_TRUE(db.Post("endless", b->id, 1500));
    EXPECT_TRUE(db.Post("endless", a->id, 400)) << "a lower post is accepted and changes nothing";
    EXPECT_TRUE(db.Post("endless", c->id, 900));
    // A different board name keeps its own scores. If boards were mixed, Cai's 99999 would take
    // first place below.
    EXPECT_TRUE(db.Post("other", c->id, 99999));
    auto rows = db.Top("endless");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Ben");
    EXPECT_EQ(rows[0].rank, 1);
    EXPECT_EQ(rows[1].name, "Ana") << "equal values: the earlier post first";
    EXPECT_EQ(rows[1].value, 900);
    EXPECT_EQ(rows[2].rank, 2) << "equal values share a rank";
    // The file is in WAL mode.
    sqlite3* raw = nullptr;
    // A second, plain connection asks the file itself. WAL mode is stored in the database file, so
    // a new connection reports it without setting it.
    ASSERT_EQ(sqlite3_open(db.path().c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    // The text compared above belongs to the statement, so it is read before the finalize. The
    // statement must also go before the close, because sqlite3_close refuses while one is still
    // open.
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST_F(Leaderboard, NamesMustBeShortPrintableUtf8) {
    // Refused in turn: empty, leading space, trailing space, a control character, then three byte
    // sequences that are not valid UTF-8 (a lead byte on its own, an overlong form, an encoded
    // surrogate).
    for (const char* bad : {"", " Ana", "Ana ", "A\nB", "\xC3", "\xC0\xAF", "\xED\xA0\x80"})
        EXPECT_FALSE(LeaderboardStore::ValidName(bad)) << bad;
    // An inner space and letters outside ASCII are fine.
    for (const char* good : {"Ana", "Zoë B", "勇者"})
        EXPECT_TRUE(LeaderboardStore::ValidName(good));
    // The limit counts bytes, not characters; each 'a' is one byte, so this is exactly one over.
    EXPECT_FALSE(
        LeaderboardStore::ValidName(std::string(LeaderboardStore::kMaxNameBytes + 1, 'a')));
}

TEST_F(Leaderboard, ADamagedFileIsKeptAsideAndAFreshOneStarted) {
    const std::string file = path(LeaderboardStore::kFileName);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Not a database at all; and a database header with garbage pages after it.
    std::string header = std::string("SQLite format 3") + '\0';
    // The explicit length 8 is needed because the literal holds a zero byte, which would otherwise
    // end the string early.
    header += std::string("\x10\x00\x01\x01\x00\x40\x20\x20", 8) + std::string(4096 * 3, '\x5A');
    for (const Case& c : {Case{"text", "this is not a leaderboard\n"}, Case{"pages", header}}) {
        // Empties the directory so that the database and the kept-aside file of the previous case
        // cannot satisfy this one's checks.
        for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e);
        { std::ofstream(file, std::ios::binary) << c.bytes; }
        // Declared before the store, so it outlives the callback that writes to it by reference.
        std::string heard;
        LeaderboardStore db(dir.string(), [&](const std::string& m) { heard = m; });
        ASSERT_TRUE(db.ok()) << c.what << ": " << db.lastError();
        ASSERT_FALSE(db.keptAside().empty()) << c.what;
        EXPECT_EQ(readFile(db.keptAside()), c.bytes) << c.what << ": kept whole";
        EXPECT_NE(heard.find("damaged"), std::string::npos) << c.what;
        // The replacement must be a working board, not merely an open file: it takes a profile and
        // a post and lists exactly that one row.
        auto p = db.CreateProfile("Ana");
        ASSERT_TRUE(p);
        EXPECT_TRUE(db.Post("endless", p->id, 10));
        EXPECT_EQ(db.Top("endless").size(), 1u);
    }
}

TEST_F(Leaderboard, AnUnusableDirectoryIsAnErrorNotACrash) {
    // The parent directory does not exist either, so the database cannot be opened. Later calls
    // must then report failure through their return values: false from Post, an empty list from
    // Top.
    LeaderboardStore db(path("missing/dir"));
    EXPECT_FALSE(db.ok());
    EXPECT_FALSE(db.lastError().empty());
    EXPECT_FALSE(db.Post("endless", "x", 1));
    EXPECT_TRUE(db.Top("endless").empty());
}

TEST_F(Leaderboard, TheCommandPrintsTheBoardAsATable) {
    {
        // The inner scope closes the store before the command opens the same directory.
        LeaderboardStore db(dir.string());
        auto a = db.CreateProfile("Ana"), b = db.CreateProfile("Ben");
        db.Post("endless", a->id, 1250);
        // Values are whole hundredths of a metre: 1250 prints as 12.50m, and 123456789 as
        // 1,234,567.89m with grouped thousands.
        db.Post("endless", b->id, 123456789);
        db.SetCurrentProfileId(a->id);
    }
    RunResult r = run({"--data-dir", dir.string(), "leaderboard"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Compared as a whole, so column padding, the star beside the current profile and the footnote
    // explaining it are all part of the contract.
    EXPECT_EQ(r.out,
              "RANK  PLAYER  SCORE\n"
              "1     Ben     1,234,567.89m\n"
              "2*    Ana     12.50m\n"
              "* the profile the game signs in as\n");
    r = run({"--data-dir", dir.string(), "leaderboard", "rename", "Ben", "Bea"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = run({"--data-dir", dir.string(), "leaderboard", "profiles"});
    EXPECT_NE(r.out.find("Bea"), std::string::npos) << r.out;
    // Exit code 1 means a well-formed request that failed, here an unknown profile. Code 2 means a
    // bad command line: an unknown subcommand, or a profile name that breaks the naming rule with
    // its leading space.
    EXPECT_EQ(run({"--data-dir", dir.string(), "leaderboard", "rename", "Nobody", "X"}).exitCode,
              1);
    EXPECT_EQ(run({"--data-dir", dir.string(), "leaderboard", "fly"}).exitCode, 2);
    EXPECT_EQ(run({"--headless", "--profile", " bad", "--data-dir", dir.string()}).exitCode, 2);
}

// One endless run of the real game as `profile`, ended at `score`; then the results'
// leaderboard button opens the list. Returns the rows' (name, score text, own) in order.
struct Row {
    std::string name, score;
    bool own;
};
// Checks here are EXPECT, since gtest's ASSERT macros return without a value and cannot be used in
// a function that returns one. A failed step is therefore recorded and the run goes on.
std::vector<Row> PlayAndList(const std::string& dataDir, const std::string& profile, float score) {
    {
        // Saved and closed before the game is built on the same directory.
        PrefStore p(dataDir);
        p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
        p.Save();
    }
    TitleGame g(dataDir);
    PlatformManager::SelectProfile(g.w, profile);
    EXPECT_TRUE(g.waitFor(GAME_MENU::MAIN));
    EXPECT_TRUE(PlatformManager::Current(g.w)->Authenticated());
    EXPECT_TRUE(g.press("Play"));
    // Waits, for at most 900 frames, until the ball sits in a barrel and has stopped moving into
    // it, so that the run is really under way before it is ended.
    for (int i = 0; i < 900; ++i) {
        const CharacterBall* b = CharacterBall::InstanceIn(g.w);
        if (b && b->CaughtBarrel() && !b->CaughtBarrel()->m_lerping) break;
        g.step();
    }
    // The score is set directly, right before the death that ends the run, so the result does not
    // depend on how far the ball climbed.
    GameManager::InstanceIn(g.w)->SetCurrentScore(score);
    CharacterBall::InstanceIn(g.w)->Die(CharacterBall::DEATH_TYPE::SHARP);
    EXPECT_TRUE(g.waitFor(GAME_MENU::POST_GAME_ENDLESS, 900));
    EXPECT_TRUE(g.press("Leaderboard"));
    EXPECT_TRUE(g.waitFor(GAME_MENU::LEADERBOARD));
    g.step(3);
    std::vector<Row> rows;
    const LeaderboardListUI* list =
        g.menus().GetActiveMenu()->gameObject().GetComponentInChildren<LeaderboardListUI>();
    EXPECT_TRUE(list);
    if (!list) return rows;
    for (const GameObject* r : list->leaderboardEntryParent->children()) {
        const LeaderboardEntry* e = r->GetComponent<LeaderboardEntry>();
        // Skips children that are not entries, and rows already marked for destruction but still
        // attached, which would otherwise be counted as well.
        if (!e || r->destroying()) continue;
        // Whether a row is the player's own is judged by its object name, the visible sign that
        // the separate look was used.
        rows.push_back({e->userNameText->shownText(), e->userScoreText->shownText(),
                        r->name() == "Leaderboard Entry Own"});
    }
    EXPECT_TRUE(g.press("Close"));
    return rows;
}

TEST_F(Leaderboard, TwoProfilesPlayAndTheListShowsBothRanked) {
    const std::string data = dir.string();
    // Each call builds a new game on the same directory, so what a later call lists from earlier
    // runs must have come from disk.
    auto rows = PlayAndList(data, "Ana", 12.5f);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Ana");
    EXPECT_TRUE(rows[0].own);

    rows = PlayAndList(data, "Ben", 15.0f);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Ben");
    EXPECT_EQ(rows[0].score, "15.00m");
    EXPECT_TRUE(rows[0].own) << "the signed-in player's row has its own look";
    EXPECT_EQ(rows[1].name, "Ana");
    EXPECT_EQ(rows[1].score, "12.50m");
    EXPECT_FALSE(rows[1].own);

    // Ana's 3.0 leaves her 12.50m in second place, but the own look moves back to her row because
    // she is signed in again.
    rows = PlayAndList(data, "Ana", 3.0f);  // a lower score changes nothing
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Ben");
    EXPECT_EQ(rows[1].score, "12.50m");
    EXPECT_TRUE(rows[1].own);
}

}  // namespace
}  // namespace cc

namespace cc {
namespace {

// Taps the title's play button, then keeps tapping every `every` frames (the ball soon dies).
std::string TapScript(int every) {
    std::string s = "{\"format\": \"cannonclimb-input\", \"version\": 1}\n";
    // One tap is two events, down at frame f and up at f + 2. The spacing passed in must stay
    // above 2 to keep the lines in frame order.
    auto tap = [&](int f, float x, float y) {
        for (const char* e : {"pointer_down", "pointer_up"}) {
            s += "{\"f\": " + std::to_string(f) + ", \"e\": \"" + e +
                 "\", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}\n";
            f += 2;
        }
    };
    tap(80, 270, 480);
    // With a spacing of 23 the last tap starts at frame 2991, with 41 at 2965, so both scripts end
    // inside the 3000 frames the runs are given.
    for (int f = 300; f < 3000; f += every) tap(f, 270, 300);
    return s;
}

TEST_F(Leaderboard, FromInputFilesTwoProfilesPostTheirRunsToTheBoard) {
    const std::string data = path("data");
    ASSERT_EQ(run({"--data-dir", data, "prefs", "set", "TUTORIAL_LEVEL_SEEN", "1"}).exitCode, 0);
    // Different spacings give the two profiles different runs.
    for (const auto& [name, every] : {std::pair{"Ana", 23}, std::pair{"Ben", 41}}) {
        const std::string script = path(std::string(name) + ".jsonl");
        { std::ofstream(script) << TapScript(every); }
        runReport({"--profile", name, "--input", script, "--frames", "3000"});
    }
    RunResult r = run({"--data-dir", data, "leaderboard"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Both ended runs are on the board, ranked; Ben signed in last.
    std::istringstream lines(r.out);
    std::vector<std::string> rows;
    for (std::string l; std::getline(lines, l);) rows.push_back(l);
    // Four lines: the heading, two players and the footnote.
    ASSERT_EQ(rows.size(), 4u) << r.out;
    // The scores come from real play and are not fixed, so either player may lead. The star must
    // follow Ben to whichever place he has.
    const bool benFirst = rows[1].find("Ben") != std::string::npos;
    EXPECT_NE(rows[benFirst ? 2 : 1].find("Ana"), std::string::npos) << r.out;
    EXPECT_EQ(rows[benFirst ? 1 : 2].substr(0, 2), benFirst ? "1*" : "2*") << r.out;
}

}  // namespace
}  // namespace cc

namespace cc {
namespace {

// A data dir past the first launch's tutorial (in the test's directory).
std::string SeenTutorial(const std::string& data) {
    // The directory must exist before the preferences are saved into it. The path is returned so
    // that the call can initialise the caller's constant.
    std::filesystem::create_directories(data);
    PrefStore p(data);
    p.SetInt("TUTORIAL_LEVEL_SEEN", 1);
    p.Save();
    return data;
}

// The title's button opens the list; its profile strip signs out (the list says to sign in) and
// back in (the list loads again).
TEST_F(Leaderboard, TheListsProfileStripSignsOutAndIn) {
    const std::string data = SeenTutorial(path("data"));
    TitleGame g(data);
    PlatformManager::SelectProfile(g.w, "Ana");
    ASSERT_TRUE(g.waitFor(GAME_MENU::MAIN));
    ASSERT_TRUE(g.press("Leaderboard"));
    ASSERT_TRUE(g.waitFor(GAME_MENU::LEADERBOARD));
    GameObject* message = g.inMenu("Message");
    ASSERT_TRUE(message);
    const UiLabel* text = g.inMenu("Message")->GetComponentInChildren<UiLabel>(true);
    EXPECT_TRUE(message->activeSelf());
    // Compares the localization term rather than the shown text, so wording and language do not
    // matter.
    EXPECT_EQ(text->term, "BOARD_EMPTY") << "no fake rows: nothing was posted here";
    EXPECT_EQ(g.inMenu("Who")->GetComponent<UiLabel>()->shownText(), "Playing as Ana");

    ASSERT_TRUE(g.press("Sign Out"));
    EXPECT_FALSE(PlatformManager::Current(g.w)->Authenticated());
    EXPECT_EQ(text->term, "BOARD_SIGN_IN_FIRST");
    EXPECT_TRUE(g.inMenu("Sign In")->activeSelf());
    EXPECT_FALSE(g.inMenu("Sign Out")->activeSelf());
    // If this post were stored, the list would show a row after signing in again; the BOARD_EMPTY
    // check below proves it was dropped.
    PlatformManager::Current(g.w)->PostToLeaderboard(900);  // signed out: not posted
    ASSERT_TRUE(g.press("Sign In"));
    g.step(3);
    EXPECT_TRUE(PlatformManager::Current(g.w)->Authenticated());
    EXPECT_EQ(text->term, "BOARD_EMPTY");
    EXPECT_TRUE(g.inMenu("Sign Out")->activeSelf());
    ASSERT_TRUE(g.press("Close"));
    EXPECT_TRUE(g.waitFor(GAME_MENU::MAIN));
}

}  // namespace
}  // namespace cc

namespace cc {
namespace {

// The name panel: typed on its keys, kept with OK; a refused name keeps the panel open.
TEST_F(Leaderboard, ThePlayerTypesANewNameOnTheNamePanel) {
    const std::string data = SeenTutorial(path("data"));
    TitleGame g(data);
    PlatformManager::SelectProfile(g.w, "Ana");
    ASSERT_TRUE(g.waitFor(GAME_MENU::MAIN));
    ASSERT_TRUE(g.press("Leaderboard"));
    ASSERT_TRUE(g.waitFor(GAME_MENU::LEADERBOARD));
    ASSERT_TRUE(g.press("Edit Name"));
    GameObject* panel = g.inMenu("Name Panel");
    ASSERT_TRUE(panel && panel->activeSelf());
    // The panel opens holding the current name, so three presses erase "Ana" and leave it empty.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(g.press("Backspace"));
    ASSERT_TRUE(g.press("OK"));
    EXPECT_TRUE(panel->activeSelf()) << "an empty name is refused";
    // The panel sets the case itself: Z, O, E, space, B becomes "Zoe B", with a capital only at
    // the start of each word.
    for (const char* k : {"Key Z", "Key O", "Key E", "Key Space", "Key B"}) ASSERT_TRUE(g.press(k));
    ASSERT_TRUE(g.press("OK"));
    EXPECT_FALSE(panel->activeSelf());
    g.step();
    EXPECT_EQ(PlatformManager::InstanceIn(g.w)->UserName(), "Zoe B");
    EXPECT_EQ(g.inMenu("Who")->GetComponent<UiLabel>()->shownText(), "Playing as Zoe B");
    // A separate store on the same directory shows that the new name reached the disk, not just
    // the running game.
    LeaderboardStore db(data);
    ASSERT_TRUE(db.FindProfileByName("Zoe B")) << "stored";
}

// The same panel from a keyboard: it asks for text while open, takes letters, digits and
// spaces (not other characters), Backspace rubs out, Enter keeps the name, Escape leaves it.
TEST_F(Leaderboard, ANameCanBeTypedOnAKeyboard) {
    const std::string data = SeenTutorial(path("data"));
    TitleGame g(data);
    PlatformManager::SelectProfile(g.w, "Ana");
    ASSERT_TRUE(g.waitFor(GAME_MENU::MAIN));
    EXPECT_FALSE(g.w.input().textRequested()) << "no text wanted on the title";
    ASSERT_TRUE(g.press("Leaderboard"));
    ASSERT_TRUE(g.waitFor(GAME_MENU::LEADERBOARD));
    ASSERT_TRUE(g.press("Edit Name"));
    GameObject* panel = g.inMenu("Name Panel");
    ASSERT_TRUE(panel && panel->activeSelf());
    g.step();
    EXPECT_TRUE(g.w.input().textRequested());
    auto apply = [&](InputEvent e) { g.w.input().apply(e); };
    for (int i = 0; i < 3; ++i) g.key(Key::Backspace);
    InputEvent text;
    text.type = InputEvent::Type::Text;
    // From this text the panel keeps "Max 2": the first letter is raised, and the two punctuation
    // marks and the accented letter are dropped. Backspace then removes the 2, leaving "Max " with
    // its space.
    text.text = "max 2?!\u00e9";
    apply(text);
    g.step();
    g.key(Key::Backspace);
    EXPECT_EQ(panel->GetComponent<ProfileNamePanel>()->m_name, "Max ");
    g.key(Key::Space);  // Enter: the panel's OK
    EXPECT_FALSE(panel->activeSelf());
    g.step();
    // The trailing space is gone from the kept name, as a valid name cannot end in one.
    EXPECT_EQ(PlatformManager::InstanceIn(g.w)->UserName(), "Max");
    EXPECT_FALSE(g.w.input().textRequested()) << "the panel closed";
    // Escape leaves the panel, not the list.
    ASSERT_TRUE(g.press("Edit Name"));
    g.step();
    // Reuses the event, whose type is still Text. The typed Q must be thrown away by Escape,
    // leaving the name as "Max".
    text.text = "Q";
    apply(text);
    g.step();
    g.key(Key::Escape);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(g.active(), GAME_MENU::LEADERBOARD);
    EXPECT_EQ(PlatformManager::InstanceIn(g.w)->UserName(), "Max");
}

}  // namespace
}  // namespace cc
