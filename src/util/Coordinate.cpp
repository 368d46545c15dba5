/*
 * Maps hexagonal board cells to positions and back, collects neighbouring cells, and tests points
 * and segments against a segment. Both conversions and the neighbour rules rest on the same
 * half-cell shift of odd rows, so changing one means changing the others. An installed callback
 * supplies the scene name that selects the controller.
 */
#include "util/Coordinate.h"

#include <algorithm>
#include <cmath>

#include "runtime/kernel/Resets.h"

void Coordinate::SetSceneNameSource(std::function<std::string()> source) { sceneNameSource_ = std::move(source); }

std::string Coordinate::CurrentSceneName() { return sceneNameSource_ ? sceneNameSource_() : std::string(); }

rt::Ref<PuzzleCtrl> Coordinate::PC() { return CurrentSceneName() == PLAY_SCENE ? PlayPC : ChallengePC; }

rt::Vec3 Coordinate::PuzzleToWorld(int32_t x, int32_t y) {
    // The row is centred on x = 0: with width 11, column 5 lands at 0 and column 0 at -5. In row 1
    // the shift moves column 0 to -4.5.
    float px = sizeX * (static_cast<float>(x) - static_cast<float>(width) * 0.5f + 0.5f);
    if (IsOddRow(y)) px += sizeX * 0.5f;
    const float py = 0.0f - sizeY * static_cast<float>(y);
    return {px, py, 0.0f};
}

Point Coordinate::WorldToPuzzle(rt::Vec3 position) {
    // The row comes first because its parity decides whether the half-cell shift is undone: (-4.5,
    // -0.866) gives row 1, then column 0.
    const int32_t y = -rt::mathf::RoundToInt(position.y / sizeY);
    const float column = IsOddRow(y) ? (position.x - sizeX * 0.5f) / sizeX : position.x / sizeX;
    const int32_t x = rt::mathf::RoundToInt(column + static_cast<float>(width) * 0.5f - 0.5f);
    return {x, y};
}

Coordinate::Neighbors Coordinate::NeighborsOf(int32_t x, int32_t y) {
    Neighbors n;
    auto add = [&n](int32_t nx, int32_t ny) { n.cells[static_cast<size_t>(n.count++)] = Point(nx, ny); };
    if (x - 1 >= 0) add(x - 1, y);
    if (x + 1 < width) add(x + 1, y);
    // An odd cell touches columns x and x + 1 of the rows above and below, an even one x - 1 and
    // x. The row below has no limit.
    if (IsOddRow(y)) {
        add(x, y + 1);
        if (x + 1 < width) add(x + 1, y + 1);
        if (y - 1 >= 0) add(x, y - 1);
        if (x + 1 < width && y - 1 >= 0) add(x + 1, y - 1);
    } else {
        if (x - 1 >= 0) add(x - 1, y + 1);
        if (x < width - 1) add(x, y + 1);
        if (x - 1 >= 0 && y - 1 >= 0) add(x - 1, y - 1);
        if (x < width - 1 && y - 1 >= 0) add(x, y - 1);
    }
    return n;
}

std::vector<Point> Coordinate::GetNeighborPoints(int32_t x, int32_t y) {
    const Neighbors n = NeighborsOf(x, y);
    return {n.begin(), n.end()};
}

std::vector<Point> Coordinate::GetNeighbor2Points(const Point& p, int32_t count) {
    std::vector<Point> list = GetNeighborPoints(p);
    for (int32_t pass = 1; pass < count; ++pass) {
        // The size is fixed before the pass, so cells appended now are expanded only in the next
        // one; (5, 4) with count 2 yields 19 cells.
        const size_t n = list.size();
        for (size_t i = 0; i < n; ++i) {
            for (const Point& q : NeighborsOf(list[i].x, list[i].y))
                if (std::find(list.begin(), list.end(), q) == list.end()) list.push_back(q);
        }
    }
    return list;
}

float Coordinate::GetDistancePointToLine(rt::Vec2 point, rt::Vec2 start, rt::Vec2 end) {
    const rt::Vec2 d = end - start;
    const rt::Vec2 ps = point - start;
    const float t = (ps.x * d.x + ps.y * d.y) / (d.x * d.x + d.y * d.y);
    if (t < 0.0f || t > 1.0f) return 999.0f;
    const rt::Vec2 foot = start + d * t;
    const rt::Vec2 off = point - foot;
    return std::sqrt(off.x * off.x + off.y * off.y);
}

rt::Vec3 Coordinate::GetIntersectPoint(rt::Vec2 a1, rt::Vec2 a2, rt::Vec2 b1, rt::Vec2 b2) {
    const rt::Vec2 dA = a2 - a1;
    const rt::Vec2 dB = b2 - b1;
    const float den = dA.x * dB.y - dA.y * dB.x;
    // Parallel segments, overlapping ones included, count as not crossing.
    if (den == 0.0f) return {};
    const float un = dA.x * (a1.y - b1.y) - dA.y * (a1.x - b1.x);
    const float u = un / den;
    if (u > 1.0f || u < 0.0f) return {};
    const float tn = (a1.y - b1.y) * dB.x - (a1.x - b1.x) * dB.y;
    const float t = tn / den;
    if (t < 0.0f || t > 1.0f) return {};
    // Both are zero only when a1 and b1 coincide, which also counts as no crossing.
    if (un == 0.0f && tn == 0.0f) return {};
    const rt::Vec2 at = a1 + dA * t;
    return {at.x, at.y, 0.0f};
}

namespace {
// A new run (or test) starts without controllers and without a scene to ask.
[[maybe_unused]] const bool kReset = rt::Resets::Add("Coordinate", [] {
    Coordinate::PlayPC.reset();
    Coordinate::ChallengePC.reset();
    Coordinate::SetSceneNameSource(nullptr);
});
}  // namespace
