#include "util/MSRandom.h"

#include <chrono>

#include "runtime/time/Time.h"

namespace Vornhale {

namespace {
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
}  // namespace

MSRandom::MSRandom() {
    // The epoch is read in local time, like the current time, so the offset cancels out.
    const auto epochLocal = rt::Calendar::TimePoint{} + rt::Calendar::UtcOffset();
    seed = std::chrono::duration_cast<std::chrono::seconds>(rt::Calendar::LocalNow() - epochLocal).count();
}

int32_t MSRandom::Next(int32_t max) {
    const int32_t v = Next();
    // v is never negative, so the truncated remainder lies in 0 .. |max| - 1.
    return max == 0 ? v : v % max;
}

int32_t MSRandom::Next(int32_t min, int32_t max) {
    const int32_t v = Next();
    const int32_t d = WrapSub(max, min);
    return WrapAdd(min, d == 0 ? v : v % d);
}

}  // namespace Vornhale
