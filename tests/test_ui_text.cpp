// Text and terms: word wrapping, the string tables (a missing term shows its
// key once, a broken table names its file), "{0:n0}" numbers, and a display
// font that has every glyph of every table.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "platform/FieldCodec.h"
#include "platform/World.h"
#include "platform/render/TextCache.h"
#include "platform/ui/Localization.h"
#include "platform/ui/UiContext.h"
#include "platform/ui/UiLabel.h"
#include "tests/ProgramRun.h"

using namespace cc;

// Follows text from a measured font to the running program. Wrapping and number formatting are
// called directly with small cases; the string tables are read through Localization, which lists
// its languages once built and reports a broken table when setLanguage is called. Tests on bad or
// missing terms write their own tables to a temporary folder, while the label and coverage tests
// use the tables the program ships with. The last test starts the program itself and looks at its
// exit code and error output.
TEST(UiText, WrapsBetweenWordsAndBreaksWordsLongerThanALine) {
    TextCache fonts;
    ASSERT_TRUE(fonts.hasFont());
    const int px = 20;
    // Widths come from the font in use, so the cases do not depend on fixed pixel numbers. line is
    // exactly as wide as the three words, which makes the first case check that a text of equal
    // width still fits.
    const float line = static_cast<float>(fonts.measure("climb the cannons", px));
    struct Case {
        const char* what;
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // A width of 0 means no limit. Spaces where a line is broken are dropped, and a run of spaces
    // counts as one.
    const Case cases[] = {
        {"fits", "climb the cannons", line, {"climb the cannons"}},
        {"no limit", "climb the cannons and more", 0, {"climb the cannons and more"}},
        {"breaks before the word that does not fit",
         "climb the cannons high",
         line,
         {"climb the cannons", "high"}},
        {"new lines always break", "climb\nthe cannons", line, {"climb", "the cannons"}},
        {"empty line kept", "a\n\nb", line, {"a", "", "b"}},
        {"runs of spaces", "climb   the", line, {"climb the"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wrapLines(fonts, c.text, px, c.width), c.lines);
    }
    // A word wider than the line is cut into pieces that each fit.
    const float narrow = static_cast<float>(fonts.measure("cann", px));
    // Where the cuts fall depends on the font, so only their number, their widths and the joined
    // text are checked; joining must give the word back with no letter lost and no hyphen added.
    auto pieces = wrapLines(fonts, "cannonball", px, narrow);
    ASSERT_GE(pieces.size(), 3u);
    std::string joined;
    for (auto& p : pieces) {
        EXPECT_LE(fonts.measure(p, px), narrow) << p;
        joined += p;
    }
    EXPECT_EQ(joined, "cannonball");
}

TEST(UiText, NumbersAreWholeWithTheLanguagesSeparator) {
    struct Case {
        double value;
        const char* sep;
        int minDigits;
        const char* shown;
    };
    // Fractions are cut toward zero, not rounded: 1234567.9 shows as 1,234,567, and -0.7 becomes 0
    // without a minus sign. minDigits pads short numbers with zeros, so 5 with 2 gives 05 while
    // 1500 is unchanged.
    const Case cases[] = {
        {0, ",", 1, "0"},
        {999, ",", 1, "999"},
        {1000, ",", 1, "1,000"},
        {1234567.9, ",", 1, "1,234,567"},
        {-1234.99, ",", 1, "-1,234"},
        {-0.7, ",", 1, "0"},
        {12345, ".", 1, "12.345"},
        {5, ",", 2, "05"},
        {1500, ",", 2, "1,500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatGrouped(c.value, c.sep, c.minDigits), c.shown) << c.value;
}

class UiTermsTest : public testing_support::TempDirTest {
  protected:
    void write(const std::string& name, const std::string& text) {
        std::ofstream(path(name)) << text;
    }
};

TEST_F(UiTermsTest, AMissingTermShowsItsKeyAndIsReportedOnce) {
    write("en.json", R"({"language": "en", "terms": {"HELLO": "Hello", "LEVEL": "Level {0}"}})");
    write("es.json",
          R"({"language": "es", "thousandsSeparator": ".", "terms": {"HELLO": "Hola"}})");
    Localization texts(dir.string());
    EXPECT_EQ(texts.languages(), (std::vector<std::string>{"en", "es"}));
    texts.setLanguage("es");
    EXPECT_EQ(texts.translate("HELLO"), "Hola");
    EXPECT_EQ(texts.format("LEVEL", {"7"}), "Level 7") << "falls back to English";
    EXPECT_EQ(texts.number(1234567), "1.234.567");
    EXPECT_EQ(texts.translate("NOT_THERE"), "NOT_THERE");
    EXPECT_EQ(texts.translate("NOT_THERE"), "NOT_THERE");
    // LEVEL is not in the set, since a term found in English does not count as missing.
    EXPECT_EQ(texts.missing(), std::set<std::string>{"NOT_THERE"});
    EXPECT_THROW(texts.setLanguage("xx"), DataError);
    // A refused language leaves the one in use as it was.
    EXPECT_EQ(texts.language(), "es");
}

TEST_F(UiTermsTest, ABrokenTableIsRefusedNamingItsFileAndPlace) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"bad JSON", R"({"terms": {"A": "a",}})", "Text/en.json"},
        {"a term twice", R"({"terms": {"A": "a", "A": "b"}})", "/terms/A"},
        {"a term that is not text", R"({"terms": {"A": 3}})",
         "Text/en.json: /terms/A: expected a text"},
        {"an unknown key", R"({"terms": {}, "term": {}})", "unknown key \"term\""},
        {"no terms", R"({"language": "en"})", "/terms"},
        {"the wrong language", R"({"language": "fr", "terms": {}})", "named for \"en\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("en.json", c.text);
        // Built outside the try: a broken table must not stop construction, only setLanguage may
        // refuse it.
        Localization texts(dir.string());
        try {
            texts.setLanguage("en");
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(UiText, LabelsShowTheirTermInTheWorldsLanguage) {
    World w;
    UiContext::of(w).localization().setLanguage("es");
    GameObject& o = w.CreateObject("Label");
    UiLabel& l = o.AddComponent<UiLabel>();
    l.setTerm("UI_DEMO_ITEM", {"3"});
    EXPECT_EQ(l.shownText(), "Elemento 3");
    // Plain text replaces the term; assigning a term afterwards takes over again, and an unknown
    // one shows as its own key.
    l.setText("plain");
    EXPECT_EQ(l.shownText(), "plain");
    l.term = "NO_SUCH_TERM";
    EXPECT_EQ(l.shownText(), "NO_SUCH_TERM");
}

TEST(UiText, TheShippedTablesAgreeAndTheDisplayFontCoversThem) {
    Localization texts;
    const std::vector<std::string> langs = texts.languages();
    ASSERT_GE(langs.size(), 2u) << "English and one more language";
    texts.setLanguage("en");
    // A copy, because the loop below switches languages and table() then gives another table.
    const StringTable english = texts.table();
    TextCache fonts;
    ASSERT_FALSE(fonts.displayFontPath().empty()) << "the display font is not installed";
    for (const std::string& code : langs) {
        SCOPED_TRACE(code);
        texts.setLanguage(code);
        const StringTable& t = texts.table();
        EXPECT_FALSE(t.name.empty());
        for (const auto& [term, text] : english.terms)
            EXPECT_TRUE(t.find(term)) << "missing term " << term;
        // The other direction: a term left only in a translation is caught here, and the font is
        // checked against the texts of every language, English included.
        for (const auto& [term, text] : t.terms) {
            EXPECT_TRUE(english.find(term)) << "term not in English: " << term;
            EXPECT_TRUE(fonts.displayFontCovers(text)) << term << ": " << text;
        }
    }
}

class UiLanguageOption : public testing_support::ProgramTest {};

TEST_F(UiLanguageOption, LangPicksATableAndRefusesAnUnknownCode) {
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        std::string env;
        int exitCode;
        const char* message;
    };
    // An unknown code given by option ends the program with 2, while a system language without a
    // table is accepted and the run exits with 0.
    const Case cases[] = {
        {"a table we have", {"--lang", "es"}, "", 0, ""},
        {"an unknown code", {"--lang", "xx"}, "", 2, "unknown language 'xx' for --lang (have: en, es)"},
        {"no value", {"--lang"}, "", 2, "--lang"},
        {"the system's, without a table", {}, "LC_ALL=tlh_QO.UTF-8 ", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--headless", "--frames", "2", "--data-dir", path("data")};
        // Added last so that a bare --lang is the final argument and really has no value after it.
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        testing_support::RunResult r = run(args, c.env);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}
