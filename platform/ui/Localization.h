#pragma once
// Every text the player reads comes from a string table keyed by term:
// resources/Text/<language>.json, one file per language:
//
//   {"language": "en", "name": "English", "thousandsSeparator": ",",
//    "terms": {"PLAY": "Play", "LEVEL_NUMBER": "Level {0}"}}
//
// English ("en") is the reference: a term missing from the chosen language
// falls back to English; a term missing from both shows its key and is
// reported once (a developer log line), never an error. A table file that is
// malformed (bad JSON, a key twice, a term that is not text, an unknown key)
// is refused with a DataError naming the file and the place.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace cc {

struct StringTable {
    std::string language;  // the code, the file's name: "en", "es"
    std::string name;      // the language's own name: "English", "Español"
    std::string thousandsSeparator = ",";
    std::map<std::string, std::string> terms;

    // Reads and checks a table file; `label` names it in messages.
    static StringTable load(const std::string& path, const std::string& label);
    const std::string* find(const std::string& term) const;
};

class Localization {
  public:
    explicit Localization(std::string textDir = defaultTextDir());
    static std::string defaultTextDir();  // resources/Text
    static constexpr const char* kReference = "en";

    // The language of the system locale (LC_ALL, LC_MESSAGES, LANG: "es_ES.UTF-8"
    // gives "es"), or "en" when it names none.
    static std::string systemLanguage();
    // Codes of the tables in the text folder, sorted.
    std::vector<std::string> languages() const;

    // Chooses the language (loading its table). Throws DataError when the
    // table is broken or there is none for `code`.
    void setLanguage(const std::string& code);
    // The system's language when there is a table for it, else English.
    void useSystemLanguage();
    const std::string& language() const;
    const StringTable& table() const;

    bool has(const std::string& term) const;
    // The term's text; missing: the key itself (reported once).
    std::string translate(const std::string& term) const;
    // translate() with {0}, {1}... replaced by `args`.
    std::string format(const std::string& term, const std::vector<std::string>& args) const;
    // "{0:n0}": a whole number with the language's thousands separator; a
    // fraction is truncated toward zero.
    std::string number(double value) const;

    // Terms reported missing so far (for tests and tools).
    const std::set<std::string>& missing() const { return missing_; }

  private:
    const StringTable& reference() const;
    std::string dir_;
    std::shared_ptr<const StringTable> table_, reference_;
    mutable std::set<std::string> missing_;
};

// Replaces {0}, {1}... in `pattern` by `args` (an index without a value stays as written).
std::string fillPlaceholders(const std::string& pattern, const std::vector<std::string>& args);
// A whole number with `separator` between groups of three digits, at least
// `minDigits` digits ("{0:0,0}" is minDigits 2). `value` is truncated toward zero.
std::string formatGrouped(double value, const std::string& separator = ",", int minDigits = 1);

}  // namespace cc
