// The command line as a person types it: values that are missing, empty or swallowed by the
// next option, and output files that would overwrite what the run reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using namespace cc::testing_support;

// Adds two helpers to the shared ProgramTest fixture. The tests below lay out files with
// writeFile, hand an argument list to run, and then judge the exit code, the two output streams
// and the files left behind.
class OptionsProgram : public ProgramTest {
  protected:
    // The stream is a temporary, so it is flushed and closed when the statement ends and a
    // following run reads the whole text. It makes no directories: "data/prefs.json" needs "data"
    // to exist first.
    void writeFile(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    // For failure traces only. Nothing is quoted, so an empty argument shows up as two spaces in a
    // row.
    static std::string line(const std::vector<std::string>& args) {
        std::string s;
        for (const std::string& a : args) s += a + " ";
        return s;
    }
};

}  // namespace

TEST_F(OptionsProgram, EveryFlagWithAValueSaysWhenTheValueIsMissingOrEmpty) {
    const char* flags[] = {"--seed",         "--frames",           "--data-dir", "--input",
                           "--record-input", "--report",           "--stage",    "--trace",
                           "--screenshot",   "--screenshot-frame", "--lang"};
    // Each literal becomes a std::string so that "option " + flag joins text; two C strings cannot
    // be added.
    for (const std::string flag : flags) {
        struct Case {
            std::vector<std::string> args;
            std::string message;
        };
        // Three ways to leave the value out (a long option next, a short one next, the end of the
        // line) and two ways to give an empty one. For "--seed" the last row passes "--seed=" and
        // expects "value for --seed is empty".
        const Case cases[] = {
            // The next option is not a value ("--seed --data-dir X" once read as a negative seed).
            {{"--headless", flag, "--data-dir", path("data")}, "option " + flag + " needs a value"},
            {{"--headless", flag, "-h"}, "option " + flag + " needs a value"},
            {{"--headless", flag}, "option " + flag + " needs a value"},
            {{"--headless", flag, ""}, "value for " + flag + " is empty"},
            {{"--headless", flag + "="}, "value for " + flag + " is empty"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(line(c.args));
            RunResult r = run(c.args);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            // The missing value has to be noticed before any number is parsed, so neither
            // complaint about numbers may appear, even for --seed and --frames.
            EXPECT_EQ(r.err.find("negative"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("whole number"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
    }
    // After "prefs" too.
    RunResult prefs = run({"prefs", "list", "--data-dir"});
    EXPECT_EQ(prefs.exitCode, 2);
    EXPECT_NE(prefs.err.find("option --data-dir needs a value"), std::string::npos) << prefs.err;
}

TEST_F(OptionsProgram, ValuesThatLookLikeDashesStillWorkWhereTheyAreValues) {
    // "-" is standard output; a negative number is a value (and then refused as negative);
    // "=" takes anything, a leading dash included.
    RunResult negative = run({"--headless", "--frames", "-3"});
    // "-3" starts with a dash as "-h" does, yet it must reach the range check of --frames rather
    // than count as a missing value.
    EXPECT_EQ(negative.exitCode, 2);
    EXPECT_NE(negative.err.find("--frames must not be negative"), std::string::npos)
        << negative.err;
    // A header line alone is a valid script with no events.
    writeFile("-odd.jsonl", "{\"format\": \"cannonclimb-input\", \"version\": 1}\n");
    // The file is named relative to the directory the shell enters first; path() would put a
    // directory in front and the value would no longer begin with a dash.
    RunResult ok = run({"--headless", "--frames", "2", "--data-dir", path("data"),
                        "--input=-odd.jsonl", "--report", "-"},
                       "cd " + quoted(dir.string()) + " && ");
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_NE(ok.out.find("\"frames\": 2"), std::string::npos) << ok.out;
}

TEST_F(OptionsProgram, AnOutputThatIsAnInputOrAnotherOutputIsRefusedAndNothingIsTouched) {
    const std::string stage = "{\"name\": \"my stage\", \"children\": []}\n";
    const std::string script = "{\"format\": \"cannonclimb-input\", \"version\": 1}\n";
    writeFile("my.json", stage);
    writeFile("in.jsonl", script);
    // "sub" has to exist, or "sub/../my.json" would not resolve to the file.
    fs::create_directories(path("sub"));
    // A symbolic link can be resolved to its target's path, but a hard link is an equal second
    // name, so comparing path text cannot reveal it.
    fs::create_symlink(path("my.json"), path("link.json"));
    fs::create_hard_link(path("in.jsonl"), path("hard.jsonl"));
    fs::create_directories(path("data"));
    const std::string store = "{\"not\": \"touched\"}";
    writeFile("data/prefs.json", store);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string rel = path("sub/../my.json");
    // Each message is a fragment looked for in the error text. The last two rows name files that
    // do not exist yet, so those clashes must be found without an existing file to compare.
    const Case cases[] = {
        {{"--stage", path("my.json"), "--report", path("my.json")},
         "--report " + path("my.json") + " is the same file as --stage"},
        {{"--stage", path("my.json"), "--trace", rel}, "--trace " + rel + " is the same file"},
        {{"--stage", path("my.json"), "--record-input", path("link.json")}, "--record-input"},
        {{"--stage", path("link.json"), "--screenshot", path("my.json")}, "--screenshot"},
        {{"--input", path("in.jsonl"), "--record-input", path("in.jsonl")},
         "the same file as --input"},
        {{"--input", path("in.jsonl"), "--report", path("hard.jsonl")}, "the same file as --input"},
        {{"--report", path("data/prefs.json")}, "the same file as the preference store"},
        {{"--trace", path("new.jsonl"), "--report", path("sub/../new.jsonl")},
         "--report and --trace name the same file"},
        {{"--screenshot", path("new.png"), "--record-input", path("new.png")},
         "name the same file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--frames", "5", "--data-dir", path("data")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(line(args));
        RunResult r = run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Checked after each case, so a file cut or overwritten before the refusal is blamed on
        // the row that did it. The new outputs must not even be created empty.
        EXPECT_EQ(readFile(path("my.json")), stage);
        EXPECT_EQ(readFile(path("in.jsonl")), script);
        EXPECT_EQ(readFile(path("data/prefs.json")), store);
        EXPECT_FALSE(fs::exists(path("new.jsonl")));
        EXPECT_FALSE(fs::exists(path("new.png")));
    }

    // Devices are no one's file: two outputs may both go to /dev/null.
    RunResult devnull = run({"--headless", "--frames", "5", "--data-dir", path("data2"), "--report",
                             "/dev/null", "--trace", "/dev/null"});
    EXPECT_EQ(devnull.exitCode, 0) << devnull.err;
}
