#include "platform/PrefStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

namespace cc {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kTempInfix = ".tmp-";
constexpr const char* kCorruptInfix = ".corrupt-";
constexpr auto kStaleTempAge = std::chrono::hours(1);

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

const char* typeName(const PrefStore::Value& v) {
    switch (v.index()) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "string";
    }
}

json encodeScalar(const PrefStore::Value& v) {
    if (const int* i = std::get_if<int>(&v)) return *i;
    if (const float* f = std::get_if<float>(&v)) {
        if (std::isnan(*f)) return "nan";
        if (std::isinf(*f)) return *f > 0 ? "inf" : "-inf";
        return static_cast<double>(*f);  // exact; the double's shortest decimal reads back
    }
    return std::get<std::string>(v);
}

json encodeValues(const std::map<std::string, PrefStore::Value>& values) {
    json out = json::object();
    for (const auto& [key, v] : values) out[key] = json{{typeName(v), encodeScalar(v)}};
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
        if (v.is_number()) {
            out = static_cast<float>(v.get<double>());
            return true;
        }
        if (!v.is_string()) return false;
        const auto& s = v.get_ref<const std::string&>();
        if (s == "nan")
            out = std::numeric_limits<float>::quiet_NaN();
        else if (s == "inf")
            out = std::numeric_limits<float>::infinity();
        else if (s == "-inf")
            out = -std::numeric_limits<float>::infinity();
        else
            return false;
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

bool readWholeFile(const std::string& path, std::string& out, int& err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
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
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system cannot refuse to replace: check first (nothing else names files so).
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Reads the text of prefs.json into `out`. Returns what is wrong with it, or "" when it is fine.
std::string parseStore(const std::string& text, std::map<std::string, PrefStore::Value>& out) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        if (text.empty()) return "is empty";
        return "is not valid JSON (at byte " + std::to_string(e.byte) + ")";
    }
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

PrefStore::PrefStore() = default;

PrefStore::PrefStore(std::string directory, Reporter reporter) : directory_(std::move(directory)) {
    if (directory_.empty()) directory_ = ".";
    removeStaleTemporaries();
    load(reporter);
}

std::string PrefStore::path() const {
    return persistent() ? (fs::path(directory_) / kFileName).string() : std::string();
}

void PrefStore::load(const Reporter& reporter) {
    const std::string file = path();
    std::string text;
    std::string problem;
    int err = 0;
    if (!readWholeFile(file, text, err)) {
        if (err == ENOENT) return;  // first launch
        problem = "cannot be read (" + errnoText(err) + ")";
    } else {
        std::map<std::string, Value> loaded;
        problem = parseStore(text, loaded);
        if (problem.empty()) {
            values_ = std::move(loaded);
            return;
        }
    }

    // Keep the damaged file for the player, start on defaults, write a fresh file on Save().
    mustMoveAside_ = true;
    dirty_ = true;
    loadProblem_ = "the preference store " + file + " " + problem;
    if (moveAside()) {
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
    const int* i = v ? std::get_if<int>(v) : nullptr;
    return i ? *i : defaultValue;
}

float PrefStore::GetFloat(const std::string& key, float defaultValue) const {
    const Value* v = find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const Value* v = find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : defaultValue;
}

void PrefStore::SetInt(const std::string& key, int value) {
    Set(key, Value(value));
}
void PrefStore::SetFloat(const std::string& key, float value) {
    Set(key, Value(value));
}
void PrefStore::SetString(const std::string& key, const std::string& value) {
    Set(key, Value(value));
}

void PrefStore::Set(const std::string& key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (sameValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        values_.emplace(key, std::move(value));
    }
    dirty_ = true;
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
    if (mustMoveAside_ && !moveAside()) {
        lastError_ = "cannot save the preference store " + path() +
                     ": the damaged file there could not be moved aside (" + lastError_ + ")";
        return false;
    }
    if (!dirty_) return true;
    json values = encodeValues(values_);
    if (!writeFile(fileText(values, fnv1a64Hex(canonicalDump(values))))) return false;
    dirty_ = false;
    return true;
}

bool PrefStore::writeFile(const std::string& contents) {
    const std::string file = path();
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp =
            file + kTempInfix + std::to_string(::getpid()) + "-" + std::to_string(++tempCounter_);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    auto fail = [&](const std::string& what, int err) {
        lastError_ =
            "cannot save the preference store " + file + ": " + what + " (" + errnoText(err) + ")";
        return false;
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
    if (int derr = syncDirectory(directory_); derr != 0)
        return fail("it was written but its directory could not be flushed", derr);
    return true;
}

}  // namespace cc
