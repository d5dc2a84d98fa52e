/*
 * Runs the leaderboard subcommands against the store on disk. The words are checked first, so
 * wrong usage never touches the data directory; then the directory is resolved, the store opened
 * and the command carried out. Show and Profiles print padded tables to the output stream, while
 * errors and the store's own reports go to the error stream.
 */
#include "online/LeaderboardCommand.h"

#include <algorithm>
#include <cstdio>

#include "online/LeaderboardStore.h"
#include "platform/DataDir.h"

namespace cc {

namespace {

constexpr const char* kEndless = "endless";

// Display width of UTF-8 text (one column per code point).
size_t Columns(const std::string& s) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9 of
    // "é" count as one column.
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Never cuts: text as wide as the column or wider comes back unchanged, without a gap after it.
std::string Pad(const std::string& s, size_t width) {
    const size_t w = Columns(s);
    return w >= width ? s : s + std::string(width - w, ' ');
}

// The value is in hundredths: 123456 splits into 1234 and 56 and prints as "1,234.56m".
std::string ScoreText(std::int64_t value) {
    const std::int64_t whole = value / 100;
    int rest = static_cast<int>(value % 100);
    if (rest < 0) rest = -rest;
    std::string digits = std::to_string(whole < 0 ? -whole : whole), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in "1234" that
        // is before the 2. Testing i keeps "123" from starting with a comma.
        if (i && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, ".%02dm", rest);
    return (whole < 0 ? "-" : "") + grouped + tail;
}

int Show(LeaderboardStore& store, const std::string& board, std::ostream& out) {
    const std::vector<LeaderboardStore::Row> rows = store.Top(board, 1000);
    const std::string current = store.CurrentProfileId();
    // Starts at the width of the heading "PLAYER"; the loop widens it to the longest name, or to
    // the id where a score has no name.
    size_t nameWidth = 6;
    for (const auto& r : rows)
        nameWidth = std::max(nameWidth, Columns(r.name.empty() ? r.profileId : r.name));
    out << Pad("RANK", 6) << Pad("PLAYER", nameWidth + 2) << "SCORE\n";
    for (const auto& r : rows) {
        std::string rank = std::to_string(r.rank) + (r.profileId == current ? "*" : "");
        out << Pad(rank, 6) << Pad(r.name.empty() ? r.profileId : r.name, nameWidth + 2)
            << ScoreText(r.value) << "\n";
    }
    if (rows.empty())
        out << "(no scores on " << board << " yet)\n";
    else if (!current.empty())
        out << "* the profile the game signs in as\n";
    return 0;
}

int Profiles(LeaderboardStore& store, std::ostream& out) {
    const std::string current = store.CurrentProfileId();
    // Ids made by the store are 16 characters, so 18 leaves a gap of two.
    out << Pad("ID", 18) << "NAME\n";
    for (const auto& p : store.Profiles())
        out << Pad(p.id, 18) << p.name << (p.id == current ? "  (signs in)" : "") << "\n";
    return 0;
}

}  // namespace

std::string leaderboardUsageText() {
    return "Usage: cannonclimb [--data-dir DIR] leaderboard [COMMAND]\n"
           "\n"
           "Commands:\n"
           "  show [BOARD]     the leaderboard as a table, best first (default: endless)\n"
           "  profiles         the player profiles of this device\n"
           "  rename OLD NEW   rename the profile named (or with the id) OLD to NEW\n"
           "  help             show this help\n";
}

int runLeaderboardCommand(const std::vector<std::string>& args, const std::string& dataDirOverride,
                          std::ostream& out, std::ostream& err) {
    const std::string cmd = args.empty() ? "show" : args[0];
    auto usage = [&](const std::string& msg) {
        err << "cannonclimb leaderboard: " << msg << "\n" << leaderboardUsageText();
        return 2;
    };
    // Answered before the directory is resolved, so help works even where the data directory
    // cannot be used.
    if (cmd == "help") {
        out << leaderboardUsageText();
        return 0;
    }
    // Zero marks an unknown command. In effect show takes one optional board, profiles takes
    // nothing more, and rename needs exactly two names; an empty list passes as show.
    const size_t want = cmd == "show" ? 1 : cmd == "profiles" ? 1 : cmd == "rename" ? 3 : 0;
    if (want == 0) return usage("unknown command '" + cmd + "'");
    if (args.size() > (cmd == "show" ? 2 : want) || (cmd == "rename" && args.size() != 3))
        return usage("wrong number of arguments for '" + cmd + "'");

    std::string dir;
    try {
        dir = resolveDataDir(dataDirOverride);
    } catch (const DataDirError& e) {
        err << "cannonclimb: " << e.what() << "\n";
        return 1;
    }
    // The store may report a damaged file while it is being constructed, so the reporter is handed
    // over here, before ok() is asked.
    LeaderboardStore store(dir, [&](const std::string& m) { err << "cannonclimb: " << m << "\n"; });
    if (!store.ok()) {
        err << "cannonclimb: " << store.lastError() << "\n";
        return 1;
    }
    if (cmd == "show") return Show(store, args.size() > 1 ? args[1] : kEndless, out);
    if (cmd == "profiles") return Profiles(store, out);
    // rename
    auto p = store.FindProfileByName(args[1]);
    // The name is tried first, so a profile named like another profile's id is the one found.
    if (!p) p = store.FindProfile(args[1]);
    if (!p) {
        err << "cannonclimb: no profile named '" << args[1] << "'\n";
        return 1;
    }
    // Renames by id, because names need not be unique.
    if (!store.Rename(p->id, args[2])) {
        err << "cannonclimb: cannot rename '" << args[1] << "': " << store.lastError() << "\n";
        return 1;
    }
    out << "renamed " << p->id << " to " << args[2] << "\n";
    return 0;
}

}  // namespace cc
