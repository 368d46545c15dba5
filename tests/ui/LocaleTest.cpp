/*
 * Checks how the system language selects a row of the CSV string tables, how those tables are
 * parsed, and what a lookup returns when they are incomplete. Language, tables and resource roots
 * are static state, so the fixture points the roots at a temporary directory and restores them
 * afterwards. The tables are loaded by the first lookup after a Reset, which lets a test write its
 * files and start a log capture before calling GetString.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "support/EngineFixture.h"
#include "ui/Locale.h"

namespace {

namespace fs = std::filesystem;

class LocaleTest : public plk::test::EngineTest {
protected:
    std::vector<std::string> savedRoots;
    fs::path dir;

    void SetUp() override {
        EngineTest::SetUp();
        savedRoots = rt::Resources::Roots();
        // The process id keeps test processes that run at the same time out of each other's
        // tables.
        dir = fs::temp_directory_path() / ("plk_locale_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        rt::Resources::SetRoots({dir.string()});
        Locale::SetSystemLanguage("en_US.UTF-8");
        Locale::Reset();
    }
    void TearDown() override {
        // Dropping the language override and the loaded strings keeps this test's tables from
        // answering lookups in later tests.
        Locale::SetSystemLanguage(std::nullopt);
        Locale::Reset();
        rt::Resources::SetRoots(savedRoots);
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        // Binary mode writes line breaks exactly as given, on every platform.
        std::ofstream(dir / (name + ".csv"), std::ios::binary) << text;
    }
    // The language is set before the Reset so that the next lookup chooses its row afresh; tables
    // already loaded hold the strings of the earlier language.
    static void Use(const char* lang) {
        Locale::SetSystemLanguage(lang);
        Locale::Reset();
    }
};

TEST_F(LocaleTest, SystemLanguagePicksTheRow) {
    struct Case {
        const char* lang;
        LocaleType type;
        const char* name;
    } cases[] = {
        {"nb_NO.UTF-8", LocaleType::NO, "NO"}, {"nn_NO", LocaleType::NO, "NO"}, {"da_DK.UTF-8", LocaleType::DK, "DK"},
        {"de_AT", LocaleType::DE, "DE"},       {"sv_SE", LocaleType::SE, "SE"}, {"fr_FR.UTF-8", LocaleType::EN, "EN"},
        {"C", LocaleType::EN, "EN"},           {"", LocaleType::EN, "EN"},
    };
    // Only the language part counts: both Norwegian forms give NO and Austrian German gives DE. A
    // language without a row of its own, such as French, falls back to EN.
    for (const Case& c : cases) {
        Use(c.lang);
        EXPECT_EQ(Locale::current(), c.type) << c.lang;
        EXPECT_EQ(Locale::name(), c.name) << c.lang;
    }
}

TEST_F(LocaleTest, ShippedTablesAnswerInEveryLanguage) {
    rt::Resources::SetRoots({std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
    struct Case {
        const char* lang;
        const char* cancel;  // platformCommonText
        const char* play;    // StringTable
    } cases[] = {
        {"en_GB", "Cancel", "Play"},    {"sv_SE", "Avbryt", "Spela"},    {"da_DK", "Annuller", "Spil"},
        {"nb_NO", "Avbryt", "Spill"},   {"de_DE", "Abbrechen", "Spielen"},
    };
    for (const Case& c : cases) {
        // Starts before the first lookup of each language, so it also catches what loading the
        // tables logs.
        rt::LogCapture log;
        Use(c.lang);
        EXPECT_EQ(Locale::GetString("CANCEL"), c.cancel) << c.lang;
        EXPECT_EQ(Locale::GetString("PLAY"), c.play) << c.lang;
        EXPECT_EQ(Locale::GetString("NO_SUCH_KEY"), "NO_SUCH_KEY");
        // The cell holds a backslash and an 'n', which loading must turn into a real line break.
        EXPECT_EQ(Locale::GetString("NETWORK_ERROR").find("\\n"), std::string::npos);
        EXPECT_NE(Locale::GetString("NETWORK_ERROR").find('\n'), std::string::npos);
        // Every row of both tables is complete and every key unique.
        for (const auto& line : log.lines()) EXPECT_EQ(line.level, rt::LogLevel::Info) << line.text;
    }
}

TEST_F(LocaleTest, DialectCellsQuotesAndLineBreaks) {
    struct Case {
        const char* line;
        std::vector<std::string> cells;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,c", {"a", "", "c"}},
        {"a,b,", {"a", "b"}},
        {"\"x, y\",z", {"x, y", "z"}},
        {"\"say \"\"hi\"\"\",z", {"say \"hi\"", "z"}},
        {"\"q\"junk,z", {"q", "z"}},
        {"\"open, to the end", {"open, to the end"}},
        {",a", {"", "a"}},
    };
    // A comma at the end adds no empty cell, though empty cells at the start or in the middle are
    // kept. Text between a closing quote and the next comma is dropped, and an unclosed quote runs
    // to the end of the line.
    for (const Case& c : cases) EXPECT_EQ(Locale::ParseLine(c.line), c.cells) << c.line;
    // Mixes all three line endings. "\r\n" counts as one break, whereas the "\n\n" after SE makes
    // an empty line that ends the table, so DE is not read and three rows remain.
    const auto rows = Locale::ParseTable("k,A,B\r\nEN,one\\ntwo,x\rSE,a,b\n\nDE,never,read\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][1], "one\ntwo");
    EXPECT_EQ(rows[2][0], "SE");
}

TEST_F(LocaleTest, EmptyLineEndsTheTableAndTheLastRowReadIsUsed) {
    Write("platformCommonText", "label,HELLO\nEN,Hello\nSE,Hej\n\nNO,Hei\n");
    Write("StringTable", "label,BYE\nEN,Bye\n");
    Use("nb_NO");
    EXPECT_EQ(Locale::GetString("HELLO"), "Hej");  // NO is below the empty line
    // This table has no NO row either, so its last row, EN, answers.
    EXPECT_EQ(Locale::GetString("BYE"), "Bye");
}

TEST_F(LocaleTest, MalformedTablesKeepLookupsSound) {
    // A short row, a long row and a key that repeats across the tables.
    Write("platformCommonText", "label,A,B,C\nEN,a1,b1\n");
    Write("StringTable", "label,D,A\nEN,d1,a2,extra,more\n");
    rt::LogCapture log;
    EXPECT_EQ(Locale::GetString("A"), "a1");  // the first string is kept
    EXPECT_EQ(Locale::GetString("B"), "b1");
    EXPECT_EQ(Locale::GetString("C"), "C");   // no string: the key
    EXPECT_EQ(Locale::GetString("D"), "d1");
    EXPECT_EQ(Locale::GetString("extra"), "extra");  // surplus cells are no keys
    // A short row is reported by the key left without a string, a long row by its first surplus
    // cell.
    EXPECT_TRUE(log.Contains("Miss match Locale String Table : C"));
    EXPECT_TRUE(log.Contains("Miss match Locale String Table : extra"));
    EXPECT_TRUE(log.ContainsPart("Duplicate Locale String key : A"));
}

TEST_F(LocaleTest, DuplicateKeyInOneTableKeepsTheFirst) {
    Write("platformCommonText", "label,K,K,L\nEN,first,second,l\n");
    Write("StringTable", "label\nEN\n");
    EXPECT_EQ(Locale::GetString("K"), "first");
    // The skipped second K must still use up its cell; otherwise L would get "second".
    EXPECT_EQ(Locale::GetString("L"), "l");  // later keys are not shifted
}

TEST_F(LocaleTest, MissingTablesAreWarnedAndLeaveTheOther) {
    Write("StringTable", "label,X\nEN,x\n");
    // Must exist before the lookup below, since that is what loads the tables and logs the
    // warning.
    rt::LogCapture log;
    EXPECT_EQ(Locale::GetString("X"), "x");
    EXPECT_TRUE(log.Contains("stringTable [platformCommonText] not found"));
    EXPECT_FALSE(Locale::LoadStringTable("Nope"));
    EXPECT_TRUE(log.Contains("stringTable [Nope] not found"));
}

TEST_F(LocaleTest, LocaleStringFollowsTheLanguage) {
    LocaleString s;
    s.SetAll("all");
    // Replaces the common text for German only; the unknown code after it changes nothing.
    s.Set("DE", "Hallo");
    s.Set("XX", "ignored");
    Use("de_DE");
    EXPECT_EQ(s.ToString(), "Hallo");
    EXPECT_EQ(static_cast<std::string>(s), "Hallo");
    // The same object now gives another text: the language is looked up on each conversion, not
    // when the texts are set.
    Use("sv_SE");
    EXPECT_EQ(s.ToString(), "all");
    LocaleString empty;
    EXPECT_EQ(empty.ToString(), "");
}

}  // namespace
