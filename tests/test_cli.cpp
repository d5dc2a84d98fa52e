// The real program, run as a player or a script would run it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/InputScript.h"
#include "tests/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using namespace cc::testing_support;

class CliTest : public ProgramTest {
  protected:
    void writeFile(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a program is started on it. Binary mode keeps the line ends as given.
        std::ofstream(path(name), std::ios::binary) << text;
    }
};

const std::string kHeader = "{\"format\": \"cannonclimb-input\", \"version\": 1}\n";

}  // namespace

TEST_F(CliTest, SameSeedGivesTheSameHashAndAnotherSeedAnother) {
    // Two runs with seed 7 and one with seed 8: the first pair shows that a run can be repeated,
    // the third that the hash really depends on the seed.
    auto a = runReport({"--frames", "600", "--seed", "7"}, "a");
    auto b = runReport({"--frames", "600", "--seed", "7"}, "b");
    auto c = runReport({"--frames", "600", "--seed", "8"}, "c");
    ASSERT_TRUE(a.contains("state_hash"));
    std::string hash = a["state_hash"];
    // 16 lowercase hex digits, a 64-bit value with its leading zeros kept.
    EXPECT_EQ(hash.size(), 16u);
    EXPECT_EQ(hash.find_first_not_of("0123456789abcdef"), std::string::npos) << hash;
    EXPECT_EQ(b["state_hash"], a["state_hash"]);
    EXPECT_NE(c["state_hash"], a["state_hash"]);

    EXPECT_EQ(a["frames"], 600);
    EXPECT_EQ(a["seed"], 7);
    // 600 frames of 1/60 second are 10 simulated seconds, whatever the wall clock says.
    EXPECT_NEAR(a["sim_seconds"].get<double>(), 10.0, 1e-3);
    EXPECT_GE(a["wall_seconds"].get<double>(), 0.0);
    EXPECT_GT(a["peak_rss_kb"].get<long>(), 0);
}

TEST_F(CliTest, DefaultsAreSeedOneAndSixHundredFrames) {
    auto d = runReport({}, "defaults");
    EXPECT_EQ(d["frames"], 600);
    EXPECT_EQ(d["seed"], 1);
    // The defaults are compared with a run that names them, so a report that merely printed 1 and
    // 600 would not be enough.
    EXPECT_EQ(d["state_hash"],
              runReport({"--seed", "1", "--frames", "600"}, "named")["state_hash"]);
}

TEST_F(CliTest, HeadlessNeedsNoDisplayWhileTheWindowSaysWhyItCannotOpen) {
    // An SDL video start would fail with this driver: headless must never try one.
    const std::string noVideo = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=no-such-driver ";
    RunResult headless = run({"--headless", "--frames", "5", "--data-dir", path("data")}, noVideo);
    EXPECT_EQ(headless.exitCode, 0) << headless.err;
    RunResult window = run({"--frames", "5", "--data-dir", path("data")}, noVideo);
    // Exit code 1 is for a failure while starting; wrong arguments give 2.
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_NE(window.err.find("cannot start the video system"), std::string::npos) << window.err;
}

TEST_F(CliTest, ReportGoesToAFileWhenNamed) {
    // Also covers the `--frames=30` form, with the value in the same argument.
    RunResult r = run(
        {"--headless", "--frames=30", "--data-dir", path("data"), "--report", path("report.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // With a file named, nothing of the report may reach standard output, where a script might be
    // reading.
    EXPECT_EQ(r.out, "");
    // Parsing with exceptions off gives a discarded value for bad JSON, so the test fails on the
    // next line instead of throwing.
    auto j = nlohmann::json::parse(readFile(path("report.json")), nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["frames"], 30);
}

TEST_F(CliTest, ARecordedRunReplaysToTheSameHash) {
    // Mixes pointer, touch and key events, puts two on one frame and ends with a press that is
    // never released. The recorder has to keep the order within a frame and the fractions of the
    // positions.
    writeFile("script.jsonl",
              kHeader +
                  "{\"f\": 20, \"e\": \"pointer_down\", \"x\": 270.0, \"y\": 300.5}\n"
                  "{\"f\": 24, \"e\": \"pointer_up\", \"x\": 270.0, \"y\": 300.5}\n"
                  "{\"f\": 60, \"e\": \"touch_down\", \"id\": 0, \"x\": 100.25, \"y\": 200}\n"
                  "{\"f\": 60, \"e\": \"pointer_down\", \"x\": 100.25, \"y\": 200}\n"
                  "{\"f\": 61, \"e\": \"key_down\", \"key\": \"space\"}\n"
                  "{\"f\": 70, \"e\": \"touch_up\", \"id\": 0, \"x\": 100.25, \"y\": 200}\n"
                  "{\"f\": 70, \"e\": \"pointer_up\", \"x\": 100.25, \"y\": 200}\n"
                  "{\"f\": 150, \"e\": \"pointer_down\", \"x\": 450.0, \"y\": 100.0}\n");
    // The same seed without input serves as the control: if its hash matched the scripted one, the
    // replay check below would prove nothing.
    auto plain = runReport({"--frames", "200", "--seed", "3"}, "plain");
    auto scripted = runReport({"--frames", "200", "--seed", "3", "--input", path("script.jsonl"),
                               "--record-input", path("recorded.jsonl")},
                              "recording");
    EXPECT_NE(scripted["state_hash"], plain["state_hash"]) << "the input changed nothing";

    // The recording holds exactly what was applied, in the same format.
    EXPECT_EQ(cc::loadInputScript(path("recorded.jsonl")),
              cc::loadInputScript(path("script.jsonl")));
    auto replayed =
        runReport({"--frames", "200", "--seed", "3", "--input", path("recorded.jsonl")}, "replay");
    EXPECT_EQ(replayed["state_hash"], scripted["state_hash"]);
}

TEST_F(CliTest, WrongFlagsAndValuesExitWithCodeTwoAndSayWhy) {
    writeFile("bad_line.jsonl", kHeader + "{\"f\": 1, \"e\": \"key_down\", \"key\": \"1\"}\n" +
                                    "{\"f\": 2, \"e\": \"pointer_down\"}\n");
    // Frame 8 after frame 9: the loader refuses frame numbers that go back, as events are applied
    // in file order.
    writeFile("backwards.jsonl", kHeader + "{\"f\": 9, \"e\": \"key_down\", \"key\": \"1\"}\n" +
                                     "{\"f\": 8, \"e\": \"key_up\", \"key\": \"1\"}\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case has one mistake, covering the command line, the number formats, the input files
    // and the places to write to. The unwritable paths lie in a directory that does not exist, so
    // creating the file fails for any user.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--headless", "extra"}, "unexpected argument 'extra'"},
        {{"--headless", "--seed"}, "--seed needs a value"},
        {{"--headless", "--frames"}, "--frames needs a value"},
        {{"--headless", "--seed", "abc"}, "not a whole number"},
        {{"--headless", "--frames", "12x"}, "not a whole number"},
        {{"--headless", "--frames", "-1"}, "must not be negative"},
        {{"--headless", "--seed", "-4"}, "must not be negative"},
        {{"--headless", "--frames", "99999999999"}, "out of range"},
        {{"--headless", "--headless=yes"}, "takes no value"},
        {{"--headless", "--input", path("missing.jsonl")}, "cannot open input file"},
        {{"--headless", "--input", path("bad_line.jsonl")}, "bad_line.jsonl:3: missing field"},
        {{"--headless", "--input", path("backwards.jsonl")}, "backwards.jsonl:3:"},
        {{"--headless", "--record-input", path("no/such/dir/rec.jsonl")}, "cannot create"},
        {{"--headless", "--report", path("no/such/dir/r.json")}, "cannot create report"},
        {{"--seed", "1", "prefs", "list"}, "cannot be used with 'prefs'"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (auto& a : c.args) line += a + " ";
        // Adds the command line to a failure message, since the cases share the same checks.
        SCOPED_TRACE(line);
        RunResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Errors go to standard error alone, so a script reading the output never takes a message
        // for a result.
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CliTest, HelpAndVersionPrintAndSucceed) {
    RunResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: cannonclimb"), std::string::npos);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_EQ(run({"-h"}).out, help.out);
    RunResult version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // CC_VERSION comes from the build, so the number is not repeated here.
    EXPECT_EQ(version.out, std::string("cannonclimb ") + CC_VERSION + "\n");
}

TEST_F(CliTest, PrefsSetAndGetRoundTripThroughTheBinary) {
    const std::string data = path("data");
    // --data-dir is honoured before "prefs" and anywhere after it.
    ASSERT_EQ(run({"prefs", "set", "--data-dir", data, "COINS", "250"}).exitCode, 0);
    // The value holds a space and must arrive and be stored as one argument.
    ASSERT_EQ(run({"--data-dir", data, "prefs", "set", "Name", "Ada Lovelace"}).exitCode, 0);
    ASSERT_EQ(run({"prefs", "set", "--float", "VOLUME", "0.1", "--data-dir=" + data}).exitCode, 0);

    RunResult coins = run({"--data-dir", data, "prefs", "get", "COINS"});
    EXPECT_EQ(coins.exitCode, 0) << coins.err;
    EXPECT_EQ(coins.out, "250\n");
    EXPECT_EQ(run({"prefs", "get", "Name", "--data-dir", data}).out, "Ada Lovelace\n");
    // The text must come back as 0.1, not with the extra digits that a float carries when printed
    // in full.
    EXPECT_EQ(run({"prefs", "get", "VOLUME", "--data-dir", data}).out, "0.1\n");

    // Another data directory is another store.
    RunResult other = run({"prefs", "get", "COINS", "--data-dir", path("other")});
    // A missing key is told by exit code 1 and empty output, so a script can tell it from a stored
    // empty text.
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_EQ(other.out, "");
}

TEST_F(CliTest, RunsCountLaunchesInTheDataDirAndSurviveADamagedStore) {
    // Both runs use the same data directory, the one read back with prefs below, so the count goes
    // from 1 to 2.
    EXPECT_EQ(runReport({"--frames", "1"})["launch_count"], 1);
    EXPECT_EQ(runReport({"--frames", "1"})["launch_count"], 2);
    EXPECT_EQ(run({"prefs", "get", "LAUNCH_COUNT", "--data-dir", path("data")}).out, "2\n");

    // Replaces the store with text that is not valid JSON, as a cut-off write might leave it.
    writeFile("data/prefs.json", "{ this is not a store");
    // A report path of - sends the report to standard output, where it is parsed below; the
    // warning must therefore stay on standard error.
    RunResult r = run({"--headless", "--frames", "1", "--data-dir", path("data"), "--report", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Told once, kept aside, and the run goes on from defaults.
    size_t first = r.err.find("prefs.json");
    ASSERT_NE(first, std::string::npos) << r.err;
    // One line break means one line of warning, so the damage is reported once and nothing else is
    // printed there.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // 1 and not 3: the earlier launches were in the damaged store, and counting starts again.
    EXPECT_EQ(nlohmann::json::parse(r.out)["launch_count"], 1);
    int asideFiles = 0;
    for (auto& e : fs::directory_iterator(path("data")))
        if (e.path().filename().string().find("corrupt") != std::string::npos) ++asideFiles;
    // The damaged file is kept under a name containing "corrupt", exactly once, so its contents
    // can still be looked at.
    EXPECT_EQ(asideFiles, 1);
}
