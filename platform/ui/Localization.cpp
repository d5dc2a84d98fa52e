/*
 * Loads one JSON string table per language and looks up texts by term. A lookup tries the chosen
 * table, then the reference table, and finally gives back the term itself, so a missing text stays
 * visible instead of failing. The chosen table is set by setLanguage, while the reference table is
 * loaded on first need and kept. The free functions at the end fill in numbered placeholders and
 * group digits, and need no table.
 */
#include "platform/ui/Localization.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/DataFile.h"

namespace cc {

namespace fs = std::filesystem;

// ------------------------------------------------------------------ tables

StringTable StringTable::load(const std::string& path, const std::string& label) {
    // Loading is strict: an unknown key, a wrong type or an empty term throws a DataError carrying
    // the label and the place in the file, so a misspelt key is not silently ignored.
    nlohmann::json j = ReadDataFile(path, label);
    if (!j.is_object()) throw DataError(label, "", "expected an object with \"terms\"");
    StringTable t;
    static const std::vector<std::string> kKeys = {"language", "name", "thousandsSeparator",
                                                   "terms", "comment"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (std::find(kKeys.begin(), kKeys.end(), k) == kKeys.end())
            throw DataError(label, "/" + DataError::escape(k),
                            "unknown key \"" + k + "\"" + DidYouMean(k, kKeys));
        if (k == "terms") continue;
        // A comment may hold a value of any type; the other keys besides the terms must be
        // strings. This check also lets the defaulted reads below assume a string wherever the key
        // is present.
        if (k != "comment" && !it->is_string()) throw DataError(label, "/" + k, "expected a text");
    }
    if (!j.contains("terms") || !j["terms"].is_object())
        throw DataError(label, "/terms", "expected an object of term: text");
    t.language = j.value("language", "");
    // A file without a name shows its language code instead, which is itself empty when the file
    // gives no language.
    t.name = j.value("name", t.language);
    t.thousandsSeparator = j.value("thousandsSeparator", ",");
    for (auto it = j["terms"].begin(); it != j["terms"].end(); ++it) {
        if (!it->is_string())
            throw DataError(label, "/terms/" + DataError::escape(it.key()), "expected a text");
        if (it.key().empty()) throw DataError(label, "/terms", "a term with an empty key");
        t.terms.emplace(it.key(), it->get<std::string>());
    }
    return t;
}

// The pointer leads into this table's own map, so it must not outlive the table.
const std::string* StringTable::find(const std::string& term) const {
    auto it = terms.find(term);
    return it == terms.end() ? nullptr : &it->second;
}

// ------------------------------------------------------------------ lookup

Localization::Localization(std::string textDir) : dir_(std::move(textDir)) {}

std::string Localization::defaultTextDir() {
    return std::string(CC_RESOURCE_DIR) + "/Text";
}

std::string Localization::systemLanguage() {
    // The first variable that yields a code wins, so LC_ALL overrides the other two. An unset or
    // empty one is passed over.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s(v);
        // A plain C locale names no language, so the search ends here without trying the later
        // variables.
        if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) return kReference;
        std::string code;
        // Only the leading letters count, in lower case: "de_AT.UTF-8" gives "de". A value that
        // starts with another character gives no code, and the next variable is tried.
        for (char c : s) {
            if (!std::isalpha(static_cast<unsigned char>(c))) break;
            code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (!code.empty()) return code;
    }
    return kReference;
}

std::vector<std::string> Localization::languages() const {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an empty list instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(dir_, ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting gives callers a stable list.
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

std::shared_ptr<const StringTable> loadTable(const std::string& dir, const std::string& code) {
    const fs::path path = fs::path(dir) / (code + ".json");
    const std::string label = "Text/" + code + ".json";
    auto t = std::make_shared<StringTable>(StringTable::load(path.string(), label));
    // A file may leave out its language and then takes the code from its name. One that states a
    // different language is refused, so a table copied under the wrong name is noticed.
    if (t->language.empty()) t->language = code;
    if (t->language != code)
        throw DataError(label, "/language",
                        "the file says \"" + t->language + "\" but is named for \"" + code + "\"");
    return t;
}

}  // namespace

void Localization::setLanguage(const std::string& code) {
    const std::vector<std::string> have = languages();
    // Checking the list first lets the error name the languages that do exist.
    if (std::find(have.begin(), have.end(), code) == have.end()) {
        std::string list;
        for (auto& c : have) list += (list.empty() ? "" : ", ") + c;
        throw DataError("Text/" + code + ".json", "",
                        "no string table for language \"" + code + "\" (have: " + list + ")");
    }
    // loadTable throws before the assignment, so a broken file leaves the previous language in
    // use.
    table_ = loadTable(dir_, code);
    if (code == kReference) reference_ = table_;
    // Terms already reported may be missing in the new language too, so they can be logged again.
    missing_.clear();
}

void Localization::useSystemLanguage() {
    const std::string code = systemLanguage();
    const std::vector<std::string> have = languages();
    // A system language without a table falls back to the reference language. If that table is
    // absent as well, setLanguage throws.
    setLanguage(std::find(have.begin(), have.end(), code) != have.end() ? code : kReference);
}

const StringTable& Localization::reference() const {
    if (!reference_) {
        auto self = const_cast<Localization*>(this);
        try {
            self->reference_ = loadTable(dir_, kReference);
        } catch (const DataError& e) {
            // Without the reference table every term shows its key; say why once.
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s", e.what());
            // The empty table also marks the load as done, so later lookups neither read the file
            // nor log the error again.
            self->reference_ = std::make_shared<StringTable>();
        }
    }
    return *reference_;
}

const StringTable& Localization::table() const {
    // Until a language is set, lookups and number formatting work from the reference table.
    return table_ ? *table_ : reference();
}

const std::string& Localization::language() const {
    static const std::string kRef = kReference;
    return table_ ? table_->language : kRef;
}

bool Localization::has(const std::string& term) const {
    return table().find(term) || reference().find(term);
}

std::string Localization::translate(const std::string& term) const {
    if (const std::string* s = table().find(term)) return *s;
    if (const std::string* s = reference().find(term)) return *s;
    // The insert succeeds only the first time, so a term looked up every frame is logged once
    // until the language changes.
    if (missing_.insert(term).second)
        SDL_Log("localisation: no text for the term \"%s\" (language %s)", term.c_str(),
                language().c_str());
    return term;
}

std::string Localization::format(const std::string& term,
                                 const std::vector<std::string>& args) const {
    // The pattern may be the bare term when no text exists; placeholders in it are filled just the
    // same.
    return fillPlaceholders(translate(term), args);
}

std::string Localization::number(double value) const {
    return formatGrouped(value, table().thousandsSeparator);
}

// ------------------------------------------------------------------ formatting

std::string fillPlaceholders(const std::string& pattern, const std::vector<std::string>& args) {
    // The pattern is read once from left to right and inserted arguments are not scanned again:
    // "{0}: {1}" with "A" and "{0}" gives "A: {0}".
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t j = i + 1;
            size_t n = 0;
            bool digits = false;
            while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) {
                n = n * 10 + static_cast<size_t>(pattern[j] - '0');
                digits = true;
                ++j;
            }
            // Anything that is not digits in closed braces with a matching argument is copied as
            // it stands, so "{5}" with two arguments stays "{5}".
            if (digits && j < pattern.size() && pattern[j] == '}' && n < args.size()) {
                out += args[n];
                // i stops on the closing brace, and the loop's own increment steps past it.
                i = j;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string formatGrouped(double value, const std::string& separator, int minDigits) {
    if (!std::isfinite(value)) return "0";
    // The fraction is cut towards zero, not rounded: 1999.9 becomes 1999, and -0.5 becomes 0
    // without a sign.
    const double t = std::trunc(value);
    const bool negative = t < 0;
    // Beyond what a long long holds the value is clamped (no score gets there).
    const double limit = 9.2e18;
    // Clamping comes before the cast because converting a double outside the range of long long is
    // undefined behaviour.
    const long long whole = static_cast<long long>(std::clamp(std::fabs(t), 0.0, limit));
    std::string digits = std::to_string(whole);
    while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes in wherever the digits still to come are a multiple of three: 1234567
        // becomes 1,234,567 with a comma. Padding zeros are grouped too, so 5 with minDigits 4
        // gives 0,005; separators and the sign do not count towards minDigits.
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[static_cast<size_t>(i)];
    }
    return negative && whole != 0 ? "-" + out : out;
}

}  // namespace cc
