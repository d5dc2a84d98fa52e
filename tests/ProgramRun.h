#pragma once
// Running the real program from a test: a private temporary directory per test and a
// helper that runs the binary with quoted arguments and captures both streams.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cc::testing_support {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string readFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A fresh directory per test, removed afterwards.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "cc_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

// The same, with the program to run in it.
class ProgramTest : public TempDirTest {
  protected:
    // Runs the binary with `args` (each quoted), capturing both streams.
    RunResult run(const std::vector<std::string>& args, const std::string& envPrefix = "") const {
        std::string cmd = envPrefix + quoted(CC_BINARY);
        for (const std::string& a : args) cmd += " " + quoted(a);
        cmd += " 2>" + quoted(path("stderr.txt"));
        RunResult r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
        int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = readFile(path("stderr.txt"));
        return r;
    }

    // A headless run with its report on standard output, in the data dir `dataDir` under this
    // test's directory. Runs that must play alike start from the same saved state: give each
    // one a fresh dir (a run stores what it did, and its world holds the stored values).
    nlohmann::json runReport(std::vector<std::string> args,
                             const std::string& dataDir = "data") const {
        std::vector<std::string> all = {"--headless", "--data-dir", path(dataDir), "--report", "-"};
        all.insert(all.end(), args.begin(), args.end());
        RunResult r = run(all);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        auto j = nlohmann::json::parse(r.out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << r.out;
        return j;
    }
};

}  // namespace cc::testing_support
