/*
 * Stops a run in which an output file is also another file the run uses. checkFileRoles() gathers
 * the paths named in the options, describe() records what identifies each file, and sameFile()
 * compares them in pairs; the first clash throws UsageError. Nothing is opened or written here, so
 * the check only helps if it comes before the outputs are opened.
 */
#include "platform/app/FileRoles.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/DataDir.h"
#include "platform/PrefStore.h"
#include "platform/app/Options.h"

namespace cc {

namespace {

namespace fs = std::filesystem;

struct FileRole {
    std::string flag;  // the option that names it ("the preference store" for the store)
    std::string path;
    bool output = false;
    // Identity.
    bool exists = false;
    bool special = false;  // a device, pipe or socket
    dev_t dev = 0;
    ino_t ino = 0;
    // Identifies a file that doesn't exist yet, which has no device and inode numbers to compare.
    fs::path normal;
};

// stat() follows symbolic links, so a link and its target get the same numbers. If it fails, the
// file is taken as not existing.
FileRole describe(std::string flag, std::string path, bool output) {
    FileRole f;
    f.flag = std::move(flag);
    f.path = std::move(path);
    f.output = output;
    struct stat st {};
    if (::stat(f.path.c_str(), &st) == 0) {
        f.exists = true;
        f.special = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
        f.dev = st.st_dev;
        f.ino = st.st_ino;
    }
    std::error_code ec;
    fs::path abs = fs::absolute(f.path, ec);
    f.normal = ec ? fs::path(f.path).lexically_normal() : fs::weakly_canonical(abs, ec);
    if (ec) f.normal = abs.lexically_normal();
    return f;
}

// Devices, pipes and sockets never clash, so /dev/null can be given for several outputs. Two
// existing files are compared by device and inode, which also catches hard links; otherwise the
// normalized paths decide.
bool sameFile(const FileRole& a, const FileRole& b) {
    if (a.special || b.special) return false;
    if (a.exists && b.exists) return a.dev == b.dev && a.ino == b.ino;
    return a.normal == b.normal;
}

// Where the preference store lives, when it can be told without failing (the run itself
// reports a data directory it cannot use).
std::string storePath(const Options& o) {
    try {
        return (fs::path(resolveDataDir(o.dataDir)) / PrefStore::kFileName).string();
    } catch (const DataDirError&) {
        // The empty path makes add() leave the store out of the comparison.
        return {};
    }
}

}  // namespace

void checkFileRoles(const Options& o) {
    std::vector<FileRole> files;
    auto add = [&](const char* flag, const std::string& path, bool output) {
        if (!path.empty()) files.push_back(describe(flag, path, output));
    };
    add("--stage", o.stageFile, false);
    add("--input", o.inputFile, false);
    // A report path of "-" doesn't stand for a file, so it is passed on as empty and skipped like
    // an option not given.
    add("--report", o.reportFile == "-" ? std::string() : o.reportFile, true);
    add("--trace", o.traceFile, true);
    add("--record-input", o.recordFile, true);
    add("--screenshot", o.screenshotFile, true);
    add("--audio-out", o.audioOutFile, true);
    bool anyOutput = false;
    for (const FileRole& f : files) anyOutput = anyOutput || f.output;
    // With inputs alone nothing can be overwritten, and the data directory needn't be resolved.
    if (!anyOutput) return;
    add("the preference store", storePath(o), false);

    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t j = i + 1; j < files.size(); ++j) {
            const FileRole& a = files[i];
            const FileRole& b = files[j];
            // Two files that are only read may be the same one.
            if (!(a.output || b.output) || !sameFile(a, b)) continue;
            // Puts the output first in the message whichever way round the pair was found: with
            // --input and --report on one file, `out` is the report and `other` the input.
            const FileRole& out = a.output ? a : b;
            const FileRole& other = a.output ? b : a;
            if (other.output)
                throw UsageError(out.flag + " and " + other.flag + " name the same file " +
                                 out.path + ": give each output its own file");
            throw UsageError(out.flag + " " + out.path + " is the same file as " + other.flag +
                             " " + other.path + ": writing it would destroy what is read");
        }
    }
}

}  // namespace cc
