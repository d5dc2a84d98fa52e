// The preference store: typed values, the file on disk, damaged files, crashes while saving,
// the data directory and the `prefs` command.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/DataDir.h"
#include "platform/PrefStore.h"
#include "platform/app/PrefsCommand.h"
#include "tests/StoreFile.h"

using namespace cc;
using cc::testing_support::fnv1a64Hex;
using cc::testing_support::storeFile;
namespace fs = std::filesystem;

namespace {

// Comparing floats through their bits is stricter than ==, which calls 0.0f and -0.0f equal
// although their bits are 0x00000000 and 0x80000000. memcpy reads the bits without breaking the
// aliasing rules.
std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Binary mode keeps the bytes as they are on disk, so results can be compared byte for byte. A
// file that cannot be opened gives an empty string, not an error.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file. The stream closes on return, so a store opened afterwards sees all the
// text; an empty text leaves an empty file.
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    // A null value unsets the variable. The old value is copied before the change because the
    // pointer from getenv() may not survive setenv(). The name is kept only as a pointer, so it
    // must outlive the object; the callers pass literals.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    // Empty means the variable was not set before, which the destructor must tell apart from one
    // set to "": the first is unset again, the second is put back.
    std::optional<std::string> old_;
};

// Gives each test its own new directory, so stores, set-aside copies and temporaries of one test
// cannot be seen by another. Tests close a store by leaving its scope and check the disk by
// opening a second one on the same directory.
class PrefStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() replaces the X's in place, so it needs a writable buffer, and dir_ may be
        // taken from it only after the call.
        std::string tmpl = (fs::temp_directory_path() / "cc-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // With an error code, remove_all() reports a failed cleanup without throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path file() const { return dir_ / "prefs.json"; }

    // Names in the data directory that start with `prefix`.
    std::vector<std::string> filesStartingWith(const std::string& prefix) const {
        // The names are collected in full before returning, so a caller may delete the files while
        // walking the result. They are sorted because directory order is unspecified. The prefix
        // "prefs.json" also matches the "prefs.json.corrupt-" and "prefs.json.tmp-" names.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0) out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Opens the store and collects what it reports.
    PrefStore open(std::vector<std::string>& reports) {
        // The callback holds a reference to the caller's vector, so the vector has to be declared
        // before the store and outlive it.
        return PrefStore(dir_.string(), [&](const std::string& m) { reports.push_back(m); });
    }

    // Runs the command inside the test process with string streams for its output. An empty
    // dirOverride means the fixture's directory. The output strings are overwritten, not appended
    // to, so a string used for several calls shows only the last one.
    int command(const std::vector<std::string>& args, std::string* outText = nullptr,
                std::string* errText = nullptr, const std::string& dirOverride = {}) {
        std::ostringstream out, err;
        int code =
            runPrefsCommand(args, dirOverride.empty() ? dir_.string() : dirOverride, out, err);
        if (outText) *outText = out.str();
        if (errText) *errText = err.str();
        return code;
    }

    fs::path dir_;
};

TEST_F(PrefStoreTest, ValuesOfEveryTypeSurviveASaveBitForBit) {
    // These are the values a text format loses most easily: the sign of zero, the largest and
    // smallest normal numbers and the smallest subnormal.
    const std::vector<float> floats = {0.0f,
                                       -0.0f,
                                       0.1f,
                                       1.5f,
                                       -3.75e-7f,
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(),
                                       std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::denorm_min()};
    // The length 8 is needed for the string with a NUL (3 + 1 + 4 bytes); without it the literal
    // would end after "nul".
    const std::vector<std::string> strings = {"",
                                              "x",
                                              "1637000000000",
                                              "quote \" back \\ slash",
                                              "line\nbreak\ttab",
                                              std::string("nul\0byte", 8),
                                              "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x88"};
    // Random bit patterns catch any float that does not read back exactly.
    std::mt19937 rng(7);
    std::vector<float> randomFloats;
    // Patterns with all exponent bits set are infinities or NaNs, about 1 in 256, and are skipped
    // because the store refuses them. The loop therefore counts kept values, not draws. The fixed
    // seed gives the same floats on every run.
    while (randomFloats.size() < 2000) {
        std::uint32_t u = rng();
        float f;
        std::memcpy(&f, &u, sizeof f);
        if (std::isfinite(f)) randomFloats.push_back(f);
    }
    {
        // The block ends this store's life before the next one opens, so what is read below comes
        // from the file and not from shared memory.
        PrefStore store(dir_.string());
        store.SetInt("CURRENCY", 1234567);
        store.SetInt("MAX_LEVEL_COMPLETED", -1);
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        for (std::size_t i = 0; i < floats.size(); ++i)
            store.SetFloat("f" + std::to_string(i), floats[i]);
        for (std::size_t i = 0; i < randomFloats.size(); ++i)
            store.SetFloat("r" + std::to_string(i), randomFloats[i]);
        for (std::size_t i = 0; i < strings.size(); ++i)
            store.SetString("s" + std::to_string(i), strings[i]);
        store.SetString("", "empty key");
        store.SetString("k\xc3\xa9y \"q\"", "odd key");
        ASSERT_TRUE(store.Save()) << store.lastError();
    }
    std::vector<std::string> reports;
    PrefStore store = open(reports);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(store.GetInt("CURRENCY", 0), 1234567);
    EXPECT_EQ(store.GetInt("MAX_LEVEL_COMPLETED", 0), -1);
    EXPECT_EQ(store.GetInt("min", 0), INT_MIN);
    EXPECT_EQ(store.GetInt("max", 0), INT_MAX);
    // The default 42.0f is not in the list, so a missing key cannot pass for a stored value. The
    // same goes for "default" below, which also shows that a stored empty string differs from an
    // absent one.
    for (std::size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(bitsOf(store.GetFloat("f" + std::to_string(i), 42.0f)), bitsOf(floats[i])) << i;
    for (std::size_t i = 0; i < randomFloats.size(); ++i)
        ASSERT_EQ(bitsOf(store.GetFloat("r" + std::to_string(i), 42.0f)), bitsOf(randomFloats[i]))
            << randomFloats[i];
    for (std::size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(store.GetString("s" + std::to_string(i), "default"), strings[i]) << i;
    EXPECT_EQ(store.GetString("", ""), "empty key");
    EXPECT_EQ(store.GetString("k\xc3\xa9y \"q\"", ""), "odd key");
}

TEST_F(PrefStoreTest, AbsentKeysAndOtherTypesGiveTheCallersDefault) {
    PrefStore store(dir_.string());
    EXPECT_EQ(store.GetInt("MAX_LEVEL_COMPLETED", -1), -1);
    EXPECT_EQ(store.GetFloat("BEST_DISTANCE", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("rewardTimer", "none"), "none");
    EXPECT_FALSE(store.HasKey("CURRENCY"));

    // All three values could be converted to one another, so getting the default back shows that a
    // key without a declared type is never converted.
    store.SetInt("i", 3);
    store.SetFloat("f", 3.0f);
    store.SetString("s", "3");
    EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("i", "d"), "d");
    EXPECT_EQ(store.GetInt("f", -1), -1);
    EXPECT_EQ(store.GetInt("s", -1), -1);
    EXPECT_EQ(store.GetFloat("s", -1.0f), -1.0f);

    store.SetString("i", "now a string");  // a Set replaces the type too
    EXPECT_EQ(store.GetInt("i", -1), -1);
    EXPECT_EQ(store.GetString("i", ""), "now a string");

    // The game's own keys read as the game's type from the other numeric type, so a value
    // stored with the wrong one is neither lost nor taken for the default.
    ASSERT_EQ(PrefStore::DeclaredType("BEST_DISTANCE"), PrefStore::Type::Float);
    ASSERT_EQ(PrefStore::DeclaredType("GAME_COUNT"), PrefStore::Type::Int);
    ASSERT_EQ(PrefStore::DeclaredType("CURRENCY"), PrefStore::Type::Int);
    EXPECT_EQ(PrefStore::DeclaredType("i"), std::nullopt);
    store.SetInt("BEST_DISTANCE", 5000);
    store.SetFloat("GAME_COUNT", 3.9f);
    // -2.5 tells truncation from rounding down: the read below must give -2, where a floor would
    // give -3.
    store.SetFloat("CURRENCY", -2.5f);
    store.SetString("MAX_LEVEL_COMPLETED", "4");
    EXPECT_EQ(store.GetFloat("BEST_DISTANCE", 0.0f), 5000.0f);
    EXPECT_EQ(store.GetInt("GAME_COUNT", 0), 3);  // truncated toward zero
    EXPECT_EQ(store.GetInt("CURRENCY", 0), -2);
    EXPECT_EQ(store.GetInt("MAX_LEVEL_COMPLETED", -1), -1);  // text is not a number
}

TEST_F(PrefStoreTest, RefusedSetsChangeNothing) {
    PrefStore store(dir_.string());
    ASSERT_TRUE(store.SetFloat("BEST_DISTANCE", 1234.5f));
    ASSERT_TRUE(store.SetString("name", "Ada"));
    ASSERT_TRUE(store.Save());
    // Taken after a good save; the same bytes are expected once the refused sets have been
    // followed by another Save().
    const std::string before = readText(file());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(store.SetFloat("BEST_DISTANCE", inf));
    EXPECT_FALSE(store.SetFloat("BEST_DISTANCE", -inf));
    EXPECT_FALSE(store.SetFloat("BEST_DISTANCE", nan));
    EXPECT_FALSE(store.SetInt("\xff", 1));
    EXPECT_FALSE(store.SetInt("\xfe", 2));
    EXPECT_FALSE(store.SetString("name", "a\xff b"));
    EXPECT_FALSE(store.SetString("name", "\xc0\x80"));          // overlong NUL
    EXPECT_FALSE(store.SetString("name", "\xed\xa0\x80"));      // a surrogate
    EXPECT_FALSE(store.SetString("name", "\xf4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_FALSE(store.SetString("name", "\xe2\x82"));          // cut short
    // The reason can be asked for without a store and without changing one, which is how a caller
    // can explain a refusal.
    EXPECT_NE(PrefStore::whyRefused("\xff", 1).find("not valid UTF-8"), std::string::npos);
    EXPECT_NE(PrefStore::whyRefused("k", inf).find("finite"), std::string::npos);

    // The bad keys "\xff" and "\xfe" must leave no entry behind, not even an altered one. The
    // names come back in sorted order.
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"BEST_DISTANCE", "name"}));
    EXPECT_EQ(store.GetFloat("BEST_DISTANCE", 0.0f), 1234.5f);
    EXPECT_EQ(store.GetString("name", ""), "Ada");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(readText(file()), before);

    // Valid UTF-8 of every length, and a NUL, are kept.
    const char text[] = "\0 \xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x88";
    // The length drops the literal's terminator but keeps the NUL at its start. Built from the
    // pointer alone, the string would be empty.
    const std::string fine(text, sizeof text - 1);
    EXPECT_TRUE(store.SetString(fine, fine));
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(PrefStore(dir_.string()).GetString(fine, ""), fine);
}

TEST_F(PrefStoreTest, OnlyAnExplicitSaveReachesTheDisk) {
    {
        PrefStore store(dir_.string());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        ASSERT_TRUE(store.Save());
        // Neither this set nor the deletion of "b" is followed by Save(). Both show in keys()
        // here, but the next store must find "b" again and no "unsaved".
        store.SetInt("unsaved", 9);
        store.DeleteKey("b");
        EXPECT_EQ(store.keys(), (std::vector<std::string>{"a", "c", "unsaved"}));
    }
    {
        PrefStore store(dir_.string());
        EXPECT_EQ(store.keys(), (std::vector<std::string>{"a", "b", "c"}));
        store.DeleteKey("b");
        ASSERT_TRUE(store.Save());
    }
    {
        PrefStore store(dir_.string());
        EXPECT_EQ(store.keys(), (std::vector<std::string>{"a", "c"}));
        store.DeleteAll();
        ASSERT_TRUE(store.Save());
    }
    EXPECT_TRUE(PrefStore(dir_.string()).keys().empty());

    PrefStore memory;  // no directory: nothing is written anywhere
    memory.SetInt("a", 5);
    // Without a directory Save() still returns true, so a caller need not treat a store in memory
    // as a failed one; persistent() is what tells them apart.
    EXPECT_TRUE(memory.Save());
    EXPECT_FALSE(memory.persistent());
    EXPECT_EQ(memory.GetInt("a", 0), 5);
}

TEST_F(PrefStoreTest, FileCarriesFormatVersionAndChecksum) {
    PrefStore store(dir_.string());
    store.SetInt("K", 5);
    store.SetFloat("K2", 1.5f);
    store.SetString("K3", "x");
    ASSERT_TRUE(store.Save());
    // Parsing the file first makes the checks independent of its spacing and line breaks.
    auto doc = nlohmann::json::parse(readText(file()));
    EXPECT_EQ(doc["format"], "cannonclimb-prefs");
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(
        doc["values"],
        nlohmann::json::parse(R"({"K": {"int": 5}, "K2": {"float": 1.5}, "K3": {"string": "x"}})"));
    // The checksum covers the compact dump of "values", with keys in sorted order, and not the
    // file's own text. The file may be laid out differently, for instance with a space after each
    // colon, without changing it.
    EXPECT_EQ(doc["checksum"], fnv1a64Hex(doc["values"].dump()));
}

// One damaged file: the label shown when the case fails, the complete file contents, and words
// that the report must contain.
struct DamagedCase {
    const char* name;
    std::string text;
    const char* reason;  // part of the report
};

TEST_F(PrefStoreTest, DamagedFileIsMovedAsideReportedOnceAndReplacedOnSave) {
    std::string good;
    {
        PrefStore store(dir_.string());
        store.SetInt("CURRENCY", 250);
        store.SetString("big", std::string(5000, 'z'));
        ASSERT_TRUE(store.Save());
        good = readText(file());
    }
    std::string badChecksum = good;
    // The search text must match the saved layout, including the space after the colon. If that
    // layout changes, find() gives npos and replace() throws.
    const std::string money = "\"int\": 250";
    // Both numbers have three digits, so the file stays valid JSON of the same size and only the
    // checksum can reveal the edit.
    badChecksum.replace(badChecksum.find(money), money.size(), "\"int\": 999");
    // Each case must be refused for its own reason, so the later ones are well formed up to the
    // point under test. 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits
    // instead of being refused.
    const std::vector<DamagedCase> cases = {
        {"garbage", "\x7f\x45\x4c\x46 not json at all", "not valid JSON"},
        {"empty", "", "empty"},
        {"truncated", good.substr(0, good.size() / 2), "not valid JSON"},
        {"edited value", badChecksum, "checksum"},
        {"wrong marker", R"({"format": "something-else", "version": 1, "values": {}})",
         "not a Cannon Climb preference file"},
        {"not an object", "[1, 2, 3]", "not a Cannon Climb preference file"},
        {"no checksum", R"({"format": "cannonclimb-prefs", "version": 1, "values": {}})",
         "incomplete"},
        {"bad entry", storeFile(R"({"CURRENCY":{"int":"lots"}})"), "bad entry"},
        {"int out of range", storeFile(R"({"CURRENCY":{"int":4294967296}})"), "bad entry"},
        {"unknown type", storeFile(R"({"CURRENCY":{"bool":true}})"), "bad entry"},
        {"newer version", storeFile(R"({"CURRENCY":{"int":5}})", "2"), "newer version"},
        {"version zero", storeFile(R"({"CURRENCY":{"int":5}})", "0"), "unknown store version"},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the store and the set-aside copy of the case before, so that exactly one copy can
        // be expected below.
        for (const auto& name : filesStartingWith("prefs.json")) fs::remove(dir_ / name);
        writeText(file(), c.text);

        std::vector<std::string> reports;
        PrefStore store = open(reports);
        // Stops here if there is no report, because the next checks read reports[0]. The report
        // has been made by the time the constructor returns.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(c.reason), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find(file().string()), std::string::npos) << reports[0];
        EXPECT_EQ(reports[0], store.loadProblem());
        EXPECT_TRUE(store.keys().empty());
        EXPECT_EQ(store.GetInt("CURRENCY", 0), 0);

        // The damaged file is kept, byte for byte, under a new name.
        EXPECT_FALSE(fs::exists(file()));
        auto aside = filesStartingWith("prefs.json.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(store.movedAsidePath(), (dir_ / aside[0]).string());
        EXPECT_NE(reports[0].find(aside[0]), std::string::npos);
        EXPECT_EQ(readText(dir_ / aside[0]), c.text);

        // Play goes on; the next save writes a fresh store that loads cleanly.
        ASSERT_TRUE(store.Save()) << store.lastError();
        store.SetInt("CURRENCY", 7);
        ASSERT_TRUE(store.Save()) << store.lastError();
        // The fresh file now stands in place of the damaged one, so a new store has nothing to
        // report.
        std::vector<std::string> again;
        PrefStore reopened = open(again);
        EXPECT_TRUE(again.empty());
        EXPECT_EQ(reopened.GetInt("CURRENCY", 0), 7);
        // Two saves have followed since the file was moved; the set-aside copy must have been
        // touched by neither.
        EXPECT_EQ(readText(dir_ / aside[0]), c.text);
    }
}

// The three files are set aside within moments of each other, so their new names must differ even
// then; a repeated name would overwrite an earlier copy and leave fewer than three.
TEST_F(PrefStoreTest, EverySetAsideCopyIsKept) {
    std::vector<std::string> texts = {"first", "second", "third"};
    for (const auto& t : texts) {
        writeText(file(), t);
        std::vector<std::string> reports;
        PrefStore store = open(reports);
        EXPECT_EQ(reports.size(), 1u);
    }
    auto aside = filesStartingWith("prefs.json.corrupt-");
    ASSERT_EQ(aside.size(), 3u);
    std::vector<std::string> kept;
    for (const auto& name : aside) kept.push_back(readText(dir_ / name));
    // Both lists are sorted because the order of the names need not be the order in which the
    // files were set aside.
    std::sort(kept.begin(), kept.end());
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(kept, texts);
}

TEST_F(PrefStoreTest, LeftoverTemporariesAreIgnoredAndThoseOfDeadProcessesRemoved) {
    {
        PrefStore store(dir_.string());
        store.SetInt("CURRENCY", 40);
        ASSERT_TRUE(store.Save());
    }
    // The child exits at once and is waited for, since an exited child that is not reaped still
    // holds its process id. After the wait the id belongs to a dead process.
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const std::string deadTemp = "prefs.json.tmp-" + std::to_string(dead) + "-1";
    // The parent of the test is a running process other than the test itself, so this name looks
    // like a save in progress elsewhere.
    const std::string liveTemp = "prefs.json.tmp-" + std::to_string(::getppid()) + "-1";
    // This leftover is a complete, valid store. If loading ever picked up a temporary, CURRENCY
    // would read 999 instead of 40.
    writeText(dir_ / deadTemp, storeFile(R"({"CURRENCY":{"int":999}})"));
    writeText(dir_ / liveTemp, "half a sa");

    std::vector<std::string> reports;
    PrefStore store = open(reports);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(store.GetInt("CURRENCY", 0), 40);
    EXPECT_FALSE(fs::exists(dir_ / deadTemp));
    EXPECT_TRUE(fs::exists(dir_ / liveTemp));  // its writer may still be busy with it
}

TEST_F(PrefStoreTest, FailedSaveLeavesThePreviousFileIntact) {
    {
        PrefStore store(dir_.string());
        store.SetInt("CURRENCY", 100);
        ASSERT_TRUE(store.Save());
    }
    const std::string before = readText(file());

    // A child whose files may not grow past 2 KB: the disk is "full" halfway through the save.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The limit is set in a child because it holds for the whole process. The child uses no test
    // assertions: it reports through its exit code and leaves with _exit(), so it never reaches
    // the teardown that deletes the directory.
    if (pid == 0) {
        PrefStore store(dir_.string());
        store.SetInt("CURRENCY", 200);
        store.SetString("big", std::string(100000, 'b'));
        ::signal(SIGXFSZ, SIG_IGN);
        // The string of 100000 bytes cannot fit in 2048. Writing past the limit normally kills the
        // process with SIGXFSZ; with the signal ignored, the write fails with an error that Save()
        // can return.
        rlimit lim{2048, 2048};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        bool saved = store.Save();
        bool explained = store.lastError().find("cannot") != std::string::npos;
        ::_exit(!saved && explained ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit code means something only after a normal exit, so a child ended by a signal is
    // ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "Save() should fail with an explanation";
    EXPECT_EQ(readText(file()), before);
    // A failed save must also take its unfinished temporary away.
    EXPECT_TRUE(filesStartingWith("prefs.json.tmp-").empty());
    EXPECT_EQ(PrefStore(dir_.string()).GetInt("CURRENCY", 0), 100);
}

// A child saves consistent generations as fast as it can and is killed at a random moment:
// the store must always load cleanly with one whole generation, never older than the last.
TEST_F(PrefStoreTest, KilledWhileSavingLeavesOneCompleteGeneration) {
    constexpr int kRounds = 200;
    constexpr int kKeys = 6;
    // Generations are numbered round * 1000000 + i, so they rise across rounds as well as within
    // one. The largest, 199 * 1000000 + 999999 = 199999999, still fits in an int; raising either
    // constant has to keep it so.
    constexpr int kGenerationsPerRound = 1000000;
    // A large value makes each save take longer, which gives the kill a better chance of landing
    // in the middle of one.
    const std::size_t kBigSize = 128 * 1024;
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    // The letter repeats every 26 generations, so the number at the end is what makes each text
    // unique: generation 27 is 131072 times 'b' followed by "27".
    auto big = [&](int gen) {
        return std::string(kBigSize, char('a' + gen % 26)) + std::to_string(gen);
    };

    int last = -1;
    int advanced = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The child sends one byte through this pipe once its first save has succeeded. Until then
        // there is no generation of this round to demand.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            // An exception must not leave the child's branch, or a second copy of the test run
            // would go on from here. Each failure has its own exit code: 3 for a save, 4 for the
            // pipe, 5 for an exception.
            try {
                PrefStore store(dir_.string());
                for (int i = 0; i < kGenerationsPerRound; ++i) {
                    int gen = round * kGenerationsPerRound + i;
                    for (int k = 0; k < kKeys; ++k) store.SetInt("k" + std::to_string(k), gen);
                    // The remainder keeps the float exact: 4095.25 needs 14 bits of the 24
                    // available, while generations above 16777216 would be rounded.
                    store.SetFloat("f", float(gen % 4096) + 0.25f);
                    store.SetString("big", big(gen));
                    if (!store.Save()) ::_exit(3);
                    if (i == 0 && ::write(ready[1], "s", 1) != 1) ::_exit(4);
                }
            } catch (...) {
                ::_exit(5);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char c;
        ssize_t got;
        // The parent has closed its copy of the write end, so a child that dies early makes read()
        // return 0 instead of blocking for good. A read interrupted by a signal is tried again.
        do got = ::read(ready[0], &c, 1);
        while (got < 0 && errno == EINTR);
        ::close(ready[0]);
        if (got == 1) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        // Waiting makes sure the child is gone before the store is opened, so nothing writes to it
        // any more and its process id counts as dead when leftovers are cleared.
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Checked only after the kill and the wait, so a failure here leaves no child running.
        ASSERT_EQ(got, 1) << "the saving child failed before its first save, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "the saving child failed, status " << status;

        std::vector<std::string> reports;
        PrefStore store = open(reports);
        // The message is built only when the assertion fails, so reports[0] is not read from an
        // empty list.
        ASSERT_TRUE(reports.empty()) << "round " << round << ": " << reports[0];
        const int gen = store.GetInt("k0", -1);
        // The byte arrived after generation round * 1000000 was saved, so in round 3 nothing below
        // 3000000 is acceptable.
        ASSERT_GE(gen, round * kGenerationsPerRound) << "round " << round << " lost its first save";
        ASSERT_GE(gen, last) << "round " << round << " went back in time";
        // Every key was set to the same number before each save; a difference would mean a mixture
        // of two generations.
        for (int k = 1; k < kKeys; ++k)
            ASSERT_EQ(store.GetInt("k" + std::to_string(k), -1), gen) << "round " << round;
        ASSERT_EQ(store.GetFloat("f", -1.0f), float(gen % 4096) + 0.25f) << "round " << round;
        ASSERT_EQ(store.GetString("big", ""), big(gen)) << "round " << round;
        // Counts the rounds in which a save after the first one reached the disk. It depends on
        // the speed of the machine, so it is recorded and not asserted.
        if (gen > round * kGenerationsPerRound) ++advanced;
        last = gen;
    }
    RecordProperty("rounds_killed_after_later_saves", advanced);
    // No temporary of any killed child may remain; opening the store after the last kill has to
    // have removed that child's too.
    EXPECT_EQ(filesStartingWith("prefs.json"), std::vector<std::string>{"prefs.json"});
}

// A locale that writes "1.234.567,5": nothing in the store or the command may follow it.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3 asks for groups of three digits, repeated to the left, as in
    // 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(PrefStoreTest, SavingLoadingAndPrintingIgnoreTheLocale) {
    // The locale owns the new facet and deletes it with its last copy. global() returns the locale
    // it replaces, which is kept to be restored.
    std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    // Copied into a string because later setlocale() calls may overwrite the text the pointer
    // refers to.
    std::string cPrevious = std::setlocale(LC_ALL, nullptr);
    // Takes the first locale that is installed. If none is, the C locale stays as it was and only
    // the C++ one uses commas.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_ALL, name)) break;

    PrefStore store(dir_.string());
    store.SetInt("CURRENCY", 1234567);
    store.SetFloat("BEST_DISTANCE", 1234.5f);
    // Results are only collected while the locale is changed and are checked after it is restored.
    // An assertion that returned early from here would leave the comma locale to the tests that
    // follow.
    bool saved = store.Save();
    std::vector<std::string> reports;
    PrefStore reopened = open(reports);
    std::string out, err;
    int setCode = command({"set", "speed", "2.25"}, nullptr, &err);
    int dumpCode = command({"dump"}, &out, &err);

    std::setlocale(LC_ALL, cPrevious.c_str());
    std::locale::global(previous);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(reopened.GetInt("CURRENCY", 0), 1234567);
    EXPECT_EQ(reopened.GetFloat("BEST_DISTANCE", 0.0f), 1234.5f);
    EXPECT_EQ(setCode, 0) << err;
    EXPECT_EQ(dumpCode, 0) << err;
    // "speed" comes from the set command, which added it to the saved store. Numbers carry a point
    // and no grouping, and the keys are sorted.
    EXPECT_EQ(out, "{\"BEST_DISTANCE\": 1234.5, \"CURRENCY\": 1234567, \"speed\": 2.25}\n");
}

TEST_F(PrefStoreTest, DataDirectoryComesFromOverrideXdgOrHome) {
    const fs::path nested = dir_ / "a" / "b" / "data";
    EXPECT_EQ(resolveDataDir(nested.string()), nested.string());
    EXPECT_TRUE(fs::is_directory(nested));
    {
        // setenv() copies the value, so the temporary path needs to last only through the
        // constructor.
        ScopedEnv xdg("XDG_DATA_HOME", (dir_ / "xdg").c_str());
        ScopedEnv home("HOME", (dir_ / "home").c_str());
        EXPECT_EQ(resolveDataDir(""), (dir_ / "xdg" / "cannonclimb").string());
        EXPECT_TRUE(fs::is_directory(dir_ / "xdg" / "cannonclimb"));
    }
    // Unset, empty and relative values of XDG_DATA_HOME all fall back to HOME. The cast gives the
    // list one element type, as a bare nullptr beside string literals would not compile.
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
        ScopedEnv home("HOME", (dir_ / "home").c_str());
        EXPECT_EQ(resolveDataDir(""),
                  (dir_ / "home" / ".local" / "share" / "cannonclimb").string());
    }
    writeText(dir_ / "plain-file", "x");
    // One path is itself a plain file, the other would need a plain file as its parent, so neither
    // can become a directory.
    for (const fs::path& bad : {dir_ / "plain-file", dir_ / "plain-file" / "sub"}) {
        try {
            resolveDataDir(bad.string());
            ADD_FAILURE() << "no error for " << bad;
        } catch (const DataDirError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
        }
    }
}

TEST_F(PrefStoreTest, PrefsCommandSetsGetsDumpsAndDeletes) {
    struct Step {
        std::vector<std::string> args;
        int code;
        std::string out;
    };
    // The steps share one store and build on each other, so their order matters. Without an option
    // the type follows from the text: "-3" is an int, "1e3" a float and "soon" a string. "--" ends
    // the options, which lets a key begin with dashes. 99999999999 is stored as the nearest float,
    // 99999997952, whose shortest text is 1e+11.
    const std::vector<Step> steps = {
        {{"dump"}, 0, "{}\n"},
        {{"set", "CURRENCY", "250"}, 0, ""},
        {{"set", "neg", "-3"}, 0, ""},
        {{"set", "BEST_DISTANCE", "1.5"}, 0, ""},
        {{"set", "exp", "1e3"}, 0, ""},
        {{"set", "label", "soon"}, 0, ""},
        {{"set", "--string", "digits", "5"}, 0, ""},
        {{"set", "--float", "whole", "2"}, 0, ""},
        {{"set", "--int", "--", "--odd-key", "7"}, 0, ""},
        {{"set", "rewardTimer", "638000000000000001"}, 0, ""},  // too big for an int: text
        {{"set", "--float", "huge", "99999999999"}, 0, ""},
        {{"get", "CURRENCY"}, 0, "250\n"},
        {{"get", "BEST_DISTANCE"}, 0, "1.5\n"},
        {{"get", "label"}, 0, "soon\n"},
        {{"get", "rewardTimer"}, 0, "638000000000000001\n"},
        {{"get", "whole"}, 0, "2.0\n"},
        {{"get", "missing"}, 1, ""},
        {{"dump"},
         0,
         "{\"--odd-key\": 7, \"BEST_DISTANCE\": 1.5, \"CURRENCY\": 250, \"digits\": \"5\", "
         "\"exp\": 1000.0, \"huge\": 1e+11, \"label\": \"soon\", \"neg\": -3, "
         "\"rewardTimer\": \"638000000000000001\", \"whole\": 2.0}\n"},
        {{"delete", "neg"}, 0, ""},
        {{"delete", "neg"}, 1, ""},
        {{"get", "neg"}, 1, ""},
        {{"set", "exp", "soon"}, 0, ""},  // a set may change the type
        {{"get", "exp"}, 0, "soon\n"},
    };
    for (const Step& s : steps) {
        std::string out, err;
        int code = command(s.args, &out, &err);
        std::string line;
        for (const auto& a : s.args) line += a + " ";
        EXPECT_EQ(code, s.code) << line << "\n" << err;
        EXPECT_EQ(out, s.out) << line;
        // Something must be written to the error stream exactly when the exit code is not 0, so a
        // missing key is explained as well.
        EXPECT_EQ(err.empty(), s.code == 0) << line << "\n" << err;
    }
    // The game sees what the command wrote, with the command's types.
    PrefStore store(dir_.string());
    EXPECT_EQ(store.GetString("exp", ""), "soon");
    EXPECT_EQ(store.GetInt("CURRENCY", 0), 250);
    EXPECT_EQ(store.GetFloat("BEST_DISTANCE", 0.0f), 1.5f);
    EXPECT_EQ(store.GetFloat("whole", 0.0f), 2.0f);
    EXPECT_EQ(store.GetString("digits", ""), "5");
    EXPECT_EQ(store.GetInt("--odd-key", 0), 7);
}

TEST_F(PrefStoreTest, PrefsCommandRejectsWrongUsageWithoutTouchingTheDisk) {
    // Wrong usage gives 2, unlike the 1 for a missing key. In the last two cases the option comes
    // after the key and is not taken as a text value.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"frobnicate"},
        {"dump", "extra"},
        {"get"},
        {"get", "a", "b"},
        {"delete"},
        {"set"},
        {"set", "KEY"},
        {"set", "KEY", "1", "2"},
        {"set", "--bool", "KEY", "1"},
        {"set", "--int", "KEY", "1.5"},
        {"set", "--int", "KEY", "abc"},
        {"set", "--float", "KEY", "abc"},
        {"set", "--int", "--float", "KEY", "1"},
        {"set", "KEY", "--int"},
        {"set", "KEY", "--string"},
    };
    // This directory does not exist yet. It must still be missing after all the wrong calls, which
    // shows that arguments are checked before the data directory is created.
    const fs::path fresh = dir_ / "not-yet";
    for (const auto& args : wrong) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        std::string out, err;
        EXPECT_EQ(command(args, &out, &err, fresh.string()), 2) << line;
        EXPECT_TRUE(out.empty()) << line;
        EXPECT_NE(err.find("Usage:"), std::string::npos) << line;
    }
    EXPECT_FALSE(fs::exists(fresh));

    std::string out;
    EXPECT_EQ(command({"help"}, &out, nullptr, fresh.string()), 0);
    EXPECT_NE(out.find("Usage:"), std::string::npos);
    EXPECT_EQ(command({"set", "a", "1"}, nullptr, nullptr, fresh.string()), 0);
    EXPECT_TRUE(fs::exists(fresh / "prefs.json"));  // a real command creates the directory
}

TEST_F(PrefStoreTest, PrefsCommandReportsADamagedStoreOnceAndGoesOn) {
    // The text breaks off inside a key, like a file that was only partly written.
    writeText(file(), "{\"format\": \"cannonclimb-prefs\", \"vers");
    std::string out, err;
    EXPECT_EQ(command({"dump"}, &out, &err), 0);
    EXPECT_EQ(out, "{}\n");
    EXPECT_NE(err.find("moved to"), std::string::npos) << err;
    // One newline means the report is a single line, printed once.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(filesStartingWith("prefs.json.corrupt-").size(), 1u);

    // The damaged file has already been moved, so this call finds no store and no problem. err
    // holds only this call's output, which makes the check below meaningful.
    EXPECT_EQ(command({"set", "CURRENCY", "5"}, &out, &err), 0);
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_EQ(command({"get", "CURRENCY"}, &out, &err), 0);
    EXPECT_EQ(out, "5\n");
}

}  // namespace
