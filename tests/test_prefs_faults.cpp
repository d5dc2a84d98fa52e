// Hostile and unlucky preference stores, driven through the real loader, the real `cannonclimb
// prefs` command and the real game: files that nest too deep or hold numbers the parser cannot
// hold, bytes that are not UTF-8, values that are not finite, stores that are not regular
// files or cannot be read, several writers at once, and values stored with the wrong type.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/PrefStore.h"
#include "platform/app/Options.h"
#include "platform/app/Session.h"
#include "tests/ProgramRun.h"
#include "tests/StoreFile.h"

namespace fs = std::filesystem;

namespace {

using namespace cc::testing_support;
using cc::PrefStore;

const std::string kE2eData = std::string(CC_TEST_DATA_DIR) + "/e2e/";

std::string nested(int depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string s;
    s.reserve(static_cast<std::size_t>(depth) * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

struct HostileStore {
    const char* name;
    std::string text;
    const char* reason;  // part of the report
};

// Small store files that broke the loader, or that it read wrongly, each with what the report
// must say. All of them are damaged files: kept aside, play goes on from defaults.
std::vector<HostileStore> hostileStores() {
    const std::string head = R"({"format":"cannonclimb-prefs","version":1,"checksum":"0",)";
    return {
        {"arrays 100,000 deep in a value",
         head + R"("values":{"K":)" + nested(100000, "[", "1", "]") + "}}", "nested"},
        {"objects 100,000 deep around the store", nested(100000, R"({"a":)", "1", "}"), "nested"},
        {"a checksummed entry 20 deep",
         storeFile(R"({"K":{"int":)" + nested(20, "[", "", "]") + "}}"), "nested"},
        {"1e999 as a float", storeFile(R"({"BEST_DISTANCE":{"float":1e999}})"), "number"},
        {"-1e999 as the version", R"({"format":"cannonclimb-prefs","version":-1e999})", "number"},
        {"1e999 as a key's only content", R"({"format":"cannonclimb-prefs","x":1e999})", "number"},
        {"1e300 as a float", storeFile(R"({"BEST_DISTANCE":{"float":1e+300}})"), "bad entry"},
        {"3.5e38 as a float", storeFile(R"({"BEST_DISTANCE":{"float":3.5e+38}})"), "bad entry"},
        {"inf as a float", storeFile(R"({"BEST_DISTANCE":{"float":"inf"}})"), "bad entry"},
        {"nan as a float", storeFile(R"({"BEST_DISTANCE":{"float":"nan"}})"), "bad entry"},
        {"byte 0xFF in a key", storeFile("{\"\xff\":{\"int\":1}}"), "not valid JSON"},
        {"an overlong NUL in a string", storeFile("{\"s\":{\"string\":\"\xc0\x80\"}}"),
         "not valid JSON"},
    };
}

class PrefsFaultsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        data = path("data");
        fs::create_directories(data);
    }

    std::string store() const { return data + "/prefs.json"; }
    void writeStore(const std::string& text) const {
        std::ofstream(store(), std::ios::binary | std::ios::trunc) << text;
    }
    RunResult prefs(std::vector<std::string> args, const std::string& envPrefix = "") const {
        args.insert(args.begin(), {"--data-dir", data, "prefs"});
        return run(args, envPrefix);
    }
    RunResult game(const std::string& envPrefix = "") const {
        return run({"--headless", "--frames", "5", "--data-dir", data}, envPrefix);
    }
    // Names in the data dir other than the store, its lock and the command's stderr capture.
    std::vector<std::string> asideCopies() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(data)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("prefs.json.corrupt-", 0) == 0) out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    void clearData() const {
        for (const auto& e : fs::directory_iterator(data)) fs::remove_all(e.path());
    }

    std::string data;
};

TEST_F(PrefsFaultsTest, HostileStoreFilesAreKeptAsideByTheLoader) {
    for (const HostileStore& c : hostileStores()) {
        SCOPED_TRACE(c.name);
        clearData();
        writeStore(c.text);
        std::vector<std::string> reports;
        PrefStore prefs(data, [&](const std::string& m) { reports.push_back(m); });
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(c.reason), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find("moved to"), std::string::npos) << reports[0];
        EXPECT_FALSE(prefs.unreadable());
        EXPECT_TRUE(prefs.keys().empty());
        EXPECT_EQ(prefs.GetFloat("BEST_DISTANCE", -1.0f), -1.0f);
        auto aside = asideCopies();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(data + "/" + aside[0]), c.text);
        ASSERT_TRUE(prefs.SetInt("CURRENCY", 3));
        ASSERT_TRUE(prefs.Save()) << prefs.lastError();
        EXPECT_EQ(PrefStore(data).GetInt("CURRENCY", 0), 3);
    }
}

TEST_F(PrefsFaultsTest, HostileStoreFilesAreKeptAsideByThePrefsCommandAndTheGame) {
    for (const HostileStore& c : hostileStores()) {
        SCOPED_TRACE(c.name);
        clearData();
        writeStore(c.text);
        RunResult dump = prefs({"dump"});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        EXPECT_EQ(dump.out, "{}\n");
        EXPECT_NE(dump.err.find(c.reason), std::string::npos) << dump.err;
        EXPECT_NE(dump.err.find("moved to"), std::string::npos) << dump.err;

        writeStore(c.text);
        RunResult set = prefs({"set", "CURRENCY", "5"});
        EXPECT_EQ(set.exitCode, 0) << set.err;
        EXPECT_EQ(prefs({"get", "CURRENCY"}).out, "5\n");

        writeStore(c.text);
        RunResult played = game();
        EXPECT_EQ(played.exitCode, 0) << played.err;
        EXPECT_NE(played.err.find("moved to"), std::string::npos) << played.err;
        auto aside = asideCopies();
        ASSERT_EQ(aside.size(), 3u);
        for (const auto& name : aside) EXPECT_EQ(readFile(data + "/" + name), c.text);
        RunResult after = prefs({"dump"});
        EXPECT_EQ(after.exitCode, 0);
        EXPECT_TRUE(after.err.empty()) << after.err;  // the game wrote a sound store
    }
}

TEST_F(PrefsFaultsTest, KeysAndValuesThatAreNotUtf8AreRefusedAndTheStoreKept) {
    const std::string original =
        storeFile(R"({"BEST_DISTANCE":{"float":1234.5},"CURRENCY":{"int":250}})");
    writeStore(original);
    const std::vector<std::vector<std::string>> refused = {
        {"set", "\xff", "1"},
        {"set", "\xfe", "2"},
        {"set", "--int", "k\xed\xa0\x80", "3"},  // a surrogate
        {"set", "name", "Ada \xff"},
        {"set", "--string", "name", "\xc0\x80"},  // an overlong NUL
        {"set", "name", "\xe2\x82"},              // cut short
        {"get", "\xff"},
        {"delete", "\xfe"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args[1]);
        RunResult r = prefs(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("not valid UTF-8"), std::string::npos) << r.err;
    }
    EXPECT_EQ(readFile(store()), original);
    EXPECT_TRUE(asideCopies().empty());
    RunResult dump = prefs({"dump"});
    EXPECT_EQ(dump.out, "{\"BEST_DISTANCE\": 1234.5, \"CURRENCY\": 250}\n") << dump.err;

    // Text in any script is fine.
    ASSERT_EQ(prefs({"set", "n\xc3\xa4me", "\xf0\x9f\x8e\x88"}).exitCode, 0);
    EXPECT_EQ(prefs({"get", "n\xc3\xa4me"}).out, "\xf0\x9f\x8e\x88\n");
}

TEST_F(PrefsFaultsTest, ValuesThatAreNotFiniteFloatsAreRefused) {
    const std::string original = storeFile(R"({"BEST_DISTANCE":{"float":1234.5}})");
    writeStore(original);
    const std::vector<std::vector<std::string>> refused = {
        {"set", "--float", "speed", "inf"},  {"set", "--float", "speed", "-inf"},
        {"set", "--float", "speed", "nan"},  {"set", "--float", "speed", "1e300"},
        {"set", "--float", "speed", "1e39"}, {"set", "speed", "1e300"},
        {"set", "BEST_DISTANCE", "1e300"},   {"set", "BEST_DISTANCE", "inf"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args.back());
        RunResult r = prefs(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(r.err.find("finite") != std::string::npos ||
                    r.err.find("range of a float") != std::string::npos)
            << r.err;
    }
    EXPECT_EQ(readFile(store()), original);
}

TEST_F(PrefsFaultsTest, ParallelPrefsSetsAllSurvive) {
    constexpr int kWriters = 20;
    std::vector<pid_t> pids;
    for (int i = 0; i < kWriters; ++i) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            const std::string key = "key" + std::to_string(i);
            const std::string value = std::to_string(i * 10);
            ::execl(CC_BINARY, CC_BINARY, "--data-dir", data.c_str(), "prefs", "set", key.c_str(),
                    value.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    PrefStore result(data);
    EXPECT_EQ(result.keys().size(), static_cast<std::size_t>(kWriters));
    for (int i = 0; i < kWriters; ++i)
        EXPECT_EQ(result.GetInt("key" + std::to_string(i), -1), i * 10) << i;
}

TEST_F(PrefsFaultsTest, ARunningGameHoldsItsDataDirectory) {
    writeStore(storeFile(R"({"CURRENCY":{"int":250}})"));
    cc::Options o;
    o.dataDir = data;
    std::ostringstream out, err;
    {
        cc::Session session(o, out, err);
        session.stepFrame();
        const std::string before = readFile(store());

        RunResult set = prefs({"set", "CURRENCY", "999"});
        EXPECT_EQ(set.exitCode, 1);
        EXPECT_NE(set.err.find("while the game runs"), std::string::npos) << set.err;
        EXPECT_NE(set.err.find("pid " + std::to_string(::getpid())), std::string::npos) << set.err;
        EXPECT_EQ(prefs({"delete", "CURRENCY"}).exitCode, 1);
        EXPECT_EQ(readFile(store()), before);

        // Reading goes on, and changes nothing.
        RunResult get = prefs({"get", "CURRENCY"});
        EXPECT_EQ(get.exitCode, 0) << get.err;
        EXPECT_EQ(get.out, "250\n");

        RunResult second = game();
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_NE(second.err.find("only one copy of the game"), std::string::npos) << second.err;
        EXPECT_EQ(readFile(store()), before);
        // A refused game leaves the files it would have written alone.
        const std::string report = path("report.json");
        const std::string trace = path("trace.jsonl");
        std::ofstream(report, std::ios::binary) << "an older report\n";
        RunResult refused = run({"--headless", "--frames", "5", "--data-dir", data, "--report",
                                 report, "--trace", trace, "--record-input", trace + ".rec"});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(readFile(report), "an older report\n");
        EXPECT_FALSE(fs::exists(trace));
        EXPECT_FALSE(fs::exists(trace + ".rec"));
        EXPECT_EQ(session.finish(), 0) << err.str();
    }
    // Once the game has ended the store is free again.
    EXPECT_EQ(prefs({"set", "CURRENCY", "999"}).exitCode, 0);
    EXPECT_EQ(prefs({"get", "CURRENCY"}).out, "999\n");
    EXPECT_EQ(game().exitCode, 0);
}

TEST_F(PrefsFaultsTest, AStoreThatCannotBeReadIsLeftAlone) {
    // Never wait for ever: a hang shows as exit 124.
    const std::string limit = "timeout 20 ";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const std::string original = storeFile(R"({"CURRENCY":{"int":250}})");
    const Case cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(store().c_str(), 0644), 0); }, "named pipe"},
        {"a directory", [&] { fs::create_directories(store() + "/inside"); }, "directory"},
    };
    auto check = [&](const std::string& prefix, const char* reason) {
        RunResult dump = prefs({"dump"}, prefix);
        EXPECT_EQ(dump.exitCode, 1) << dump.err;
        EXPECT_EQ(dump.out, "");
        EXPECT_NE(dump.err.find(reason), std::string::npos) << dump.err;
        EXPECT_NE(dump.err.find("left as it is"), std::string::npos) << dump.err;
        RunResult set = prefs({"set", "CURRENCY", "5"}, prefix);
        EXPECT_EQ(set.exitCode, 1) << set.err;
        RunResult played = game(prefix);
        EXPECT_EQ(played.exitCode, 1) << played.err;
        EXPECT_NE(played.err.find("cannot start"), std::string::npos) << played.err;
        EXPECT_TRUE(asideCopies().empty());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearData();
        c.make();
        check(limit, c.reason);
        EXPECT_FALSE(fs::is_regular_file(store()));
        EXPECT_TRUE(fs::exists(store()));
    }

    // No permission to read: as another user when the tests run as root.
    SCOPED_TRACE("no permission");
    clearData();
    writeStore(original);
    fs::permissions(dir,
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::add);
    fs::permissions(data, fs::perms::all);
    fs::permissions(store(), fs::perms::none);
    std::string prefix = limit;
    if (::geteuid() == 0) {
        if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root without setpriv";
        prefix += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    check(prefix, "Permission denied");
    fs::permissions(store(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readFile(store()), original);
}

TEST_F(PrefsFaultsTest, TheGamesKeysKeepTheGamesType) {
    // `prefs set` writes the type the game keeps, whatever the value looks like.
    ASSERT_EQ(prefs({"set", "BEST_DISTANCE", "5000"}).exitCode, 0);
    ASSERT_EQ(prefs({"set", "CURRENCY", "250"}).exitCode, 0);
    ASSERT_EQ(prefs({"set", "free", "5000"}).exitCode, 0);  // not the game's: an int
    const std::vector<std::vector<std::string>> refused = {
        {"set", "GAME_COUNT", "1.5"},
        {"set", "--float", "GAME_COUNT", "2"},
        {"set", "--string", "BEST_DISTANCE", "5000"},
        {"set", "--int", "BEST_DISTANCE", "5000"},
        {"set", "XP", "lots"},
        {"set", "CURRENCY", "99999999999"},
        {"set", "--float", "MAX_LEVEL_UNLOCKED_SEEN", "2"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args[args.size() - 2]);
        RunResult r = prefs(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("the game keeps"), std::string::npos) << r.err;
    }
    EXPECT_EQ(prefs({"dump"}).out,
              "{\"BEST_DISTANCE\": 5000.0, \"CURRENCY\": 250, \"free\": 5000}\n");
    auto first = runReport({"--frames", "60"});
    EXPECT_EQ(first["best_score"], 5000.0);

    // A store in which an older build put the other numeric type: the game reads it as its
    // own type and does not write over it with the default's successor.
    clearData();
    writeStore(storeFile(R"({"BEST_DISTANCE":{"int":5000},"GAME_COUNT":{"float":3}})"));
    auto r = runReport({"--autoplay", "--stage", kE2eData + "HazardStage.json", "--frames", "900"});
    EXPECT_GE(r["deaths"].get<int>(), 1);
    EXPECT_LT(r["score"].get<double>(), 5000.0);
    EXPECT_EQ(r["best_score"], 5000.0);
    EXPECT_NEAR(std::stod(prefs({"get", "BEST_DISTANCE"}).out), 5000.0, 1e-9);
    const int games = std::stoi(prefs({"get", "GAME_COUNT"}).out);
    EXPECT_EQ(games, 3 + r["runs"].get<int>()) << "counted on from 3, not from 0";
}

}  // namespace
