/*
 * Implements the grid point's text form, distance and compass direction, guarding the arithmetic
 * against overflow at extreme coordinates.
 */
#include "util/Point.h"

#include <cmath>
#include <limits>

std::string Point::ToString() const { return "[" + std::to_string(x) + "," + std::to_string(y) + "]"; }

float Point::DistanceTo(const Point& p) const {
    // Widened before subtracting, since the difference of two 32-bit values can need 33 bits.
    const int64_t dx = static_cast<int64_t>(x) - p.x;
    const int64_t dy = static_cast<int64_t>(y) - p.y;
    // Each square is below 2^64; only the sum of two extreme squares can exceed 64 bits.
    const uint64_t ax = static_cast<uint64_t>(dx < 0 ? -dx : dx);
    const uint64_t ay = static_cast<uint64_t>(dy < 0 ? -dy : dy);
    const uint64_t a = ax * ax;
    const uint64_t b = ay * ay;
    // The test is arranged so that it cannot wrap itself.
    const double sum = a > std::numeric_limits<uint64_t>::max() - b ? static_cast<double>(a) + static_cast<double>(b)
                                                                      : static_cast<double>(a + b);
    return static_cast<float>(std::sqrt(sum));
}

Point::CardinalDirection Point::DirectionTo(const Point& p) const {
    // Signs by comparison: the difference itself could overflow.
    const Point step{(x > p.x) - (x < p.x), (y > p.y) - (y < p.y)};
    // (5, 2) seen from (1, 9) has step (1, -1), hence NE; equal points give (0, 0), which matches
    // no direction.
    for (int32_t d = 0; d < 8; ++d) {
        const auto dir = static_cast<CardinalDirection>(d);
        if (Offset(dir) == step) return dir;
    }
    return CardinalDirection::None;
}
