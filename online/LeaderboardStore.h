#pragma once
// The device's leaderboard and player profiles, in an SQLite database (leaderboard.db in the data
// directory). Each profile has an id made once and a display name that may change; each
// leaderboard keeps every profile's best posted value.
//
// The file is opened in WAL mode (in the browser build: a rollback journal) with
// synchronous=FULL; a post is one transaction. A second process waits at most kBusyTimeoutMs for
// a write lock. A file that is not a database or fails the quick check is moved aside
// (leaderboard.db.damaged-<n>, never deleted) and a fresh one is started. No call throws: a
// failure returns false / nothing and lastError() says why.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace cc {

class LeaderboardStore {
  public:
    static constexpr const char* kFileName = "leaderboard.db";
    static constexpr int kBusyTimeoutMs = 2000;
    static constexpr size_t kMaxNameBytes = 48;

    struct Profile {
        std::string id;
        std::string name;
    };
    struct Row {
        int rank = 0;
        std::string profileId;
        std::string name;
        std::int64_t value = 0;
    };

    // Opens <directory>/leaderboard.db (an empty directory: a database in memory). `report`
    // hears a damaged file being moved aside.
    explicit LeaderboardStore(const std::string& directory,
                              std::function<void(const std::string&)> report = {});
    ~LeaderboardStore();
    LeaderboardStore(const LeaderboardStore&) = delete;
    LeaderboardStore& operator=(const LeaderboardStore&) = delete;

    bool ok() const { return db_ != nullptr; }
    const std::string& lastError() const { return error_; }
    const std::string& path() const { return path_; }
    // Where a damaged file was moved (empty when none was).
    const std::string& keptAside() const { return keptAside_; }

    // Keeps `value` for the profile when it beats the profile's best on `board`.
    bool Post(const std::string& board, const std::string& profileId, std::int64_t value);
    // Ranked best first (equal values share a rank; the earlier post is listed first).
    std::vector<Row> Top(const std::string& board, int limit = 100);
    std::optional<std::int64_t> Best(const std::string& board, const std::string& profileId);

    std::vector<Profile> Profiles();
    std::optional<Profile> FindProfile(const std::string& id);
    std::optional<Profile> FindProfileByName(const std::string& name);
    // A new profile with a fresh id (nothing when the name is not valid).
    std::optional<Profile> CreateProfile(const std::string& name);
    bool Rename(const std::string& id, const std::string& name);
    // The profile this device signs in with (empty when none was chosen yet).
    std::string CurrentProfileId();
    bool SetCurrentProfileId(const std::string& id);

    // A display name: 1 to kMaxNameBytes bytes of UTF-8 without control characters, not
    // starting or ending with a space.
    static bool ValidName(const std::string& name, std::string* why = nullptr);

  private:
    bool OpenFile();
    bool Prepare();
    void Close();
    bool Exec(const char* sql);
    bool Fail(const std::string& what);
    std::string path_;
    std::string error_;
    std::string keptAside_;
    sqlite3* db_ = nullptr;
    std::function<void(const std::string&)> report_;
};

}  // namespace cc
