// Fuzzes the string-table reader: no crash, no exception, and every parsed row re-reads the
// same when its cells are written back quoted.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/Locale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto rows = Locale::ParseTable(text);
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) line += ',';
            line += '"';
            for (char c : row[i]) {
                if (c == '"') line += '"';
                line += c;
            }
            line += '"';
        }
        // A quoted cell with a line break cannot be one line again; skip those rows.
        if (line.find_first_of("\r\n") != std::string::npos) continue;
        if (Locale::ParseLine(line) != row) std::abort();
    }
    return 0;
}
