#pragma once
// Seeded linear congruential generator (multiplier 214013, increment 2531011). VHTool's seeded
// draws take the same step on a 32-bit seed; both widths give the same values from one start.
#include <cstdint>
#include <type_traits>

namespace Vornhale {

namespace detail {
// One generator step: advances the seed (wrapping in its own width) and returns bits 16 to 30
// of the new seed, 0 to 32767.
template <class Int>
constexpr int32_t LcgStep(Int& seed) {
    using U = std::make_unsigned_t<Int>;
    const U next = static_cast<U>(static_cast<U>(seed) * U{214013u} + U{2531011u});
    seed = static_cast<Int>(next);
    return static_cast<int32_t>((next >> 16) & 0x7FFFu);
}
}  // namespace detail

class MSRandom {
public:
    // Seeded with the whole seconds from the epoch to now, read on the calendar clock.
    MSRandom();
    explicit MSRandom(int64_t _seed) : seed(_seed) {}

    int32_t Next() { return detail::LcgStep(seed); }
    int64_t RandomTable() { return Next(); }
    // v mod max (never negative), or v itself when max is 0.
    int32_t Next(int32_t max);
    // min + (v mod (max - min)), or min + v when the range is empty; 32-bit wrapping arithmetic.
    int32_t Next(int32_t min, int32_t max);

    int64_t seed;
};

}  // namespace Vornhale
