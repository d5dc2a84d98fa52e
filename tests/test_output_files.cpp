// The files a run writes when the disk will not take them: /dev/full, or a file size limit
// standing in for a disk that fills up during the run. Each failure is exit 1 with a message
// naming the file, and no cut file is left looking complete.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/InputScript.h"
#include "platform/OutputFile.h"
#include "platform/app/Report.h"
#include "tests/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

using namespace cc::testing_support;

// The shell's limit is in 512-byte blocks; the signal for passing it is ignored so that the
// write itself fails, as on a full disk.
const std::string kDiskFillsAt8KiB = "trap '' XFSZ; ulimit -f 16; ";

class OutputFilesProgram : public ProgramTest {
  protected:
    std::vector<std::string> headless(int frames, const std::string& data) const {
        return {"--headless", "--frames", std::to_string(frames), "--data-dir", path(data)};
    }
    // An input file of many pointer moves, so that its recording outgrows the limit.
    std::string busyScript() const {
        std::ofstream f(path("busy.jsonl"), std::ios::binary);
        f << cc::inputScriptHeader() << "\n";
        for (int frame = 0; frame < 300; ++frame)
            f << "{\"f\": " << frame << ", \"e\": \"pointer_move\", \"x\": " << frame
              << ".25, \"y\": 480.5}\n";
        return path("busy.jsonl");
    }
};

}  // namespace

TEST_F(OutputFilesProgram, EveryOutputOnAFullDeviceIsExitOneNamingIt) {
    const std::string flags[] = {"--screenshot", "--report", "--trace", "--record-input"};
    int n = 0;
    for (const std::string& flag : flags) {
        SCOPED_TRACE(flag);
        std::vector<std::string> args = headless(30, "data" + std::to_string(n++));
        args.insert(args.end(), {flag, "/dev/full", "--input", busyScript()});
        RunResult r = run(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
    }
    // The report on standard output, when standard output is full.
    std::vector<std::string> args = headless(30, "stdout");
    args.insert(args.end(), {"--report", "-"});
    RunResult r = run(args, "exec >/dev/full; ");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("standard output"), std::string::npos) << r.err;
}

TEST_F(OutputFilesProgram, ADiskThatFillsUpLeavesNoCutFileAndKeepsAnOldScreenshot) {
    // Every output here outgrows the limit: a 540 x 960 picture, 300 trace lines, a recording
    // of 300 moves. A run without the limit makes each one whole.
    struct Case {
        std::string flag, file;
    };
    const Case cases[] = {
        {"--screenshot", "shot.png"}, {"--trace", "trace.jsonl"}, {"--record-input", "rec.jsonl"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        std::vector<std::string> args = headless(300, "data" + std::to_string(n++));
        args.insert(args.end(), {c.flag, path(c.file), "--input", busyScript()});
        RunResult full = run(args, kDiskFillsAt8KiB);
        EXPECT_EQ(full.exitCode, 1);
        EXPECT_NE(full.err.find(path(c.file)), std::string::npos) << full.err;
        EXPECT_FALSE(fs::exists(path(c.file))) << "a cut file was left";

        RunResult whole = run(args);
        EXPECT_EQ(whole.exitCode, 0) << whole.err;
        EXPECT_GT(fs::file_size(path(c.file)), 8192u) << "the case does not outgrow the limit";
    }
    // The whole recording replays; the picture is a PNG.
    EXPECT_EQ(cc::loadInputScript(path("rec.jsonl")), cc::loadInputScript(path("busy.jsonl")));
    EXPECT_EQ(readFile(path("shot.png")).substr(1, 3), "PNG");

    // A screenshot that cannot be written over an older one leaves the older one whole, and
    // nothing beside it.
    const std::string before = readFile(path("shot.png"));
    std::vector<std::string> args = headless(10, "again");
    args.insert(args.end(), {"--screenshot", path("shot.png")});
    RunResult again = run(args, kDiskFillsAt8KiB);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("cannot write the screenshot " + path("shot.png")), std::string::npos)
        << again.err;
    EXPECT_EQ(readFile(path("shot.png")), before);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

class OutputFileWrite : public TempDirTest {};

TEST_F(OutputFileWrite, ReplacesWholeThroughLinksKeepsModesAndNeverRenamesOverADevice) {
    cc::Report report;
    report.frames = 12;
    ASSERT_EQ(report.writeFile(path("r.json")), "");
    EXPECT_EQ(nlohmann::json::parse(readFile(path("r.json")))["frames"], 12);

    // A link stays a link and its target gets the new bytes; the old file's mode is kept.
    ASSERT_EQ(cc::writeWholeFile(path("target.txt"), "old"), "");
    ASSERT_EQ(::chmod(path("target.txt").c_str(), 0640), 0);
    fs::create_symlink(path("target.txt"), path("link.txt"));
    ASSERT_EQ(cc::writeWholeFile(path("link.txt"), "new"), "");
    EXPECT_TRUE(fs::is_symlink(path("link.txt")));
    EXPECT_EQ(readFile(path("target.txt")), "new");
    EXPECT_EQ(fs::status(path("target.txt")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A device is written in place (never replaced, even by a user allowed to), and says why.
    EXPECT_EQ(cc::writeWholeFile("/dev/full", "x"), "No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(cc::writeWholeFile("/dev/null", "x"), "");
    EXPECT_NE(cc::writeWholeFile(path("no/such/dir/f"), "x"), "");
    EXPECT_NE(cc::writeWholeFile(dir.string(), "x"), "");

    // A failed stream's file goes; a device stays.
    cc::discardPartialFile(path("r.json"));
    EXPECT_FALSE(fs::exists(path("r.json")));
    cc::discardPartialFile(path("link.txt"));
    EXPECT_TRUE(fs::is_symlink(path("link.txt")));
    EXPECT_EQ(readFile(path("target.txt")), "");
    cc::discardPartialFile("/dev/full");
    EXPECT_TRUE(fs::exists("/dev/full"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename());
    EXPECT_EQ(left.size(), 2u) << "nothing left beside the files";
}
