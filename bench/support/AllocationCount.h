#pragma once
// The allocation counter of a benchmark binary. CountingNew.h (included from exactly one file of
// the binary) counts into it; every other file of the binary reads it through this header.
#include <atomic>

namespace plk::bench {
inline std::atomic<long> allocations{0};
}  // namespace plk::bench
