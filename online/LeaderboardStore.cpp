/*
 * Keeps player profiles, their best scores and the chosen profile in one SQLite database. The
 * constructor opens the file, checks it and creates the tables; a damaged file is moved aside and
 * the opening is tried again. The queries and updates each prepare a statement, bind its values
 * and step it, sharing the connection db_ and the last message error_. Without a connection they
 * return false or an empty result. Successful writes pass through Persisted, which matters in the
 * browser build.
 */
#include "online/LeaderboardStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <chrono>
#include <cstdio>
#include <random>

namespace cc {

namespace {

// A prepared statement with bound parameters; finalised when it goes.
class Statement {
  public:
    // If preparing fails, st_ stays null: binding then does nothing and step returns the
    // connection's error, so callers can chain calls and check only the end.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) st_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(st_); }
    // A copy would finalise the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return st_ != nullptr; }
    Statement& bind(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the string need not outlive the
        // call. Parameters count from 1, result columns from 0.
        if (st_) sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, std::int64_t v) {
        if (st_) sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return st_ ? sqlite3_step(st_) : sqlite3_errcode(db_); }
    // For statements that return no rows; a row would count as failure.
    bool run() { return step() == SQLITE_DONE; }
    // Only valid after step has returned SQLITE_ROW. SQL NULL becomes an empty string, and the
    // byte count is passed along so that embedded zero bytes survive.
    std::string text(int col) const {
        const unsigned char* t = sqlite3_column_text(st_, col);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<size_t>(sqlite3_column_bytes(st_, col)))
                 : std::string();
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(st_, col); }

  private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Two 32-bit draws form the high and low halves of a 64-bit number, printed as 16 hex digits with
// leading zeros; the buffer has one more byte for the terminator.
std::string NewId() {
    std::random_device rd;
    std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::int64_t NowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// The browser build has no shared memory for the write-ahead log's index: it takes the file in
// exclusive locking mode (a log left by the native program is then read from the heap and
// folded back) and keeps each transaction whole with a rollback journal.
#ifdef __EMSCRIPTEN__
constexpr const char* kJournalMode = "PRAGMA journal_mode=DELETE";
#else
constexpr const char* kJournalMode = "PRAGMA journal_mode=WAL";
#endif

// A finished write reaches the browser's own storage at once (platform/web/pre.js); natively
// the file is already where it stays.
bool Persisted(bool done) {
#ifdef __EMSCRIPTEN__
    // Only a successful write triggers the save; the result is passed through so that callers can
    // return it directly.
    if (done)
        EM_ASM({
            if (Module.ccSaveNow) Module.ccSaveNow();
        });
#endif
    return done;
}

// Run at each opening, so every statement has to leave existing data alone. The primary key of
// scores allows one row per board and profile, which the conflict clause in Post relies on.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS profiles(id TEXT PRIMARY KEY, name TEXT NOT NULL,"
    " created INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, profile TEXT NOT NULL,"
    " value INTEGER NOT NULL, posted INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " PRIMARY KEY(board, profile));"
    "INSERT OR IGNORE INTO meta(key, value) VALUES('schema', '1');";

}  // namespace

LeaderboardStore::LeaderboardStore(const std::string& directory,
                                   std::function<void(const std::string&)> report)
    : path_(directory.empty() ? ":memory:" : directory + "/" + kFileName),
      report_(std::move(report)) {
    if (OpenFile()) return;
    // The code has to be read before Close drops the connection.
    const int code = db_ ? sqlite3_errcode(db_) : SQLITE_CANTOPEN;
    // Problems found by quick_check arrive as a result row, not as an error code, so they are
    // recognised by the "damaged" prefix that Prepare puts in error_.
    const bool damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_FORMAT ||
                         error_.rfind("damaged", 0) == 0;
    Close();
    // Other failures, such as a missing permission or a lock, leave the file where it is, and the
    // store stays without a connection with error_ telling why.
    if (!damaged || directory.empty() || !FileExists(path_)) return;
    // Kept aside for the player, never deleted; the WAL and index files go with it.
    std::string aside = path_ + ".damaged-" + std::to_string(NowSeconds());
    // A second damaged file within the same second gets "-1", then "-2", because a rename may
    // silently replace an existing file.
    for (int n = 1; FileExists(aside); ++n)
        aside = path_ + ".damaged-" + std::to_string(NowSeconds()) + "-" + std::to_string(n);
    if (std::rename(path_.c_str(), aside.c_str()) != 0) {
        error_ = "cannot move the damaged leaderboard " + path_ + " aside";
        return;
    }
    // A log left under the old name could be taken for part of the new database, and the set-aside
    // file may need it for its latest changes.
    for (const char* extra : {"-wal", "-shm"})
        if (FileExists(path_ + extra))
            std::rename((path_ + extra).c_str(), (aside + extra).c_str());
    keptAside_ = aside;
    // Reported before error_ is cleared, since the message quotes it.
    if (report_)
        report_("the leaderboard " + path_ + " was damaged (" + error_ + "); kept it as " + aside +
                " and started a new one");
    error_.clear();
    OpenFile();
}

LeaderboardStore::~LeaderboardStore() {
    Close();
}

// Resetting the pointer lets the destructor call this again after the constructor already has.
void LeaderboardStore::Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Reads SQLite's latest message, so it has to run before any further call on the connection. It
// returns false so that callers can write "return Fail(...)".
bool LeaderboardStore::Fail(const std::string& what) {
    error_ = what + ": " + (db_ ? sqlite3_errmsg(db_) : "no database");
    return false;
}

bool LeaderboardStore::Exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    // The first 40 characters of the SQL tell which command failed.
    error_ = std::string(sql).substr(0, 40) + ": " + (msg ? msg : "failed");
    sqlite3_free(msg);
    return false;
}

bool LeaderboardStore::OpenFile() {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // SQLite usually hands back a connection even when opening fails, which is where Fail gets its
    // message; the constructor closes it.
    if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        Fail("cannot open " + path_);
        return false;
    }
    // Set before Prepare, so the check and the schema wait for another process's lock instead of
    // failing at once.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (!Prepare()) return false;
    return true;
}

bool LeaderboardStore::Prepare() {
#ifdef __EMSCRIPTEN__
    // Has to come before the first read, because without shared memory a write-ahead log can only
    // be opened in exclusive mode.
    if (!Exec("PRAGMA locking_mode=EXCLUSIVE")) return false;
#endif
    {
        // The inner block finalises this statement before the journal mode is changed, which an
        // unfinished read would prevent.
        Statement check(db_, "PRAGMA quick_check");
        if (!check.ok()) return Fail("cannot read " + path_);
        int rc = check.step();
        if (rc != SQLITE_ROW) return Fail("cannot read " + path_);
        if (check.text(0) != "ok") {
            error_ = "damaged: " + check.text(0);
            return false;
        }
    }
    // Stops at the first failure; the schema comes last so that it is written under the chosen
    // journal and sync settings.
    return Persisted(Exec(kJournalMode) && Exec("PRAGMA synchronous=FULL") && Exec(kSchema));
}

// Keeps only a profile's best. With 500 stored, posting 700 replaces it, while 500 or 300 changes
// nothing and still returns true. seq is one above the highest in the table, so it records the
// order in which scores were reached.
bool LeaderboardStore::Post(const std::string& board, const std::string& profileId,
                            std::int64_t value) {
    if (!db_) return false;
    // Takes the write lock at the start, so waiting for another process happens here and not
    // halfway through.
    if (!Exec("BEGIN IMMEDIATE")) return false;
    Statement st(db_,
                 "INSERT INTO scores(board, profile, value, posted, seq)"
                 " VALUES(?1, ?2, ?3, ?4, (SELECT COALESCE(MAX(seq), 0) + 1 FROM scores))"
                 " ON CONFLICT(board, profile) DO UPDATE SET value = excluded.value,"
                 " posted = excluded.posted, seq = excluded.seq WHERE excluded.value > value");
    const bool done =
        st.bind(1, board).bind(2, profileId).bind(3, value).bind(4, NowSeconds()).run();
    if (!done) {
        // The message is fetched before the rollback, which would overwrite it.
        Fail("cannot post to " + board);
        Exec("ROLLBACK");
        return false;
    }
    return Persisted(Exec("COMMIT"));
}

// Scores 900, 900 and 700 get ranks 1, 1 and 3; of the tied two, the one reached first is listed
// first. The left join keeps a score whose profile is missing and gives it an empty name.
std::vector<LeaderboardStore::Row> LeaderboardStore::Top(const std::string& board, int limit) {
    std::vector<Row> rows;
    if (!db_) return rows;
    Statement st(db_,
                 "SELECT RANK() OVER (ORDER BY s.value DESC), s.profile, COALESCE(p.name, ''),"
                 " s.value FROM scores s LEFT JOIN profiles p ON p.id = s.profile"
                 " WHERE s.board = ?1 ORDER BY s.value DESC, s.seq ASC LIMIT ?2");
    st.bind(1, board).bind(2, static_cast<std::int64_t>(limit));
    while (st.step() == SQLITE_ROW)
        rows.push_back({static_cast<int>(st.integer(0)), st.text(1), st.text(2), st.integer(3)});
    return rows;
}

// An empty result means no score, which a caller can tell apart from a score of 0.
std::optional<std::int64_t> LeaderboardStore::Best(const std::string& board,
                                                   const std::string& profileId) {
    if (!db_) return std::nullopt;
    Statement st(db_, "SELECT value FROM scores WHERE board = ?1 AND profile = ?2");
    st.bind(1, board).bind(2, profileId);
    if (st.step() != SQLITE_ROW) return std::nullopt;
    return st.integer(0);
}

std::vector<LeaderboardStore::Profile> LeaderboardStore::Profiles() {
    std::vector<Profile> out;
    if (!db_) return out;
    // Creation times are whole seconds, so rowid settles the order of profiles added within the
    // same one.
    Statement st(db_, "SELECT id, name FROM profiles ORDER BY created, rowid");
    while (st.step() == SQLITE_ROW) out.push_back({st.text(0), st.text(1)});
    return out;
}

std::optional<LeaderboardStore::Profile> LeaderboardStore::FindProfile(const std::string& id) {
    if (!db_) return std::nullopt;
    Statement st(db_, "SELECT id, name FROM profiles WHERE id = ?1");
    st.bind(1, id);
    if (st.step() != SQLITE_ROW) return std::nullopt;
    return Profile{st.text(0), st.text(1)};
}

// Names may repeat; the profile created earliest is returned.
std::optional<LeaderboardStore::Profile> LeaderboardStore::FindProfileByName(
    const std::string& name) {
    if (!db_) return std::nullopt;
    Statement st(db_, "SELECT id, name FROM profiles WHERE name = ?1 ORDER BY created LIMIT 1");
    st.bind(1, name);
    if (st.step() != SQLITE_ROW) return std::nullopt;
    return Profile{st.text(0), st.text(1)};
}

// The name is checked for form but not for duplicates. The new profile does not become the current
// one; that takes SetCurrentProfileId.
std::optional<LeaderboardStore::Profile> LeaderboardStore::CreateProfile(const std::string& name) {
    if (!db_) return std::nullopt;
    if (!ValidName(name, &error_)) return std::nullopt;
    Profile p{NewId(), name};
    Statement st(db_, "INSERT INTO profiles(id, name, created) VALUES(?1, ?2, ?3)");
    if (!st.bind(1, p.id).bind(2, name).bind(3, NowSeconds()).run()) {
        Fail("cannot add the profile " + name);
        return std::nullopt;
    }
    Persisted(true);
    return p;
}

bool LeaderboardStore::Rename(const std::string& id, const std::string& name) {
    if (!db_) return false;
    if (!ValidName(name, &error_)) return false;
    Statement st(db_, "UPDATE profiles SET name = ?2 WHERE id = ?1");
    if (!st.bind(1, id).bind(2, name).run()) return Fail("cannot rename " + id);
    // An update that matches no row still succeeds, so the count of changed rows is what reveals
    // an unknown id.
    if (sqlite3_changes(db_) == 0) {
        error_ = "no profile " + id;
        return false;
    }
    return Persisted(true);
}

// An empty string means that no profile has been chosen or that there is no database.
std::string LeaderboardStore::CurrentProfileId() {
    if (!db_) return {};
    Statement st(db_, "SELECT value FROM meta WHERE key = 'current_profile'");
    return st.step() == SQLITE_ROW ? st.text(0) : std::string();
}

// Inserts the setting the first time and overwrites it afterwards. The id is not checked against
// the profiles table.
bool LeaderboardStore::SetCurrentProfileId(const std::string& id) {
    if (!db_) return false;
    Statement st(db_,
                 "INSERT INTO meta(key, value) VALUES('current_profile', ?1)"
                 " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    return Persisted(st.bind(1, id).run()) || Fail("cannot choose the profile");
}

// Walks the name one code point at a time and rejects malformed UTF-8 and control characters. The
// reason goes to why, which may be null.
bool LeaderboardStore::ValidName(const std::string& name, std::string* why) {
    auto no = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (name.empty()) return no("the name is empty");
    // The limit is in bytes, so accented or non-Latin names reach it with fewer characters.
    if (name.size() > kMaxNameBytes) return no("the name is too long");
    if (name.front() == ' ' || name.back() == ' ')
        return no("the name starts or ends with a space");
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The leading bits give the length: 0 means one byte, 110 two, 1110 three, 11110 four;
        // anything else, such as a stray continuation byte, gives 0. Checking the length against
        // the end keeps the loop below inside the string.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > name.size()) return no("the name is not valid UTF-8");
        // The mask drops the length bits: for C3 A9 it is 1F, leaving 3, and the loop adds the low
        // six bits of A9 to give E9, "é".
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(name[i + k]);
            if ((cc >> 6) != 2) return no("the name is not valid UTF-8");
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point for each length, indexed by length. It rejects overlong forms:
        // C0 AF decodes to 2F, below the 80 that two bytes require. Surrogates and values above
        // 10FFFF fail here as well.
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return no("the name is not valid UTF-8");
        // A line break or escape character in a name would upset the tables printed by the
        // leaderboard command.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0))
            return no("the name has a control character");
        i += static_cast<size_t>(len);
    }
    return true;
}

}  // namespace cc
