// The inventory and the player statistics: store keys and fresh-install defaults, writes saved
// at once, the statistics cache, item names in data and the managers' survival across scenes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/FieldCodec.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "progression/InventoryManager.h"
#include "progression/StatisticManager.h"

using namespace cc;
namespace fs = std::filesystem;

namespace {

using Item = InventoryManager::INVENTORY;
using Stat = StatisticManager::STAT;

// A fresh data directory, removed afterwards.
class ScratchDir {
  public:
    // mkdtemp replaces the trailing X characters in place, so it needs the string's writable
    // buffer. The path is kept only on success and stays empty otherwise.
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "cc_inventory_XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    // An empty path means that no directory was made, so there is nothing to delete. The
    // error_code overload reports a failed removal without throwing, which a destructor must not
    // do.
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// One launch of the game on a data directory: its store, a world and both managers, each on
// its own long-lived object, past their first frame.
struct Launch {
    // Declared before the world because members are destroyed in reverse order: the world and its
    // managers go first, while the store they were given still exists.
    PrefStore prefs;
    World w;
    InventoryManager& inv;
    StatisticManager& stats;

    explicit Launch(const std::string& dir)
        : prefs(dir),
          inv(makeManager<InventoryManager>(w, prefs, "InventoryManager")),
          stats(makeManager<StatisticManager>(w, prefs, "StatisticManager")) {
        // The statistics manager drops its cached values when it first becomes active. Stepping
        // here puts that behind the test, so values a test reads afterwards stay cached.
        w.Step();
    }

    // Static because it runs in the constructor's initialiser list, before the object is complete.
    // The store is handed to the world ahead of AddComponent, so a manager never exists in a world
    // without one; setting the same store again for the second manager changes nothing.
    template <class T>
    static T& makeManager(World& w, PrefStore& prefs, const char* name) {
        w.setPrefs(&prefs);
        return w.CreateObject(name).AddComponent<T>();
    }
};

// What another process would read from the directory right now.
int savedInt(const ScratchDir& dir, const std::string& key, int def = -12345) {
    return PrefStore(dir.path()).GetInt(key, def);
}

}  // namespace

// ------------------------------------------------------------------ keys and defaults

TEST(InventoryKeys, EachItemIsStoredAsAnIntUnderItsMemberName) {
    // The numbers are written out because the numbering has a gap: 3 and 4 belong to no item.
    // Renaming a member changes the key its count is stored under.
    const struct {
        Item item;
        int value;
        const char* key;
    } cases[] = {
        {Item::CURRENCY, 0, "CURRENCY"},
        {Item::REVIVE, 1, "REVIVE"},
        {Item::HEADSTART, 2, "HEADSTART"},
        {Item::CHARACTER_EQUIPPED_ID, 5, "CHARACTER_EQUIPPED_ID"},
        {Item::XP, 6, "XP"},
        {Item::POWERUP_MAGNET, 7, "POWERUP_MAGNET"},
        {Item::POWERUP_BOOST, 8, "POWERUP_BOOST"},
        {Item::POWERUP_TREASURE, 9, "POWERUP_TREASURE"},
        {Item::POWERUP_SHIELD, 10, "POWERUP_SHIELD"},
        {Item::CHARACTER_BOX, 11, "CHARACTER_BOX"},
    };
    // Makes a newly added item fail here until it gets a row in the table.
    ASSERT_EQ(std::size(InventoryManager::kItems), std::size(cases));
    ScratchDir dir;
    Launch game(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(static_cast<int>(c.item), c.value);
        EXPECT_EQ(InventoryManager::KeyOf(c.item), c.key);
        EXPECT_EQ(InventoryManager::FromName(c.key), c.item);
        // Each item gets its own number, from 100 for CURRENCY to 111 for CHARACTER_BOX, so two
        // items sharing a key would not go unnoticed.
        game.inv.SetQty(c.item, 100 + c.value);
        const PrefStore::Value* v = game.prefs.find(c.key);
        // Stops the test before the pointer is dereferenced below.
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(std::holds_alternative<int>(*v));
        EXPECT_EQ(std::get<int>(*v), 100 + c.value);
    }
    // One key for each row: no two items share a key, and the managers have stored nothing of
    // their own.
    EXPECT_EQ(game.prefs.keys().size(), std::size(cases));
    EXPECT_FALSE(InventoryManager::FromName("currency"));  // keys are case-sensitive
}

TEST(StatisticKeys, EachStatisticIsStoredUnderItsMemberNameAndMaxIsTheirCount) {
    const struct {
        Stat stat;
        const char* key;
        bool isFloat;
    } cases[] = {
        {Stat::BEST_DISTANCE, "BEST_DISTANCE", true},
        {Stat::MAX_LEVEL_COMPLETED, "MAX_LEVEL_COMPLETED", false},
        {Stat::MAX_LEVEL_UNLOCKED_SEEN, "MAX_LEVEL_UNLOCKED_SEEN", false},
        {Stat::TUTORIAL_LEVEL_SEEN, "TUTORIAL_LEVEL_SEEN", false},
        {Stat::TUTORIAL_PAN_COMPLETE, "TUTORIAL_PAN_COMPLETE", false},
        {Stat::GAME_COUNT, "GAME_COUNT", false},
        {Stat::SESSION_COUNT, "SESSION_COUNT", false},
        {Stat::DISABLED_MUSIC, "DISABLED_MUSIC", false},
        {Stat::DISABLED_SFX, "DISABLED_SFX", false},
    };
    ASSERT_EQ(static_cast<size_t>(StatisticManager::kCount), std::size(cases));
    // MAX is the number of statistics, not one of them, so it must stay last in the enumeration.
    EXPECT_EQ(static_cast<int>(Stat::MAX), 9);
    ScratchDir dir;
    Launch game(dir.path());
    int value = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The counter requires the statistics to be numbered from 0 without gaps, in the order of
        // the table.
        EXPECT_EQ(static_cast<int>(c.stat), value++);
        EXPECT_EQ(StatisticManager::KeyOf(c.stat), c.key);
        EXPECT_EQ(StatisticManager::FromName(c.key), c.stat);
        // The overload of Set chosen by the argument decides the stored type, which is why the two
        // branches cannot be folded into one conditional expression: that would turn the 7 into a
        // float.
        if (c.isFloat)
            game.stats.Set(c.stat, 2.5f);
        else
            game.stats.Set(c.stat, 7);
        const PrefStore::Value* v = game.prefs.find(c.key);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(std::holds_alternative<float>(*v), c.isFloat);
    }
    // MAX is never stored.
    game.stats.Set(Stat::MAX, 3);
    // Getting back -4, the caller's default, shows that the 3 was not kept in the cache either.
    EXPECT_EQ(game.stats.GetInt(Stat::MAX, -4), -4);
    EXPECT_EQ(game.prefs.keys().size(), std::size(cases));
    EXPECT_FALSE(StatisticManager::FromName("MAX"));
}

TEST(InventoryDefaults, AFreshInstallReadsTheDefaultOfEveryKeyAndStoresNothing) {
    ScratchDir dir;
    Launch game(dir.path());
    // Any nonzero number serves here; it proves that the caller's default comes back rather than
    // the 0 used for counts.
    constexpr int kDefaultCharacterHash = 0x5eed1234;
    // Inventory counts: an absent key is 0.
    for (Item item : InventoryManager::kItems) {
        // Its default belongs to the caller, so it is checked separately below instead of being
        // read as a count.
        if (item == Item::CHARACTER_EQUIPPED_ID) continue;
        SCOPED_TRACE(InventoryManager::KeyOf(item));
        EXPECT_EQ(game.inv.GetQty(item), 0);
    }
    // The equipped character is an identity with the caller's default.
    EXPECT_EQ(game.inv.GetStatInt(Item::CHARACTER_EQUIPPED_ID, kDefaultCharacterHash),
              kDefaultCharacterHash);
    EXPECT_FLOAT_EQ(game.inv.GetStatFloat(Item::XP, 1.5f), 1.5f);
    // A character that was never unlocked.
    EXPECT_EQ(game.inv.GetQty("SomeCharacter"), 0);

    // Statistics with the defaults the game reads them with.
    EXPECT_EQ(game.stats.GetFloat(Stat::BEST_DISTANCE, 0.f), 0.f);
    const struct {
        Stat stat;
        int def;
    } ints[] = {
        {Stat::MAX_LEVEL_COMPLETED, -1}, {Stat::MAX_LEVEL_UNLOCKED_SEEN, 0},
        {Stat::TUTORIAL_LEVEL_SEEN, 0},  {Stat::TUTORIAL_PAN_COMPLETE, 0},
        {Stat::GAME_COUNT, 0},           {Stat::SESSION_COUNT, 0},
        {Stat::DISABLED_MUSIC, 0},       {Stat::DISABLED_SFX, 0},
    };
    // The -1 for MAX_LEVEL_COMPLETED is the telling row: a manager that ignored the default and
    // answered 0 would pass all the others.
    for (const auto& c : ints) {
        SCOPED_TRACE(StatisticManager::KeyOf(c.stat));
        EXPECT_EQ(game.stats.GetInt(c.stat, c.def), c.def);
    }
    // Reading never writes.
    EXPECT_TRUE(game.prefs.keys().empty());
    // Stronger than an empty key list: not even an empty file may appear on disk.
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / PrefStore::kFileName));
}

// ------------------------------------------------------------------ inventory

TEST(InventoryWrites, EveryWriteIsSavedAtOnce) {
    ScratchDir dir;
    Launch game(dir.path());

    // Adding to an absent key starts from 0, so the store goes from nothing to 250 and then, with
    // -100, to 150.
    game.inv.AddQty(InventoryManager::CURRENCY, 250);  // members reachable from the class
    EXPECT_EQ(savedInt(dir, "CURRENCY"), 250);
    game.inv.AddQty(Item::CURRENCY, -100);
    EXPECT_EQ(savedInt(dir, "CURRENCY"), 150);
    EXPECT_EQ(game.inv.GetQty(Item::CURRENCY), 150);

    game.inv.SetQty(Item::REVIVE, 3);
    EXPECT_EQ(savedInt(dir, "REVIVE"), 3);

    game.inv.SetQty("Ninja", 1);  // a character unlock flag
    EXPECT_EQ(savedInt(dir, "Ninja"), 1);
    EXPECT_EQ(game.inv.GetQty("Ninja"), 1);

    // Identities use the whole int range, so a negative one must pass through unchanged.
    game.inv.SetStat(Item::CHARACTER_EQUIPPED_ID, -123456789);
    EXPECT_EQ(savedInt(dir, "CHARACTER_EQUIPPED_ID"), -123456789);
    EXPECT_EQ(game.inv.GetStatInt(Item::CHARACTER_EQUIPPED_ID, 0), -123456789);

    game.inv.SetStat(Item::XP, 0.25f);
    // Read through a separate store, which shows that the fraction was saved as a float and not
    // cut down to an int.
    EXPECT_FLOAT_EQ(PrefStore(dir.path()).GetFloat("XP", -1.f), 0.25f);
    EXPECT_FLOAT_EQ(game.inv.GetStatFloat(Item::XP, -1.f), 0.25f);
    EXPECT_EQ(game.inv.GetQty(Item::XP), 0);  // a float is not read as a count
}

TEST(InventoryWrites, SpendingMoreThanIsHeldLeavesANegativeCount) {
    ScratchDir dir;
    Launch game(dir.path());
    game.inv.SetQty(Item::CURRENCY, 120);
    // Nothing clamps at zero: 120 - 300 = -180 is stored as it is. Code that sells something has
    // to compare the price with the count before calling AddQty.
    game.inv.AddQty(Item::CURRENCY, -300);  // the character box takes its price regardless
    EXPECT_EQ(game.inv.GetQty(Item::CURRENCY), -180);
    EXPECT_EQ(savedInt(dir, "CURRENCY"), -180);

    game.inv.AddQty(Item::HEADSTART, -1);  // from nothing
    EXPECT_EQ(game.inv.GetQty(Item::HEADSTART), -1);
    // The debt counts in later additions: -1 + 3 = 2.
    game.inv.AddQty(Item::HEADSTART, 3);
    EXPECT_EQ(savedInt(dir, "HEADSTART"), 2);
}

TEST(InventoryWrites, ReadsAreNotCached) {
    ScratchDir dir;
    Launch game(dir.path());
    game.inv.SetQty(Item::REVIVE, 2);
    game.prefs.SetInt("REVIVE", 9);  // written by someone else
    EXPECT_EQ(game.inv.GetQty(Item::REVIVE), 9);
    // AddQty also reads the store afresh: 9 - 1 = 8. Had it used the 2 set earlier, the result
    // would be 1.
    game.inv.AddQty(Item::REVIVE, -1);
    EXPECT_EQ(savedInt(dir, "REVIVE"), 8);
}

TEST(InventoryWrites, ItemsSurviveARelaunch) {
    ScratchDir dir;
    {
        // The inner scope ends the first launch, store included, before the second one opens the
        // directory.
        Launch first(dir.path());
        first.inv.AddQty(Item::POWERUP_SHIELD, 1);
        first.inv.AddQty(Item::POWERUP_SHIELD, 1);
        first.inv.SetQty("Robot", 1);
    }
    Launch second(dir.path());
    EXPECT_EQ(second.inv.GetQty(Item::POWERUP_SHIELD), 2);
    EXPECT_EQ(second.inv.GetQty("Robot"), 1);
}

// Item-typed fields of components (shop buttons, prizes, labels) name the item in data.
TEST(InventoryFields, ItemsAreReadAndWrittenByMemberName) {
    PlainLoadContext ctx;
    for (Item item : InventoryManager::kItems) {
        const nlohmann::json j = Codec<Item>::write(item);
        SCOPED_TRACE(j.dump());
        EXPECT_EQ(j, InventoryManager::KeyOf(item));
        // Starts from a fixed item, so for every item but CURRENCY itself the read has to change
        // the variable to pass.
        Item back = Item::CURRENCY;
        Codec<Item>::read(j, back, ctx);
        EXPECT_EQ(back, item);
    }
    // The unused values 3 and 4 and anything not spelled as a member are refused.
    for (const nlohmann::json& bad : {nlohmann::json("3"), nlohmann::json(3), nlohmann::json("xp"),
                                      nlohmann::json(""), nlohmann::json(nullptr)}) {
        SCOPED_TRACE(bad.dump());
        // Preset to a valid item, so the check after the catch can show that a refused value
        // leaves the target untouched.
        Item v = Item::REVIVE;
        try {
            Codec<Item>::read(bad, v, ctx);
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            // None of the refused values contains this name, so finding it means that the message
            // lists the accepted names.
            EXPECT_NE(std::string(e.reason()).find("CHARACTER_BOX"), std::string::npos)
                << e.reason();
        }
        EXPECT_EQ(v, Item::REVIVE);
    }
}

// ------------------------------------------------------------------ statistics

TEST(StatisticCache, IncrementsAreSavedAtOnceAndSurviveARelaunch) {
    ScratchDir dir;
    {
        Launch game(dir.path());
        // Each round reads, adds one and writes back: 0 to 1, 1 to 2, 2 to 3. It works only
        // because a Set is visible to the very next read.
        for (int run = 0; run < 3; ++run)
            game.stats.Set(Stat::GAME_COUNT, game.stats.GetInt(Stat::GAME_COUNT, 0) + 1);
        EXPECT_EQ(game.stats.GetInt(Stat::GAME_COUNT, 0), 3);
        EXPECT_EQ(savedInt(dir, "GAME_COUNT"), 3);

        game.stats.Set(Stat::BEST_DISTANCE, 41.75f);
        EXPECT_FLOAT_EQ(PrefStore(dir.path()).GetFloat("BEST_DISTANCE"), 41.75f);

        // The read yields -1 on a fresh directory, so max(-1, 4) stores 4. Taking the maximum
        // keeps a replay of an earlier level from lowering the record.
        const int completed = game.stats.GetInt(Stat::MAX_LEVEL_COMPLETED, -1);
        game.stats.Set(Stat::MAX_LEVEL_COMPLETED, std::max(completed, 4));
    }
    Launch again(dir.path());
    EXPECT_EQ(again.stats.GetInt(Stat::GAME_COUNT, 0), 3);
    EXPECT_FLOAT_EQ(again.stats.GetFloat(Stat::BEST_DISTANCE, 0.f), 41.75f);
    EXPECT_EQ(again.stats.GetInt(Stat::MAX_LEVEL_COMPLETED, -1), 4);
}

TEST(StatisticCache, AStatisticIsReadFromTheStoreOnceOnly) {
    ScratchDir dir;
    Launch game(dir.path());
    game.prefs.SetInt("SESSION_COUNT", 5);
    // The first read fills the cache. The 50 written straight to the store afterwards therefore
    // stays unseen, unlike in the inventory, which reads the store each time.
    EXPECT_EQ(game.stats.GetInt(Stat::SESSION_COUNT, 0), 5);
    game.prefs.SetInt("SESSION_COUNT", 50);  // changed behind the manager's back
    EXPECT_EQ(game.stats.GetInt(Stat::SESSION_COUNT, 0), 5);

    // Written with Set: visible to the next read without the store.
    game.stats.Set(Stat::SESSION_COUNT, 6);
    // With the key gone, a 6 can only come from the cache. The float read after it uses the same
    // cached value, although it was set as an int.
    game.prefs.DeleteKey("SESSION_COUNT");
    EXPECT_EQ(game.stats.GetInt(Stat::SESSION_COUNT, 0), 6);
    EXPECT_FLOAT_EQ(game.stats.GetFloat(Stat::SESSION_COUNT, 0.f), 6.f);
}

TEST(StatisticCache, TheFirstDefaultSticksForTheProcess) {
    ScratchDir dir;
    Launch game(dir.path());
    EXPECT_EQ(game.stats.GetInt(Stat::MAX_LEVEL_COMPLETED, -1), -1);
    // The -1 of the first call was cached for the missing key, so the 7 is ignored. All readers of
    // a statistic should therefore pass the same default, or the result depends on who asks first.
    EXPECT_EQ(game.stats.GetInt(Stat::MAX_LEVEL_COMPLETED, 7), -1);
    EXPECT_TRUE(game.prefs.keys().empty());
}

TEST(StatisticCache, IntsAreHeldAsFloatsAndTruncatedTowardZero) {
    ScratchDir dir;
    {
        Launch game(dir.path());
        // A float has 24 significant bits, so 16777217 is not representable and rounds to 16777216
        // in the cache.
        game.stats.Set(Stat::GAME_COUNT, 16777217);  // 2^24 + 1
        EXPECT_EQ(game.stats.GetInt(Stat::GAME_COUNT, 0), 16777216);
        EXPECT_EQ(savedInt(dir, "GAME_COUNT"), 16777217);  // the store keeps it exactly

        game.stats.Set(Stat::BEST_DISTANCE, -2.75f);
        // Truncation drops the fraction: -2.75 becomes -2, where rounding down would give -3.
        EXPECT_EQ(game.stats.GetInt(Stat::BEST_DISTANCE, 0), -2);
        game.stats.Set(Stat::BEST_DISTANCE, 2.75f);
        EXPECT_EQ(game.stats.GetInt(Stat::BEST_DISTANCE, 0), 2);
        // As a float this becomes 2147483648, one more than an int can hold, and converting that
        // directly is undefined in C++. The expected result is the largest int, so the read has to
        // limit the value first.
        game.stats.Set(Stat::SESSION_COUNT, 2147483647);  // rounds up past the int range
        EXPECT_EQ(game.stats.GetInt(Stat::SESSION_COUNT, 0), 2147483647);
    }
    Launch again(dir.path());
    // The store still holds 16777217, but reading fills the float cache, so the exact number does
    // not come back through the manager after a relaunch.
    EXPECT_EQ(again.stats.GetInt(Stat::GAME_COUNT, 0), 16777216);  // read back through a float
}

TEST(StatisticCache, ToggleWritesTheNegationOfTheCurrentValue) {
    ScratchDir dir;
    Launch game(dir.path());
    // Any value above 0 counts as on. An absent key reads as 0, so the first toggle on a fresh
    // directory writes 1.
    auto toggle = [&](Stat s) { game.stats.Set(s, game.stats.GetInt(s, 0) > 0 ? 0 : 1); };
    toggle(Stat::DISABLED_MUSIC);
    EXPECT_EQ(savedInt(dir, "DISABLED_MUSIC"), 1);
    EXPECT_EQ(game.stats.GetInt(Stat::DISABLED_SFX, 0), 0);  // the other switch is untouched
    toggle(Stat::DISABLED_MUSIC);
    EXPECT_EQ(savedInt(dir, "DISABLED_MUSIC"), 0);
    EXPECT_EQ(game.stats.GetInt(Stat::DISABLED_MUSIC, 0), 0);
}

TEST(StatisticCache, ValuesReadBeforeTheManagerFirstBecomesActiveAreReadAgain) {
    ScratchDir dir;
    // Built by hand instead of with Launch, whose constructor already steps the world and would
    // leave no moment before the manager's first frame.
    PrefStore prefs(dir.path());
    World w;
    w.setPrefs(&prefs);
    auto& stats = w.CreateObject("StatisticManager").AddComponent<StatisticManager>();
    prefs.SetInt("TUTORIAL_LEVEL_SEEN", 0);
    EXPECT_EQ(stats.GetInt(Stat::TUTORIAL_LEVEL_SEEN, 0), 0);  // before its first frame
    // The 0 read above is cached by now. The step makes the manager active and drops that cache,
    // so the last read finds this 1; without the drop it would still be 0.
    prefs.SetInt("TUTORIAL_LEVEL_SEEN", 1);
    w.Step();
    EXPECT_EQ(stats.GetInt(Stat::TUTORIAL_LEVEL_SEEN, 0), 1);
}

// ------------------------------------------------------------------ lifetime

// Both managers behave alike: the first survives scene loads, a copy arriving with a later
// scene removes its own object, and the survivor keeps what it had.
TEST(InventoryLifetime, ManagersSurviveSceneLoadsAndLaterCopiesRemoveThemselves) {
    ScratchDir dir;
    Launch game(dir.path());
    game.stats.Set(Stat::GAME_COUNT, 4);
    // An ordinary object for contrast: its disappearance proves that the unload took effect and
    // that the managers were spared by it.
    game.w.CreateObject("SceneStuff");
    game.w.UnloadScene();
    game.w.Step();
    EXPECT_EQ(game.w.Find("SceneStuff"), nullptr);
    EXPECT_EQ(InventoryManager::InstanceIn(game.w), &game.inv);
    EXPECT_EQ(StatisticManager::InstanceIn(game.w), &game.stats);

    // The next scene brings its own copies (under a parent, as in a scene file).
    GameObject& scene = game.w.CreateObject("Scene");
    GameObject& invCopy = game.w.CreateObject("InventoryCopy", &scene);
    invCopy.AddComponent<InventoryManager>();
    game.w.CreateObject("StatisticCopy").AddComponent<StatisticManager>();
    game.prefs.SetInt("GAME_COUNT", 40);  // a copy's start must not clear the survivor's cache
    // Two steps leave the copies time both to start and to be removed before the lookups below.
    game.w.Step();
    game.w.Step();
    EXPECT_EQ(game.w.Find("InventoryCopy"), nullptr);
    EXPECT_EQ(game.w.Find("StatisticCopy"), nullptr);
    EXPECT_NE(game.w.Find("Scene"), nullptr);  // only the copy's own object goes
    EXPECT_EQ(InventoryManager::InstanceIn(game.w), &game.inv);
    EXPECT_EQ(StatisticManager::InstanceIn(game.w), &game.stats);
    // The cache still holds the 4 set at the start. A 40 here would mean that a copy's start had
    // made the survivor read the store again.
    EXPECT_EQ(game.stats.GetInt(Stat::GAME_COUNT, 0), 4);

    // And again across the following scene load.
    game.w.UnloadScene();
    game.w.Step();
    // The parent outlived the removal of its child copy but belongs to the scene, so this unload
    // takes it away.
    EXPECT_EQ(game.w.Find("Scene"), nullptr);
    EXPECT_EQ(InventoryManager::InstanceIn(game.w), &game.inv);
    EXPECT_EQ(StatisticManager::InstanceIn(game.w), &game.stats);
    // The survivor must still work after two unloads: its write has to reach the store on disk,
    // not just its own memory.
    game.inv.AddQty(Item::CURRENCY, 10);
    EXPECT_EQ(savedInt(dir, "CURRENCY"), 10);
}

TEST(InventoryLifetime, TwoWorldsKeepTheirOwnManagersAndStores) {
    ScratchDir dirA, dirB;
    Launch a(dirA.path());
    Launch b(dirB.path());
    // The instance is looked up per world. A single process-wide instance would make the second
    // launch remove its own managers as copies.
    EXPECT_EQ(InventoryManager::InstanceIn(a.w), &a.inv);
    EXPECT_EQ(InventoryManager::InstanceIn(b.w), &b.inv);
    a.inv.SetQty(Item::CURRENCY, 5);
    a.stats.Set(Stat::GAME_COUNT, 2);
    EXPECT_EQ(b.inv.GetQty(Item::CURRENCY), 0);
    EXPECT_EQ(b.stats.GetInt(Stat::GAME_COUNT, 0), 0);
    // Getting the marker default back means that the key is absent from the second directory,
    // which is stricter than the count of 0 read above.
    EXPECT_EQ(savedInt(dirB, "CURRENCY"), -12345);
}
