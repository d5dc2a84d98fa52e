#pragma once
// The player's preference store: one flat namespace of keys holding ints, floats or strings.
// Everything the game keeps between launches lives here. Values change in memory; only Save()
// writes them to prefs.json in the data directory.
//
// prefs.json:
//   {"format": "cannonclimb-prefs", "version": 1, "checksum": "<16 hex digits>",
//    "values": {"KEY": {"int": 5}, "K2": {"float": 1.5}, "K3": {"string": "x"}}}
// The checksum is the FNV-1a 64 hash of the compact dump of "values" (keys sorted). A float is
// written as the exact decimal of its double widening, so it reads back bit for bit; the
// non-finite floats are written as the strings "nan", "inf" and "-inf". Strings are UTF-8;
// invalid UTF-8 bytes are stored as U+FFFD.
//
// Saving never touches the live file: the store is written to a uniquely named temporary file
// beside it (prefs.json.tmp-<pid>-<n>), synced, renamed over prefs.json and the directory is
// synced. A crash at any point leaves either the old or the new store.
//
// A store that cannot be used (unreadable, bad JSON, wrong format marker, wrong checksum, bad
// entries, or a version this build does not know, including newer ones) is reported once
// through the reporter, moved aside to prefs.json.corrupt-<UTC time>[-n] and never deleted;
// play continues on defaults and the next Save() writes a fresh file. A newer version is moved
// aside rather than read: its meaning is unknown to this build, and guessing could write back
// half-understood data over it. Leftover temporary files of dead processes are removed when a
// store is opened; the loader never reads them.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace cc {

class PrefStore {
  public:
    using Value = std::variant<int, float, std::string>;
    // Receives the one message about a store file that could not be used.
    using Reporter = std::function<void(const std::string& message)>;

    static constexpr const char* kFileName = "prefs.json";
    static constexpr const char* kFormat = "cannonclimb-prefs";
    static constexpr int kVersion = 1;

    // A store in memory only: Save() succeeds and writes nothing.
    PrefStore();
    // Opens <directory>/prefs.json (an empty directory name means the working directory); the
    // directory must exist (see resolveDataDir). A missing file is an empty store, not a problem.
    explicit PrefStore(std::string directory, Reporter reporter = {});

    // A Get returns `defaultValue` when the key is absent or holds a value of another type
    // (an int is not read as a float, nor a number as a string).
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;

    // A Set replaces whatever the key held, whatever its type.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void Set(const std::string& key, Value value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // The stored keys, sorted; the value of a key or nullptr.
    std::vector<std::string> keys() const;
    const Value* find(const std::string& key) const;

    // Writes the store when it changed since it was loaded or last saved. Returns false and
    // sets lastError() when it could not; prefs.json is then as it was before.
    bool Save();
    const std::string& lastError() const { return lastError_; }

    // Empty when the file was fine or absent; else the message that was reported.
    const std::string& loadProblem() const { return loadProblem_; }
    // Where the unusable file was moved; empty when nothing was moved.
    const std::string& movedAsidePath() const { return movedAside_; }

    bool persistent() const { return !directory_.empty(); }
    const std::string& directory() const { return directory_; }
    std::string path() const;

  private:
    void load(const Reporter& reporter);
    bool moveAside();
    void removeStaleTemporaries() const;
    bool writeFile(const std::string& contents);

    std::string directory_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool mustMoveAside_ = false;  // an unusable file is still in place: never overwrite it
    std::string loadProblem_;
    std::string movedAside_;
    std::string lastError_;
    std::uint64_t tempCounter_ = 0;
};

}  // namespace cc
