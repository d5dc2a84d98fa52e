// The preference store's background writer: saves queued by the caller are written by the
// store's own thread with the same atomic protocol, merged when they come faster than the disk,
// flushed on request and on destruction, and a process killed at any moment leaves one whole
// store that holds at least everything flushed, and everything queued a second before.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/PrefStore.h"
#include "tests/ProgramRun.h"

using namespace cc;
namespace fs = std::filesystem;

namespace {

class PrefWriterTest : public testing_support::TempDirTest {
  protected:
    // Every name in the directory that starts with "prefs.json".
    std::vector<std::string> storeFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            if (name.rfind("prefs.json", 0) == 0) out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Opens the store afresh, failing the test on any report.
    PrefStore reopen() {
        return PrefStore(dir.string(), [](const std::string& m) { ADD_FAILURE() << m; });
    }
};

// Reads one int from a pipe; false at its end.
bool readInt(int fd, int& value) {
    char* p = reinterpret_cast<char*>(&value);
    std::size_t got = 0;
    while (got < sizeof value) {
        ssize_t n = ::read(fd, p + got, sizeof value - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void writeInt(int fd, int value) {
    if (::write(fd, &value, sizeof value) != sizeof value) ::_exit(4);
}

}  // namespace

TEST_F(PrefWriterTest, QueuedSavesAreMergedWrittenAndReadBackWhole) {
    {
        PrefStore store(dir.string());
        store.startWriter();
        ASSERT_TRUE(store.writerRunning());
        for (int i = 1; i <= 2000; ++i) {
            store.SetInt("n", i);
            store.SetString("s", std::string(static_cast<std::size_t>(i % 97), 'x'));
            ASSERT_TRUE(store.Save()) << store.lastError();
            ASSERT_EQ(store.GetInt("n"), i);  // reads see the queued state at once
        }
        ASSERT_TRUE(store.Flush()) << store.lastError();
        EXPECT_GE(store.backgroundWrites(), 1u);
        // How many of the 2000 saves reached the disk depends on its speed; all are merged
        // into the ones that did.
        RecordProperty("background_writes", static_cast<int>(store.backgroundWrites()));
        EXPECT_EQ(reopen().GetInt("n"), 2000);

        // Unsaved changes stay in memory: the writer writes only what Save() queued.
        store.SetInt("n", -1);
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(reopen().GetInt("n"), 2000);
        store.SetInt("late", 7);
        ASSERT_TRUE(store.Save());
    }  // the destructor writes what is still queued
    PrefStore back = reopen();
    EXPECT_EQ(back.GetInt("late"), 7);
    EXPECT_EQ(back.GetInt("n"), -1);
    EXPECT_EQ(storeFiles(), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefWriterTest, StoresThatCannotSaveStartNoWriter) {
    PrefStore memory;
    memory.startWriter();
    EXPECT_FALSE(memory.writerRunning());
    EXPECT_TRUE(memory.Save());
    EXPECT_TRUE(memory.Flush());
    PrefStore readOnly(dir.string(), {}, PrefStore::Access::ReadOnly);
    readOnly.startWriter();
    EXPECT_FALSE(readOnly.writerRunning());
    readOnly.SetInt("a", 1);
    EXPECT_FALSE(readOnly.Save());
}

// The disk refuses the write (a file size limit): the failure comes back through Flush() with
// the reason, the old store is intact, and the next save writes the state that was lost.
TEST_F(PrefWriterTest, AFailedBackgroundWriteIsReportedAndTriedAgain) {
    {
        PrefStore store(dir.string());
        store.SetInt("CURRENCY", 100);
        ASSERT_TRUE(store.Save());
    }
    const std::string before = testing_support::readFile(path("prefs.json"));
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        PrefStore store(dir.string());
        store.startWriter();
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        const rlim_t hard = lim.rlim_max;
        lim.rlim_cur = 2048;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        store.SetInt("CURRENCY", 200);
        store.SetString("big", std::string(100000, 'b'));
        if (!store.Save()) ::_exit(10);  // queued
        if (store.Flush()) ::_exit(11);
        if (store.lastError().find("cannot") == std::string::npos) ::_exit(12);
        if (PrefStore(dir.string()).GetInt("CURRENCY") != 100) ::_exit(13);
        lim.rlim_cur = hard;
        ::setrlimit(RLIMIT_FSIZE, &lim);
        if (!store.Save() || !store.Flush()) ::_exit(14);  // nothing new, yet written again
        ::_exit(PrefStore(dir.string()).GetInt("CURRENCY") == 200 ? 0 : 15);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(testing_support::readFile(path("prefs.json")), before);
    EXPECT_EQ(reopen().GetString("big").size(), 100000u);
}

// A child saves consistent generations as fast as it can through its writer, flushing now and
// then, and is killed at a random moment: the store always loads cleanly with one whole
// generation, never older than the last one flushed.
TEST_F(PrefWriterTest, KilledWhileItsWriterSavesLeavesOneWholeGenerationNoOlderThanAFlush) {
    constexpr int kRounds = 60;
    constexpr int kKeys = 6;
    constexpr int kPerRound = 1000000;
    std::mt19937 rng(20261226);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    auto big = [](int gen) {
        return std::string(64 * 1024, char('a' + gen % 26)) + std::to_string(gen);
    };
    int last = -1;
    for (int round = 0; round < kRounds; ++round) {
        int flushed[2];
        ASSERT_EQ(::pipe(flushed), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(flushed[0]);
            PrefStore store(dir.string());
            store.startWriter();
            for (int i = 0; i < kPerRound; ++i) {
                const int gen = round * kPerRound + i;
                for (int k = 0; k < kKeys; ++k) store.SetInt("k" + std::to_string(k), gen);
                store.SetString("big", big(gen));
                if (!store.Save()) ::_exit(3);
                if (i % 16 == 0) {
                    if (!store.Flush()) ::_exit(5);
                    writeInt(flushed[1], gen);
                }
            }
            ::_exit(0);
        }
        ::close(flushed[1]);
        int firstFlushed = -1;
        ASSERT_TRUE(readInt(flushed[0], firstFlushed)) << "the child failed before its first flush";
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        int lastFlushed = firstFlushed, g;
        while (readInt(flushed[0], g)) lastFlushed = g;  // every flush the child confirmed
        ::close(flushed[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;

        PrefStore store = reopen();
        const int gen = store.GetInt("k0", -1);
        ASSERT_GE(gen, lastFlushed) << "round " << round << " lost a flushed save";
        ASSERT_GE(gen, last) << "round " << round << " went back in time";
        for (int k = 1; k < kKeys; ++k)
            ASSERT_EQ(store.GetInt("k" + std::to_string(k), -1), gen) << "round " << round;
        ASSERT_EQ(store.GetString("big"), big(gen)) << "round " << round;
        last = gen;
    }
    EXPECT_EQ(storeFiles(), std::vector<std::string>{"prefs.json"});
}

// A save that is only queued (no flush) is on disk within a second: the child queues one and
// then idles; killed a second later, it has lost nothing.
TEST_F(PrefWriterTest, AQueuedSaveSurvivesAKillASecondLater) {
    int queued[2];
    ASSERT_EQ(::pipe(queued), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(queued[0]);
        PrefStore store(dir.string());
        store.startWriter();
        store.SetInt("CURRENCY", 4321);
        store.SetString("big", std::string(256 * 1024, 'q'));
        if (!store.Save()) ::_exit(3);
        writeInt(queued[1], 1);
        for (;;) ::pause();
    }
    ::close(queued[1]);
    int ok = 0;
    ASSERT_TRUE(readInt(queued[0], ok));
    ::close(queued[0]);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    PrefStore store = reopen();
    EXPECT_EQ(store.GetInt("CURRENCY"), 4321);
    EXPECT_EQ(store.GetString("big").size(), 256u * 1024);
}
