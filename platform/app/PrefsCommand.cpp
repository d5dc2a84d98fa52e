/*
 * Carries out one prefs command in two stages. parseRequest first checks the whole command line
 * and gives a set value its type, without opening the store; runPrefsCommand then finds the
 * directory, tries for its lock, opens the store and acts on the request. The lock comes before
 * the store because holding it decides whether the store is opened for writing. Wrong usage found
 * in the first stage gives 2, a failure in the second gives 1. The small number helpers serve both
 * directions, from text to value and back.
 */
#include "platform/app/PrefsCommand.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/DataDir.h"
#include "platform/FloatChars.h"

namespace cc {

namespace {

constexpr const char* kPrefix = "cannonclimb: prefs: ";

// How long a command waits for another `prefs` command to finish with the store.
constexpr std::chrono::milliseconds kLockPatience{5000};

// Auto means that no type is fixed yet, so the look of the value decides; the store's own type
// enum has no such case.
enum class ValueType { Auto, Int, Float, String };

ValueType valueTypeOf(PrefStore::Type t) {
    switch (t) {
        case PrefStore::Type::Int:
            return ValueType::Int;
        case PrefStore::Type::Float:
            return ValueType::Float;
        case PrefStore::Type::String:
            break;
    }
    return ValueType::String;
}

const char* valueTypeName(ValueType t) {
    switch (t) {
        case ValueType::Int:
            return "an int";
        case ValueType::Float:
            return "a float";
        case ValueType::String:
            return "a string";
        case ValueType::Auto:
            break;
    }
    return "any type";
}

// With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
// default handler would throw. The -1 keeps the result on one line.
std::string jsonString(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Locale-free number text.
std::string intText(int v) {
    // A 32-bit int needs at most 11 characters ("-2147483648"), so the conversion cannot run out
    // of room. to_chars writes no terminator, hence the string is built from two pointers.
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string floatText(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    auto res = floatToChars(buf, buf + sizeof buf, v);
    std::string s(buf, res.ptr);
    // A whole float that comes out as "5" becomes "5.0", so that setting the printed text again
    // gives a float and not an int.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";  // keep it visibly a float
    return s;
}

// The text after an optional '+' that starts a number.
std::string_view numberBody(std::string_view s) {
    // from_chars does not accept a '+', so it is dropped here, but only before a digit or a point:
    // "+5" becomes "5", while "+-5" keeps its plus and fails to parse.
    if (s.size() > 1 && s[0] == '+' && (s[1] == '.' || (s[1] >= '0' && s[1] <= '9')))
        s.remove_prefix(1);
    return s;
}

// None for an empty text, for trailing characters as in "12x", and for a number outside the int
// range.
std::optional<int> parseInt(std::string_view s) {
    s = numberBody(s);
    int v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Judges the form alone and ignores the size, so "-3000000000" is a whole number here although
// parseInt gives none for it. A lone "-" is not one.
bool isWholeNumber(std::string_view s) {
    s = numberBody(s);
    if (!s.empty() && s[0] == '-') s.remove_prefix(1);
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// A finite float, or none: "nan", "inf" and numbers beyond the float range are not floats the
// store can hold.
std::optional<float> parseFloat(std::string_view s) {
    s = numberBody(s);
    float v = 0;
    auto res = floatFromChars(s.data(), s.data() + s.size(), v);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// A number written in full that no float can hold (1e300, 1e-60).
bool isNumberOutOfFloatRange(std::string_view s) {
    s = numberBody(s);
    float v = 0;
    auto res = floatFromChars(s.data(), s.data() + s.size(), v);
    // The end test keeps "1e300x" out: that is ordinary text, not a number that is too large.
    return !s.empty() && res.ec == std::errc::result_out_of_range && res.ptr == s.data() + s.size();
}

// The form that get prints: a string comes out as it is, without quotes or escapes.
std::string plainText(const PrefStore::Value& v) {
    if (const int* i = std::get_if<int>(&v)) return intText(*i);
    if (const float* f = std::get_if<float>(&v)) return floatText(*f);
    return std::get<std::string>(v);
}

std::string jsonText(const PrefStore::Value& v) {
    if (const int* i = std::get_if<int>(&v)) return intText(*i);
    if (const float* f = std::get_if<float>(&v)) {
        std::string s = floatText(*f);
        // JSON has no number for nan or the infinities, so these are written as quoted strings.
        return std::isfinite(*f) ? s : jsonString(s);
    }
    return jsonString(std::get<std::string>(v));
}

// Returns the exit code so that a caller can report and leave in a single statement.
int usage(std::ostream& err, const std::string& message) {
    err << kPrefix << message << "\n" << prefsUsageText();
    return 2;
}

// A parsed command line: what to do, before anything touches the disk.
struct Request {
    std::string command;
    std::string key;
    // Filled only by set; for the other commands it keeps its default.
    PrefStore::Value value;
};

// Returns 0 and fills `req`, or prints the usage error and returns 2.
int parseRequest(const std::vector<std::string>& args, Request& req, std::ostream& err) {
    if (args.empty()) return usage(err, "missing command");
    req.command = args[0];
    const std::size_t n = args.size();
    // Neither command needs a key, so req.key stays empty.
    if (req.command == "help" || req.command == "dump") {
        if (n != 1) return usage(err, "'" + req.command + "' takes no arguments");
        return 0;
    }
    if (req.command == "get" || req.command == "delete") {
        if (n != 2) return usage(err, "'" + req.command + "' takes exactly one KEY");
        req.key = args[1];
        // There is no value to check for get and delete, so 0 takes its place and the key is what
        // matters. An empty answer means accepted.
        if (std::string why = PrefStore::whyRefused(req.key, 0); !why.empty())
            return usage(err, why);
        return 0;
    }
    if (req.command != "set") return usage(err, "unknown command '" + req.command + "'");

    ValueType type = ValueType::Auto;
    std::size_t i = 1;
    // Type flags are read only before KEY. When the loop ends, i is the index of KEY, or n if
    // nothing is left.
    for (; i < n && args[i].rfind("--", 0) == 0; ++i) {
        const std::string& flag = args[i];
        ValueType t;
        // Ends the flags and is itself skipped, so that KEY may start with "--".
        if (flag == "--") {
            ++i;
            break;
        } else if (flag == "--int") {
            t = ValueType::Int;
        } else if (flag == "--float") {
            t = ValueType::Float;
        } else if (flag == "--string") {
            t = ValueType::String;
        } else {
            return usage(err, "unknown option '" + flag + "' for 'set'");
        }
        // Repeating the same flag is harmless; two different ones contradict each other.
        if (type != ValueType::Auto && type != t)
            return usage(err, "'set' takes only one of --int, --float and --string");
        type = t;
    }
    // i is never above n, so the unsigned subtraction cannot wrap. For "set --int LIVES 3", n is 4
    // and i is 2, which leaves the required two words.
    if (n - i != 2) return usage(err, "'set' takes a KEY and a VALUE");
    req.key = args[i];
    // i is at least 1 here, so args[i - 1] below exists; without flags it is the word "set".
    const std::string& text = args[i + 1];
    // `set KEY --int` is a misplaced type option, not the text "--int" (after `--` it may be).
    if (args[i - 1] != "--" && (text == "--int" || text == "--float" || text == "--string"))
        return usage(err, "the type option " + text + " goes before KEY ('set " + text + " " +
                              req.key + " VALUE')");
    // The value is checked as raw text, before its type is known; the typed value meets the
    // store's own check later, in Set.
    if (std::string why = PrefStore::whyRefused(req.key, text); !why.empty())
        return usage(err, why);

    // The game's own keys hold the game's type: anything else the game would read as its
    // default and later write over.
    std::string forKey;
    // For a key the game does not declare, forKey stays empty and the messages below end without
    // the remark.
    if (auto declared = PrefStore::DeclaredType(req.key)) {
        const ValueType game = valueTypeOf(*declared);
        forKey = " (the game keeps " + std::string(valueTypeName(game)) + " under " +
                 jsonString(req.key) + ")";
        if (type != ValueType::Auto && type != game)
            return usage(err, "'set' cannot store " + std::string(valueTypeName(type)) + " under " +
                                  jsonString(req.key) + forKey);
        // A declared key never reaches the guessing at the end: under a float key, "12" is stored
        // as a float and prints as "12.0".
        type = game;
    }
    // The three definite types return from inside the switch; Auto alone goes on below it.
    switch (type) {
        case ValueType::Int:
            if (auto v = parseInt(text)) {
                req.value = *v;
                return 0;
            }
            // A given type is not bent to fit: "--int" with "1.5" is an error, not a 1.
            return usage(err, "'" + text + "' is not an int" + forKey);
        case ValueType::Float:
            if (auto v = parseFloat(text)) {
                req.value = *v;
                return 0;
            }
            return usage(err, "'" + text + "' is not a finite float" + forKey);
        case ValueType::String:
            // Stored without looking at it, so "--string" with "12" keeps the text "12".
            req.value = text;
            return 0;
        case ValueType::Auto:
            break;
    }
    // A whole number too big for an int (a date in ticks, say) stays text rather than lose
    // digits in a float.
    if (auto v = parseInt(text)) {
        req.value = *v;
    } else if (isWholeNumber(text)) {
        // "3000000000" takes this branch. It has to be tried before parseFloat, which would accept
        // the digits and round them.
        req.value = text;
    } else if (isNumberOutOfFloatRange(text)) {
        // Must precede the last two branches: parseFloat gives none for "1e300", which would then
        // be stored as a string without a word.
        return usage(
            err, "'" + text + "' is beyond the range of a float (use --string to store the text)");
    } else if (auto f = parseFloat(text)) {
        req.value = *f;
    } else {
        // Whatever is left is text, including "nan" and "inf", which are not finite floats.
        req.value = text;
    }
    return 0;
}

}  // namespace

std::string prefsUsageText() {
    return "Usage: cannonclimb [--data-dir DIR] prefs COMMAND\n"
           "\n"
           "Commands:\n"
           "  dump                     print the whole store as JSON\n"
           "  get KEY                  print the value of KEY\n"
           "  set [--int|--float|--string] KEY VALUE\n"
           "                           store VALUE under KEY and save: an int when VALUE is a\n"
           "                           whole number that fits, a float when it is another\n"
           "                           number, else a string, unless a type is given;\n"
           "                           the game's own keys (CURRENCY, BEST_DISTANCE, ...)\n"
           "                           always get the type the game keeps there\n"
           "  delete KEY               remove KEY and save\n"
           "  help                     show this help\n"
           "\n"
           "Keys and values are UTF-8 text; floats are finite. 'set' and 'delete' refuse to\n"
           "change the store while the game runs on the same data directory (the game would\n"
           "save over the change); 'dump' and 'get' then read what the game last saved.\n"
           "\n"
           "Exit status: 0 on success, 1 when the store cannot be read, locked or saved or\n"
           "KEY is absent, 2 on wrong usage.\n";
}

// An empty store gives "{}". The result of find is used without a test because each key comes from
// the store's own list.
std::string dumpPrefsJson(const PrefStore& store) {
    std::string s = "{";
    bool first = true;
    for (const std::string& key : store.keys()) {
        if (!first) s += ", ";
        first = false;
        s += jsonString(key) + ": " + jsonText(*store.find(key));
    }
    return s + "}";
}

int runPrefsCommand(const std::vector<std::string>& args, const std::string& dataDirOverride,
                    std::ostream& out, std::ostream& err) {
    Request req;
    if (int code = parseRequest(args, req, err); code != 0) return code;
    // Answered before the directory is resolved, so the help works even where no data directory
    // can be found.
    if (req.command == "help") {
        out << prefsUsageText();
        return 0;
    }

    std::string dir;
    try {
        // Only DataDirError is turned into a message here; other exceptions go on to the caller.
        dir = resolveDataDir(dataDirOverride);
    } catch (const DataDirError& e) {
        err << kPrefix << e.what() << "\n";
        return 1;
    }
    // A change reads, changes and saves the store under the data directory's lock, so that
    // concurrent commands each see the others' changes and the running game is never written
    // behind its back. A read that cannot take the lock looks at the file without changing it.
    const bool writes = req.command == "set" || req.command == "delete";
    // Lives until the function returns, so it covers reading, changing and saving. The reading
    // commands try for it too, but go on without it.
    DataDirLock lock(dir, DataDirLock::Role::Command, kLockPatience);
    if (writes && !lock.held()) {
        if (lock.heldByGame())
            err << kPrefix << "cannot change the store while the game runs: " << lock.problem()
                << "; close the game and try again\n";
        else
            err << kPrefix << "cannot change the store: " << lock.problem() << "\n";
        return 1;
    }
    // Without the lock, which can only be a dump or a get at this point, the store is opened
    // read-only. The callback holds err by reference, which outlives the store.
    PrefStore store(
        dir, [&err](const std::string& message) { err << kPrefix << message << "\n"; },
        lock.held() ? PrefStore::Access::ReadWrite : PrefStore::Access::ReadOnly);
    if (store.unreadable()) return 1;  // already said why; the file is left alone

    if (req.command == "dump") {
        out << dumpPrefsJson(store) << "\n";
        return 0;
    }
    if (req.command == "get") {
        const PrefStore::Value* v = store.find(req.key);
        if (!v) {
            err << kPrefix << "no key " << jsonString(req.key) << " in " << store.path() << "\n";
            return 1;
        }
        out << plainText(*v) << "\n";
        return 0;
    }
    if (req.command == "delete") {
        // An absent key is an error and leaves before Save, so the file is not rewritten for
        // nothing.
        if (!store.HasKey(req.key)) {
            err << kPrefix << "no key " << jsonString(req.key) << " in " << store.path() << "\n";
            return 1;
        }
        store.DeleteKey(req.key);
    } else if (!store.Set(req.key, req.value)) {
        // Set says only that it refused, so whyRefused is asked again, this time with the typed
        // value, to get the reason.
        err << kPrefix << PrefStore::whyRefused(req.key, req.value) << "\n";
        return 1;
    }
    // set and delete meet here; success is reported only once the changed store has been saved.
    if (!store.Save()) {
        err << kPrefix << store.lastError() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace cc
