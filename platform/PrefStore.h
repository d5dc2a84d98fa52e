#pragma once
// The player's preference store: one flat namespace of keys holding ints, floats or strings.
// Everything the game keeps between launches lives here. Values change in memory; only Save()
// writes them to prefs.json in the data directory.
//
// prefs.json:
//   {"format": "cannonclimb-prefs", "version": 1, "checksum": "<16 hex digits>",
//    "values": {"KEY": {"int": 5}, "K2": {"float": 1.5}, "K3": {"string": "x"}}}
// The checksum is the FNV-1a 64 hash of the compact dump of "values" (keys sorted). A float is
// written as the exact decimal of its double widening, so it reads back bit for bit. Keys and
// strings are valid UTF-8 and floats are finite: a Set that would break either rule is refused
// and changes nothing, and a file holding such a value is damaged.
//
// Saving never touches the live file: the store is written to a uniquely named temporary file
// beside it (prefs.json.tmp-<pid>-<n>), synced, renamed over prefs.json and the directory is
// synced. A crash at any point leaves either the old or the new store. Save() is the one place
// that writes.
//
// The game saves in the background (startWriter): Save() then hands a snapshot of the values to
// the store's writer thread and returns at once, and the thread writes it with the same
// protocol. Saves queued while it is busy are merged: only the latest state is written next.
// The writer starts on a snapshot as soon as it is queued, so a crash loses at most the saves of
// the write under way (milliseconds; well under a second), never the whole store. Flush() waits
// until everything queued is on disk (at exit, and wherever the process may be killed next);
// the destructor flushes too. Reads always see the latest state, queued or not. A background
// write that fails is reported by the next Save() or Flush().
//
// A damaged store (not JSON at all, a parse failure of any kind, nested deeper than the format
// ever nests, wrong format marker, wrong checksum, bad entries, or a version this build does not
// know, including newer ones) is reported once through the reporter, moved aside to
// prefs.json.corrupt-<UTC time>[-n] and never deleted; play continues on defaults and the next
// Save() writes a fresh file. A newer version is moved aside rather than read: its meaning is
// unknown to this build, and guessing could write back half-understood data over it.
//
// A store that cannot be read (no permission, an I/O error, or something other than a regular
// file in its place, such as a named pipe) is not damaged: it is reported once and left exactly
// as it is, unreadable() is true and Save() refuses, so nothing is ever written over it.
//
// Leftover temporary files of dead processes are removed when a store is opened; the loader
// never reads them. Two processes must not write one store at once: the program holds the data
// directory's lock (DataDirLock) while it may write, and opens the store after taking it.
//
// The game declares its own keys with their types (DeclareKey, at start-up). A declared key is
// read as its declared type when it holds the other numeric type (an int under a float key
// reads as that float, a float under an int key reads truncated toward zero), so a value stored
// with the wrong type is neither lost nor read as the default; `cannonclimb prefs set` writes
// declared keys with their declared type.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace cc {

class PrefStore {
  public:
    using Value = std::variant<int, float, std::string>;
    // The type a Value holds, in the order of the variant.
    enum class Type { Int, Float, String };
    // Receives the one message about a store file that could not be used.
    using Reporter = std::function<void(const std::string& message)>;

    static constexpr const char* kFileName = "prefs.json";
    static constexpr const char* kFormat = "cannonclimb-prefs";
    static constexpr int kVersion = 1;

    // How a store file is opened. ReadOnly never changes anything on disk: a damaged file is
    // reported but left in place, no temporary is removed, and Save() refuses (for looking at
    // a store that another process holds).
    enum class Access { ReadWrite, ReadOnly };

    // A store in memory only: Save() succeeds and writes nothing.
    PrefStore();
    // Opens <directory>/prefs.json (an empty directory name means the working directory); the
    // directory must exist (see resolveDataDir). A missing file is an empty store, not a problem.
    explicit PrefStore(std::string directory, Reporter reporter = {},
                       Access access = Access::ReadWrite);
    ~PrefStore();
    PrefStore(PrefStore&&) noexcept;
    PrefStore& operator=(PrefStore&&) noexcept;

    // The game's own keys: `key` holds a value of `type`. Meant for start-up (static
    // registration by the game), before any store is opened; the table is read-only afterwards.
    static void DeclareKey(const std::string& key, Type type);
    static std::optional<Type> DeclaredType(const std::string& key);
    static Type typeOf(const Value& value) { return static_cast<Type>(value.index()); }
    static const char* typeName(Type type);

    // A Get returns `defaultValue` when the key is absent or holds a value of another type
    // (an int is not read as a float, nor a number as a string), except that a declared key
    // is read as its declared numeric type from the other numeric type.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;

    // A Set replaces whatever the key held, whatever its type. It returns false and changes
    // nothing when whyRefused() has an objection (a key or string that is not valid UTF-8, a
    // float that is not finite).
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    bool Set(const std::string& key, Value value);
    // Why the store cannot hold `value` under `key`, or "" when it can.
    static std::string whyRefused(const std::string& key, const Value& value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // The stored keys, sorted; the value of a key or nullptr.
    std::vector<std::string> keys() const;
    const Value* find(const std::string& key) const;

    // Writes the store when it changed since it was loaded or last saved. Returns false and
    // sets lastError() when it could not; prefs.json is then as it was before.
    // With the writer running, "could" means "could be queued": a failure of the write itself is
    // returned by the next Save() or Flush().
    bool Save();
    const std::string& lastError() const { return lastError_; }

    // From now on Save() queues snapshots for a writer thread of this store (see above). Does
    // nothing for a store in memory or one that cannot be saved.
    void startWriter();
    bool writerRunning() const { return writer_ != nullptr; }
    // Waits until every queued snapshot is written. Returns false and sets lastError() when a
    // background write failed since the last Save() or Flush() reported. True without a writer.
    bool Flush();
    // Snapshots written by the writer thread so far.
    std::uint64_t backgroundWrites() const;

    // Empty when the file was fine or absent; else the message that was reported.
    const std::string& loadProblem() const { return loadProblem_; }
    // The file is there but could not be read; it is left alone and Save() refuses.
    bool unreadable() const { return unreadable_; }
    bool readOnly() const { return access_ == Access::ReadOnly; }
    // Where the unusable file was moved; empty when nothing was moved.
    const std::string& movedAsidePath() const { return movedAside_; }

    bool persistent() const { return !directory_.empty(); }
    const std::string& directory() const { return directory_; }
    std::string path() const;

  private:
    void load(const Reporter& reporter);
    bool moveAside();
    void removeStaleTemporaries() const;
    bool takeWriterError();
    class Writer;

    std::string directory_;
    Access access_ = Access::ReadWrite;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool mustMoveAside_ = false;  // a damaged file is still in place: never overwrite it
    bool unreadable_ = false;     // a file we could not read is in place: never overwrite it
    std::string loadProblem_;
    std::string movedAside_;
    std::string lastError_;
    std::unique_ptr<Writer>
        writer_;  // set by startWriter(); joined by Flush-and-stop on destruction
};

}  // namespace cc
