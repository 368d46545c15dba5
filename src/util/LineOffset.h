#pragma once
// Where a strip lies relative to its centre line.
#include <cstdint>

namespace VHCommon {

enum class LineOffset : int32_t { Centered = 0, Inner = 1, Outer = 2 };

}  // namespace VHCommon
