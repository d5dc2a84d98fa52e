#include "platform/PrefStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

namespace cc {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kTempInfix = ".tmp-";
constexpr const char* kCorruptInfix = ".corrupt-";
constexpr auto kStaleTempAge = std::chrono::hours(1);
// The format nests three deep (the document, "values", one entry); a file nested much deeper
// is damaged, and parsing and hashing it must not recurse without bound.
constexpr int kMaxNesting = 16;

std::string errnoText(int err) {
    return std::strerror(err);
}

// Compact, sorted and the same on every machine: the text the checksum covers.
std::string canonicalDump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string fnv1a64Hex(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// The offset of the first byte of `s` that is not part of well-formed UTF-8 (no overlong
// forms, no surrogates, nothing above U+10FFFF), or npos. The same rule as the JSON parser's,
// so whatever the store accepts, its loader reads back.
std::size_t firstBadUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        std::size_t len;
        unsigned lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return i;
        }
        if (i + len > n || p[i + 1] < lo || p[i + 1] > hi) return i;
        for (std::size_t k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return i;
        i += len;
    }
    return std::string::npos;
}

std::string badUtf8Text(const char* what, const std::string& s, std::size_t at) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s is not valid UTF-8 (byte 0x%02x at offset %zu)", what,
                  static_cast<unsigned>(static_cast<unsigned char>(s[at])), at);
    return buf;
}

// Truncation toward zero; values beyond the int range saturate.
int truncateToInt(float v) {
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

std::map<std::string, PrefStore::Type>& declaredKeys() {
    static std::map<std::string, PrefStore::Type> table;
    return table;
}

json encodeScalar(const PrefStore::Value& v) {
    if (const int* i = std::get_if<int>(&v)) return *i;
    // Exact; the double's shortest decimal reads back. Floats in the store are finite.
    if (const float* f = std::get_if<float>(&v)) return static_cast<double>(*f);
    return std::get<std::string>(v);
}

json encodeValues(const std::map<std::string, PrefStore::Value>& values) {
    json out = json::object();
    for (const auto& [key, v] : values)
        out[key] = json{{PrefStore::typeName(PrefStore::typeOf(v)), encodeScalar(v)}};
    return out;
}

// Reads one entry of "values"; returns false when it is not a well-formed entry.
bool decodeEntry(const json& entry, PrefStore::Value& out) {
    if (!entry.is_object() || entry.size() != 1) return false;
    const auto only = entry.begin();
    const std::string& type = only.key();
    const json& v = only.value();
    if (type == "int") {
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
            out = static_cast<int>(u);
            return true;
        }
        if (!v.is_number_integer()) return false;
        auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(i);
        return true;
    }
    if (type == "float") {
        // Only finite floats: a number beyond the float range (1e300) is refused rather than
        // read as infinity, and so are the texts "nan", "inf" and "-inf".
        if (!v.is_number()) return false;
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (type == "string") {
        if (!v.is_string()) return false;
        out = v.get<std::string>();
        return true;
    }
    return false;
}

// The file text: one entry a line so that a person can read it.
std::string fileText(const json& values, const std::string& checksum) {
    std::string s = "{\n  \"format\": \"";
    s += PrefStore::kFormat;
    s += "\",\n  \"version\": " + std::to_string(PrefStore::kVersion) + ",\n  \"checksum\": \"" +
         checksum + "\",\n  \"values\": {";
    bool first = true;
    for (const auto& [key, entry] : values.items()) {
        s += first ? "\n    " : ",\n    ";
        first = false;
        const auto only = entry.begin();
        s += canonicalDump(json(key)) + ": {\"" + only.key() +
             "\": " + canonicalDump(only.value()) + "}";
    }
    s += first ? "}\n}\n" : "\n  }\n}\n";
    return s;
}

bool sameValue(const PrefStore::Value& a, const PrefStore::Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        float fb = std::get<float>(b);
        return std::memcmp(fa, &fb, sizeof fb) == 0;
    }
    return a == b;
}

enum class ReadResult { Read, Missing, Unreadable };

// Reads a regular file whole. Anything else in its place (a named pipe, a device, a directory)
// is not read at all: opening without blocking and checking what was opened means a pipe with
// no writer cannot hang the program. `why` says what went wrong.
ReadResult readWholeFile(const std::string& path, std::string& out, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = errnoText(errno);
        return ReadResult::Unreadable;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        why = errnoText(errno);
        ::close(fd);
        return ReadResult::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode)    ? "it is a directory"
              : S_ISFIFO(st.st_mode) ? "it is a named pipe, not a regular file"
                                     : "it is not a regular file";
        ::close(fd);
        return ReadResult::Unreadable;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = errnoText(errno);
            ::close(fd);
            return ReadResult::Unreadable;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::Read;
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the last rename in `dir` durable. Returns 0 or an errno value.
int syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = 0;
    // Some file systems cannot sync a directory; their renames are as durable as they get.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
    ::close(fd);
    return err;
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Renames `from` to `to` unless `to` exists. Returns 0, EEXIST or another errno value.
int renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // The file system cannot refuse to replace: check first (nothing else names files so).
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Temporary names are unique in the process (a store's own thread and the caller's thread may
// both write one store directory over its life).
std::atomic<std::uint64_t> g_tempCounter{0};

// Writes `contents` as <directory>/prefs.json: a new temporary file, synced, renamed over the
// store, and the directory synced. Returns "" or what went wrong; the store is then as before.
std::string writeStoreFile(const std::string& directory, const std::string& contents) {
    const std::string file = (fs::path(directory) / PrefStore::kFileName).string();
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = file + kTempInfix + std::to_string(::getpid()) + "-" +
               std::to_string(g_tempCounter.fetch_add(1) + 1);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    auto fail = [&](const std::string& what, int err) {
        return "cannot save the preference store " + file + ": " + what + " (" + errnoText(err) +
               ")";
    };
    if (fd < 0) return fail("cannot create " + temp, errno);

    int err = 0;
    std::string step;
    if (!writeAll(fd, contents)) {
        err = errno;
        step = "cannot write " + temp;
    } else if (::fsync(fd) != 0) {
        err = errno;
        step = "cannot flush " + temp;
    }
    if (::close(fd) != 0 && err == 0) {
        err = errno;
        step = "cannot write " + temp;
    }
    if (err == 0 && ::rename(temp.c_str(), file.c_str()) != 0) {
        err = errno;
        step = "cannot replace it with " + temp;
    }
    if (err != 0) {
        ::unlink(temp.c_str());
        return fail(step, err);
    }
    if (int derr = syncDirectory(directory); derr != 0)
        return fail("it was written but its directory could not be flushed", derr);
    return {};
}

// The whole file text of a store holding `values`.
std::string storeText(const std::map<std::string, PrefStore::Value>& values) {
    json encoded = encodeValues(values);
    return fileText(encoded, fnv1a64Hex(canonicalDump(encoded)));
}

struct TooDeep {};

// Parses the whole text; throws TooDeep past kMaxNesting and json::exception for the rest.
json parseBounded(const std::string& text) {
    return json::parse(text, [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start ||
             event == json::parse_event_t::array_start) &&
            depth >= kMaxNesting)
            throw TooDeep{};
        return true;
    });
}

std::string checkStore(json doc, std::map<std::string, PrefStore::Value>& out);

// Reads the text of prefs.json into `out`. Returns what is wrong with it, or "" when it is fine.
// Every failure of the parser, of whatever kind, makes a damaged file.
std::string parseStore(const std::string& text, std::map<std::string, PrefStore::Value>& out) {
    if (text.empty()) return "is empty";
    try {
        return checkStore(parseBounded(text), out);
    } catch (const TooDeep&) {
        return "is nested more than " + std::to_string(kMaxNesting) + " levels deep";
    } catch (const json::parse_error& e) {
        return "is not valid JSON (at byte " + std::to_string(e.byte) + ")";
    } catch (const json::exception& e) {
        return std::string("cannot be parsed (") + e.what() + ")";
    }
}

std::string checkStore(json doc, std::map<std::string, PrefStore::Value>& out) {
    if (!doc.is_object() || !doc.contains("format") || doc["format"] != PrefStore::kFormat)
        return "is not a Cannon Climb preference file";
    if (!doc.contains("version") || !doc["version"].is_number_integer())
        return "has no store version";
    const json& version = doc["version"];
    const bool newer = version.is_number_unsigned()
                           ? version.get<std::uint64_t>() > std::uint64_t{PrefStore::kVersion}
                           : version.get<std::int64_t>() > PrefStore::kVersion;
    if (newer)
        return "was written by a newer version of the game (store version " + version.dump() +
               ", this build reads " + std::to_string(PrefStore::kVersion) + ")";
    if (version != PrefStore::kVersion) return "has an unknown store version " + version.dump();
    if (!doc.contains("checksum") || !doc["checksum"].is_string() || !doc.contains("values") ||
        !doc["values"].is_object())
        return "is incomplete";
    if (doc["checksum"].get<std::string>() != fnv1a64Hex(canonicalDump(doc["values"])))
        return "is damaged (its checksum does not match)";
    for (const auto& [key, entry] : doc["values"].items()) {
        PrefStore::Value v;
        if (!decodeEntry(entry, v)) return "has a bad entry for key " + canonicalDump(json(key));
        out.emplace(key, std::move(v));
    }
    return {};
}

}  // namespace

// The background writer: one thread per store, fed the latest snapshot. It takes the values,
// not the text, so that encoding happens off the caller's thread too.
class PrefStore::Writer {
  public:
    explicit Writer(std::string directory)
        : directory_(std::move(directory)), thread_([this] { run(); }) {}
    ~Writer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();  // writes what is still queued first
    }

    void queue(std::map<std::string, Value> snapshot) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_ = std::move(snapshot);  // an older unwritten snapshot is superseded
        }
        wake_.notify_one();
    }
    // Waits for the queue to drain; returns the first error since the last call ("" if none).
    std::string flush() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [&] { return !pending_ && !writing_; });
        return takeError(lock);
    }
    std::string takeError() {
        std::unique_lock<std::mutex> lock(mutex_);
        return takeError(lock);
    }
    std::uint64_t writes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return writes_;
    }

  private:
    std::string takeError(std::unique_lock<std::mutex>&) {
        std::string e = std::move(error_);
        error_.clear();
        return e;
    }
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return pending_ || stopping_; });
            if (!pending_) break;  // stopping with nothing left
            std::map<std::string, Value> snapshot = std::move(*pending_);
            pending_.reset();
            writing_ = true;
            lock.unlock();
            std::string failed = writeStoreFile(directory_, storeText(snapshot));
            lock.lock();
            writing_ = false;
            ++writes_;
            if (!failed.empty() && error_.empty()) error_ = std::move(failed);
            if (!pending_) idle_.notify_all();
        }
        idle_.notify_all();
    }

    const std::string directory_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<std::map<std::string, Value>> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    std::uint64_t writes_ = 0;
    std::string error_;
    std::thread thread_;  // last: starts once everything above is made
};

PrefStore::PrefStore() = default;
PrefStore::~PrefStore() = default;
PrefStore::PrefStore(PrefStore&&) noexcept = default;
PrefStore& PrefStore::operator=(PrefStore&&) noexcept = default;

PrefStore::PrefStore(std::string directory, Reporter reporter, Access access)
    : directory_(std::move(directory)), access_(access) {
    if (directory_.empty()) directory_ = ".";
    if (access_ == Access::ReadWrite) removeStaleTemporaries();
    load(reporter);
}

void PrefStore::DeclareKey(const std::string& key, Type type) {
    declaredKeys()[key] = type;
}

std::optional<PrefStore::Type> PrefStore::DeclaredType(const std::string& key) {
    const auto& table = declaredKeys();
    auto it = table.find(key);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

const char* PrefStore::typeName(Type type) {
    switch (type) {
        case Type::Int:
            return "int";
        case Type::Float:
            return "float";
        case Type::String:
            break;
    }
    return "string";
}

std::string PrefStore::whyRefused(const std::string& key, const Value& value) {
    if (std::size_t at = firstBadUtf8(key); at != std::string::npos)
        return badUtf8Text("the key", key, at);
    if (const std::string* s = std::get_if<std::string>(&value))
        if (std::size_t at = firstBadUtf8(*s); at != std::string::npos)
            return badUtf8Text("the value", *s, at);
    if (const float* f = std::get_if<float>(&value); f && !std::isfinite(*f))
        return "the value is not a finite float";
    return {};
}

std::string PrefStore::path() const {
    return persistent() ? (fs::path(directory_) / kFileName).string() : std::string();
}

void PrefStore::load(const Reporter& reporter) {
    const std::string file = path();
    std::string text;
    std::string why;
    switch (readWholeFile(file, text, why)) {
        case ReadResult::Missing:
            return;  // first launch
        case ReadResult::Unreadable:
            // Not damaged: perhaps a permission or a disk problem the player can mend. Leave
            // the file exactly as it is and never write over it.
            unreadable_ = true;
            loadProblem_ = "the preference store " + file + " cannot be read (" + why +
                           "); it was left as it is and nothing will be saved over it";
            if (reporter) reporter(loadProblem_);
            return;
        case ReadResult::Read:
            break;
    }
    std::map<std::string, Value> loaded;
    const std::string problem = parseStore(text, loaded);
    if (problem.empty()) {
        values_ = std::move(loaded);
        return;
    }

    // Keep the damaged file for the player, start on defaults, write a fresh file on Save().
    mustMoveAside_ = true;
    dirty_ = true;
    loadProblem_ = "the preference store " + file + " " + problem;
    if (access_ == Access::ReadOnly) {
        loadProblem_ += "; it was left in place (opened read-only) and is read as empty";
    } else if (moveAside()) {
        if (!movedAside_.empty()) loadProblem_ += "; it was moved to " + movedAside_;
        loadProblem_ += " and the game starts from defaults";
    } else {
        loadProblem_ += "; it could not be moved aside (" + lastError_ +
                        ") and will not be overwritten; the game starts from defaults";
    }
    if (reporter) reporter(loadProblem_);
}

bool PrefStore::moveAside() {
    const std::string file = path();
    const std::string base = file + kCorruptInfix + utcStamp();
    for (int n = 1; n <= 1000; ++n) {
        std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        int err = renameNoReplace(file, target);
        if (err == EEXIST) continue;
        if (err == ENOENT) {  // someone else already moved or removed it
            mustMoveAside_ = false;
            return true;
        }
        if (err != 0) {
            lastError_ = errnoText(err);
            return false;
        }
        syncDirectory(directory_);
        movedAside_ = target;
        mustMoveAside_ = false;
        return true;
    }
    lastError_ = "too many damaged copies named " + base;
    return false;
}

void PrefStore::removeStaleTemporaries() const {
    const std::string prefix = std::string(kFileName) + kTempInfix;
    std::error_code ec;
    fs::directory_iterator it(directory_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // prefs.json.tmp-<pid>-<n>: a temporary of a live process may be in use.
        pid_t pid = 0;
        std::size_t i = prefix.size();
        while (i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 100000000)
            pid = pid * 10 + (name[i++] - '0');
        bool stale;
        if (pid > 0 && pid == ::getpid()) {
            stale = false;
        } else if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) {
            stale = true;
        } else {
            std::error_code tec;
            auto written = fs::last_write_time(it->path(), tec);
            stale = !tec && fs::file_time_type::clock::now() - written > kStaleTempAge;
        }
        if (stale) {
            std::error_code rec;
            fs::remove(it->path(), rec);
        }
    }
}

int PrefStore::GetInt(const std::string& key, int defaultValue) const {
    const Value* v = find(key);
    if (!v) return defaultValue;
    if (const int* i = std::get_if<int>(v)) return *i;
    if (const float* f = std::get_if<float>(v); f && DeclaredType(key) == Type::Int)
        return truncateToInt(*f);
    return defaultValue;
}

float PrefStore::GetFloat(const std::string& key, float defaultValue) const {
    const Value* v = find(key);
    if (!v) return defaultValue;
    if (const float* f = std::get_if<float>(v)) return *f;
    if (const int* i = std::get_if<int>(v); i && DeclaredType(key) == Type::Float)
        return static_cast<float>(*i);
    return defaultValue;
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const Value* v = find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : defaultValue;
}

bool PrefStore::SetInt(const std::string& key, int value) {
    return Set(key, Value(value));
}
bool PrefStore::SetFloat(const std::string& key, float value) {
    return Set(key, Value(value));
}
bool PrefStore::SetString(const std::string& key, const std::string& value) {
    return Set(key, Value(value));
}

bool PrefStore::Set(const std::string& key, Value value) {
    if (!whyRefused(key, value).empty()) return false;
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (sameValue(it->second, value)) return true;
        it->second = std::move(value);
    } else {
        values_.emplace(key, std::move(value));
    }
    dirty_ = true;
    return true;
}

bool PrefStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void PrefStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) dirty_ = true;
}

void PrefStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

std::vector<std::string> PrefStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& entry : values_) out.push_back(entry.first);
    return out;
}

const PrefStore::Value* PrefStore::find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool PrefStore::Save() {
    lastError_.clear();
    if (!persistent()) {
        dirty_ = false;
        return true;
    }
    if (access_ == Access::ReadOnly) {
        lastError_ = "cannot save the preference store " + path() + ": it was opened read-only";
        return false;
    }
    if (unreadable_) {
        lastError_ = "cannot save the preference store " + path() +
                     ": the file there could not be read and is not replaced";
        return false;
    }
    if (mustMoveAside_ && !moveAside()) {
        lastError_ = "cannot save the preference store " + path() +
                     ": the damaged file there could not be moved aside (" + lastError_ + ")";
        return false;
    }
    if (writer_) {
        // A failed background write is reported here, and the state it lost is queued again.
        const bool failed = takeWriterError();
        if (dirty_ || failed) writer_->queue(values_);
        dirty_ = false;
        return !failed;
    }
    if (!dirty_) return true;
    if (std::string failed = writeStoreFile(directory_, storeText(values_)); !failed.empty()) {
        lastError_ = std::move(failed);
        return false;
    }
    dirty_ = false;
    return true;
}

void PrefStore::startWriter() {
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: its saves stay synchronous (and each one is synced to
    // the browser's storage as it lands).
    return;
#endif
    if (writer_ || !persistent() || access_ == Access::ReadOnly || unreadable_) return;
    writer_ = std::make_unique<Writer>(directory_);
}

bool PrefStore::takeWriterError() {
    std::string failed = writer_ ? writer_->takeError() : std::string();
    if (failed.empty()) return false;
    lastError_ = std::move(failed);
    return true;
}

bool PrefStore::Flush() {
    lastError_.clear();
    if (!writer_) return true;
    std::string failed = writer_->flush();
    if (failed.empty()) return true;
    lastError_ = std::move(failed);
    dirty_ = true;  // the next Save() tries again
    return false;
}

std::uint64_t PrefStore::backgroundWrites() const {
    return writer_ ? writer_->writes() : 0;
}

}  // namespace cc
