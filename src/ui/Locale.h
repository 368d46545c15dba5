#pragma once
// The five-language string table. The language is chosen once, from the system language, on the
// first read of current(); the strings of that language are read from the text resources
// "platformCommonText" then "StringTable" (shipped as .csv) into one table on first use.
//
// Table dialect (the game's own comma-separated text):
//  - lines end at LF, CR or CRLF; reading stops at the end or at the first empty line;
//  - the two characters backslash and n become a line break before a line is split;
//  - cells are separated by commas; a cell opening with a double quote runs to the next quote
//    not doubled ("" is one quote inside), anything after the closing quote up to the next comma
//    is dropped, an unclosed quote runs to the end of the line; a comma ending the line adds no
//    cell, two commas in a row give an empty one;
//  - row 1: a label, then the keys; every further row: a language code (EN, SE, DK, NO, DE,
//    exact case) and the strings. When no row has the current code, the last row read is used.
// Bad tables never break lookups: a row shorter than the header adds its cells and logs the
// first key left without a string; cells past the last key are dropped (logged the same way);
// a key seen again keeps its first string (a warning).
//
// The system language is the first set of LC_ALL, LC_MESSAGES and LANG ("nb_NO.UTF-8" reads as
// Norwegian); SetSystemLanguage overrides it (an option of the executable, tests).
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class LocaleType : int32_t { EN = 0, SE = 1, DK = 2, NO = 3, DE = 4, MAX_LOCALE = 5 };

class Locale {
public:
    static LocaleType current();
    // The text name of current(), e.g. "DE".
    static std::string name();
    static std::string_view NameOf(LocaleType t);
    // False (a warning) when the resource is missing; adds its strings otherwise.
    static bool LoadStringTable(std::string_view resName);
    // The string of the key in the current language; the key itself when there is none.
    static std::string GetString(std::string_view key);
    static void ReloadLocale() {}

    // The language a system language text names ("da_DK.UTF-8", "de", "nb_NO"...).
    static LocaleType FromSystemLanguage(std::string_view lang);
    // A language text that wins over the environment; none to read the environment again.
    static void SetSystemLanguage(std::optional<std::string> lang);
    // A fresh service: language not chosen, table empty and loaded again on next use.
    static void Reset();

    // The dialect's reader, for the loader, tools and tests.
    static std::vector<std::vector<std::string>> ParseTable(std::string_view text);
    static std::vector<std::string> ParseLine(std::string_view line);

private:
    static void EnsureInit();
    static void AddTable(std::string_view resName, const std::vector<std::vector<std::string>>& rows);
};

// One text per language; yields the one of the current language.
class LocaleString {
public:
    std::optional<std::string> EN, SE, DK, NO, DE;

    // The text of the current language (empty when that one is none).
    std::string ToString() const;
    operator std::string() const { return ToString(); }
    // A code that is not one of the five is ignored with a warning.
    void Set(std::string_view locale, std::string value);
    void SetAll(const std::string& value);
    const std::optional<std::string>* Field(std::string_view locale) const;
};
