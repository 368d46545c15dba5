#pragma once
// Compares the stored content of two trees: every field the binary form carries; run-time
// fields and records are left out. For data tools (a written set must read back the same) and
// tests.
#include <string>

#include "data/Root.h"

namespace Data {

enum class CompareMode {
    Exact,     // null and empty arrays differ, null array elements count
    AsBinary,  // as the binary form sees them: an empty array is null, null elements are absent
};

// "" when equal, else the path of the first difference ("packages.2.levels.7.bubbles.3.c").
std::string FirstDifference(const Root& a, const Root& b, CompareMode mode = CompareMode::Exact);

}  // namespace Data
