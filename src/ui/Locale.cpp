/*
 * Chooses one of five languages and serves its strings from a single table, all held in one static
 * State. The first lookup runs EnsureInit, which loads each resource through ParseTable and then
 * AddTable. AddTable stores just the row of the current language, so a language text set after the
 * first read of current() takes effect only once Reset has dropped both the choice and the table.
 */
#include "ui/Locale.h"

#include <cctype>
#include <cstdlib>

#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"

namespace {
struct State {
    bool initialised = false;
    // True while the built-in tables load. LoadStringTable calls EnsureInit itself, and without
    // this flag the two would call each other without end.
    bool initialising = false;
    // MAX_LOCALE stands for "not chosen yet"; current() replaces it on its first call.
    LocaleType current = LocaleType::MAX_LOCALE;
    std::unordered_map<std::string, std::string> table;
    std::optional<std::string> systemOverride;
};
State& S() {
    static State s;
    return s;
}

std::string SystemLanguage() {
    // An override that is set but empty still wins over the environment, and then reads as
    // English.
    if (S().systemOverride) return *S().systemOverride;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable that is set but empty is passed over like a missing one.
        if (v && *v) return v;
    }
    return {};
}
}  // namespace

// Keeps the part before the first separator, in lower case: "nb_NO.UTF-8" becomes "nb" and gives
// NO. Any code without a match, such as "C" or an empty text, gives EN.
LocaleType Locale::FromSystemLanguage(std::string_view lang) {
    std::string code;
    for (char c : lang) {
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        // tolower is undefined for negative values, which a plain char above 127 can be, hence the
        // cast to unsigned char first.
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (code == "da" || code == "danish") return LocaleType::DK;
    if (code == "nb" || code == "nn" || code == "no" || code == "norwegian") return LocaleType::NO;
    if (code == "de" || code == "german") return LocaleType::DE;
    if (code == "sv" || code == "swedish") return LocaleType::SE;
    return LocaleType::EN;
}

void Locale::SetSystemLanguage(std::optional<std::string> lang) { S().systemOverride = std::move(lang); }

void Locale::Reset() {
    // The override is an input from outside, not a cached result, so it is carried over into the
    // fresh state.
    auto keep = S().systemOverride;
    S() = State{};
    S().systemOverride = std::move(keep);
}

LocaleType Locale::current() {
    if (S().current == LocaleType::MAX_LOCALE) S().current = FromSystemLanguage(SystemLanguage());
    return S().current;
}

std::string_view Locale::NameOf(LocaleType t) {
    switch (t) {
        case LocaleType::EN: return "EN";
        case LocaleType::SE: return "SE";
        case LocaleType::DK: return "DK";
        case LocaleType::NO: return "NO";
        case LocaleType::DE: return "DE";
        default: return "MAX_LOCALE";
    }
}

std::string Locale::name() { return std::string(NameOf(current())); }

// The tables count as initialised even when a resource was missing, so a failed load is not
// repeated on every lookup; only Reset leads to another try.
void Locale::EnsureInit() {
    if (S().initialised || S().initialising) return;
    S().initialising = true;
    LoadStringTable("platformCommonText");
    LoadStringTable("StringTable");
    S().initialising = false;
    S().initialised = true;
}

// Each pass of the outer loop reads one cell and then steps over its comma. The line a,"b ""c""
// d"x, gives two cells, a and b "c" d: the x is dropped and the last comma adds nothing.
std::vector<std::string> Locale::ParseLine(std::string_view line) {
    std::vector<std::string> cells;
    size_t pos = 0;
    const size_t n = line.size();
    while (pos < n) {
        std::string cell;
        if (line[pos] == '"') {
            ++pos;
            bool closed = false;
            while (pos < n) {
                if (line[pos] == '"') {
                    // A doubled quote has to be recognised before the closing one, or the cell
                    // would end at its first inner quote.
                    if (pos + 1 < n && line[pos + 1] == '"') {
                        cell.push_back('"');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    closed = true;
                    break;
                }
                cell.push_back(line[pos++]);
            }
            if (closed)
                while (pos < n && line[pos] != ',') ++pos;  // text after the closing quote is dropped
        } else {
            while (pos < n && line[pos] != ',') cell.push_back(line[pos++]);
        }
        cells.push_back(std::move(cell));
        if (pos < n) ++pos;  // the comma; one ending the line adds no cell
    }
    return cells;
}

std::vector<std::vector<std::string>> Locale::ParseTable(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        if (line.empty()) break;  // an empty line ends the table
        // The search resumes just after the break it has put in, so the rest of the line is
        // scanned once.
        for (size_t at = line.find("\\n"); at != std::string::npos; at = line.find("\\n", at + 1))
            line.replace(at, 2, "\n");
        rows.push_back(ParseLine(line));
        pos = end;
        // At most one CR and then one LF are taken, so CRLF counts as a single line end, while LF
        // LF leaves an empty line for the next pass, which ends the table.
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return rows;
}

bool Locale::LoadStringTable(std::string_view resName) {
    // The built-in tables go in first, so on a repeated key their strings win over those of a
    // table the caller loads.
    EnsureInit();
    const std::string name(resName);
    auto text = rt::Resources::LoadText(name + ".csv");
    if (!text) text = rt::Resources::LoadText(name);
    if (!text) {
        rt::Log::Warning("stringTable [" + name + "] not found");
        return false;
    }
    AddTable(name, ParseTable(*text));
    return true;
}

void Locale::AddTable(std::string_view, const std::vector<std::vector<std::string>>& rows) {
    if (rows.empty()) return;
    const std::string code = name();
    const auto& keys = rows[0];
    size_t use = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
        // Set on every pass, so the loop ends on the matching row or, without one, on the last
        // row. With a header alone it stays 0 and each key is stored as its own string.
        use = r;
        if (!rows[r].empty() && rows[r][0] == code) break;
    }
    const auto& row = rows[use];
    auto& table = S().table;
    // Cell 0 is the label or language code, so pairs start at 1. With 4 header cells and 3 in the
    // row, keys 1 and 2 are added and key 3 is the one logged.
    const size_t count = std::min(row.size(), keys.size());
    for (size_t i = 1; i < count; ++i) {
        if (!table.emplace(keys[i], row[i]).second)
            rt::Log::Warning("Duplicate Locale String key : " + keys[i] + " (the first string is kept)");
    }
    if (row.size() < keys.size())
        rt::Log::Error("Miss match Locale String Table : " + keys[row.size()]);
    else if (row.size() > keys.size())
        rt::Log::Error("Miss match Locale String Table : " + row[keys.size()]);
}

std::string Locale::GetString(std::string_view key) {
    EnsureInit();
    auto& table = S().table;
    auto it = table.find(std::string(key));
    return it != table.end() ? it->second : std::string(key);
}

const std::optional<std::string>* LocaleString::Field(std::string_view locale) const {
    if (locale == "EN") return &EN;
    if (locale == "SE") return &SE;
    if (locale == "DK") return &DK;
    if (locale == "NO") return &NO;
    if (locale == "DE") return &DE;
    return nullptr;
}

std::string LocaleString::ToString() const {
    const auto* f = Field(Locale::name());
    // Two tests are needed: the pointer is null for an unknown code, and the optional it points to
    // may hold no text.
    return f && *f ? **f : std::string();
}

void LocaleString::Set(std::string_view locale, std::string value) {
    // Set works on a non-const object, so dropping the const that Field adds lets one lookup serve
    // both reading and writing.
    auto* f = const_cast<std::optional<std::string>*>(Field(locale));
    if (!f) {
        rt::Log::Warning("LocaleString.Set : unknown language " + std::string(locale));
        return;
    }
    *f = std::move(value);
}

void LocaleString::SetAll(const std::string& value) { EN = SE = DK = NO = DE = value; }
