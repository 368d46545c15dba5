// VHTool: the outlines of grid blocks, traced with marching squares and drawn as strip meshes.
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "runtime/kernel/Log.h"
#include "runtime/render/Mesh.h"
#include "util/VHTool.h"

namespace VHCommon {
namespace {

enum class Step { None, Left, Down, Right, Up };  // x - 1, y - 1, x + 1, y + 1

// Picks the way on from a corner by its MarchingSquareVal so that the traced label stays on the
// left, which runs an outer border counterclockwise with y up. At 5 and 10 two label cells touch
// only diagonally and the corner can be passed twice; the previous step then decides, and the turn
// leads over to the diagonal cell, so both end up in one outline.
Step StepFor(int32_t value, Step previous) {
    switch (value) {
        case 1: case 3: case 7: return Step::Left;
        case 2: case 6: case 14: return Step::Down;
        case 4: case 12: case 13: return Step::Right;
        case 8: case 9: case 11: return Step::Up;
        case 5: return previous == Step::Up ? Step::Right : Step::Left;
        case 10: return previous == Step::Left ? Step::Up : Step::Down;
        default: return Step::None;
    }
}

Point Move(Point p, Step s) {
    switch (s) {
        case Step::Left: return {p.x - 1, p.y};
        case Step::Down: return {p.x, p.y - 1};
        case Step::Right: return {p.x + 1, p.y};
        case Step::Up: return {p.x, p.y + 1};
        case Step::None: break;
    }
    return p;
}

// Grid positions of a traced border in world units: cell centres of blocks of `size`.
std::vector<rt::Vec3> Place(const std::vector<Point>& points, float size) {
    // Point p is the corner between cells (p.x, p.y) and (p.x + 1, p.y + 1). With size 10,
    // coordinate -1 lands at -5 and 0 at 5, so block (0, 0) is outlined from -5 to 5.
    std::vector<rt::Vec3> out;
    out.reserve(points.size());
    for (const Point& p : points)
        out.push_back({size / 2 + size * static_cast<float>(p.x), size / 2 + size * static_cast<float>(p.y), 0});
    return out;
}

}  // namespace

uint8_t VHTool::Grid(const ByteGrid& grid, Point p) { return Grid(grid, p.x, p.y); }

// Reading 0 outside the grid lets neighbour look-ups and border traces step over the edge without
// checks of their own.
uint8_t VHTool::Grid(const ByteGrid& grid, int32_t x, int32_t y) { return grid.Contains(x, y) ? grid.at(x, y) : 0; }

ByteGrid VHTool::CreateBitMapFromBlocks(const std::vector<Point>& blks, uint8_t posVal, uint8_t negVal, int32_t xmax,
                                        int32_t ymax) {
    ByteGrid g(xmax, ymax, negVal);
    for (const Point& b : blks) g.at(b.x, b.y) = posVal;
    return g;
}

// Looks left, upper left, above and upper right: the neighbours that a scan from the top row down,
// left to right, has already labelled.
std::set<uint8_t> VHTool::Get5Neighbors(const ByteGrid& grid, Point cur) {
    std::set<uint8_t> out;
    const Point cells[] = {{cur.x - 1, cur.y}, {cur.x - 1, cur.y + 1}, {cur.x, cur.y + 1}, {cur.x + 1, cur.y + 1}};
    for (const Point& c : cells)
        if (uint8_t v = Grid(grid, c)) out.insert(v);
    return out;
}

std::set<uint8_t> VHTool::Get3Neighbors(const ByteGrid& grid, Point cur) {
    std::set<uint8_t> out;
    const Point cells[] = {{cur.x - 1, cur.y}, {cur.x, cur.y + 1}};
    for (const Point& c : cells)
        if (uint8_t v = Grid(grid, c)) out.insert(v);
    return out;
}

// Works in two passes. The first gives each cell the smallest label among its scanned neighbours,
// or a new one, and notes in eq which labels met; the second replaces each label by the smallest
// of its set. In a U of blocks the arms start as 1 and 2, the cell joining them records {1, 2},
// and the second pass turns the 2s into 1s.
int32_t VHTool::ConnectedComponentLabeling(const ByteGrid& data, ByteGrid& labels, int32_t xmax, int32_t ymax,
                                           bool use8Way) {
    std::map<uint8_t, std::set<uint8_t>> eq;  // label -> its equivalence set
    std::vector<uint8_t> order;                // labels in the order they were made
    // An int, so that it can reach 256 and be caught; a uint8_t would wrap to 0, the mark of an
    // unlabelled cell.
    int next = 1;
    for (int32_t y = ymax - 1; y >= 0; --y) {
        for (int32_t x = 0; x < xmax; ++x) {
            if (data.at(x, y) == 0) continue;
            const std::set<uint8_t> nb = use8Way ? Get5Neighbors(labels, {x, y}) : Get3Neighbors(labels, {x, y});
            if (nb.empty()) {
                if (next > 255) throw std::overflow_error("ConnectedComponentLabeling: more than 255 labels");
                const auto label = static_cast<uint8_t>(next++);
                labels.at(x, y) = label;
                eq[label] = {label};
                order.push_back(label);
            } else {
                labels.at(x, y) = *nb.begin();
                for (uint8_t l : nb) eq[l].insert(nb.begin(), nb.end());
            }
        }
    }
    // One round of propagation (not a full closure), in creation order.
    for (uint8_t k : order) {
        const std::set<uint8_t> ks = eq[k];
        for (uint8_t m : ks)
            if (m != k) eq[m].insert(ks.begin(), ks.end());
    }
    int32_t largest = 0;
    for (int32_t y = ymax - 1; y >= 0; --y) {
        for (int32_t x = 0; x < xmax; ++x) {
            uint8_t& l = labels.at(x, y);
            if (l == 0) continue;
            l = *eq[l].begin();
            largest = std::max<int32_t>(largest, l);
        }
    }
    return largest;
}

// Packs the four cells around a corner into one number: 1 for (x, y), 2 for its right neighbour, 4
// for the upper right, 8 for the one above. At 0 or 15 no border passes the corner.
int32_t VHTool::MarchingSquareVal(const ByteGrid& data, int32_t x, int32_t y, uint8_t v) {
    int32_t sum = 0;
    if (Grid(data, x, y) == v) sum += 1;
    if (Grid(data, x + 1, y) == v) sum += 2;
    if (Grid(data, x + 1, y + 1) == v) sum += 4;
    if (Grid(data, x, y + 1) == v) sum += 8;
    return sum;
}

Point VHTool::FindFirstOccurance(const ByteGrid& grid, uint8_t val) {
    for (int32_t y = 0; y < grid.height(); ++y)
        for (int32_t x = 0; x < grid.width(); ++x)
            if (grid.at(x, y) == val) return {x, y};
    return {-1, -1};
}

std::optional<std::vector<Point>> VHTool::CreateEdgePointsForLabel(const ByteGrid& labels, int32_t labelIndex) {
    // Tested before the cast, which would turn 257 into 1 and trace another label.
    if (labelIndex < 0 || labelIndex > 255) return std::nullopt;  // no cell can carry it
    const auto label = static_cast<uint8_t>(labelIndex);
    const Point first = FindFirstOccurance(labels, label);
    if (first.x < 0) return std::nullopt;
    // The first cell is the leftmost of the lowest row, so for a label of 1 or more the other
    // three cells around this corner cannot hold it and the value is 4. Such a corner is passed
    // just once, so coming back to it completes the outline.
    const Point start{first.x - 1, first.y - 1};
    const int32_t initial = MarchingSquareVal(labels, start.x, start.y, label);
    if (initial == 0 || initial == 15) {
        rt::Log::Error("CreateBoundMeshFromBlocks initialVal(" + std::to_string(initial) + ") is out of range " +
                       start.ToString());
        return std::nullopt;
    }
    std::vector<Point> points{start};
    Point cur = start;
    Step previous = Step::None;
    // A border walks each grid corner at most twice; more steps mean a trace that cannot close.
    const int64_t limit = 2 * (static_cast<int64_t>(labels.width()) + 2) * (labels.height() + 2) + 4;
    // A single block in cell (0, 0) goes from (-1, -1) with value 4 to (0, -1) with 8, (0, 0) with
    // 1, (-1, 0) with 2 and back to the start: five points, the last equal to the first.
    for (int64_t steps = 0;; ++steps) {
        const int32_t value = MarchingSquareVal(labels, cur.x, cur.y, label);
        if (value == 0 || value == 15) {
            rt::Log::Error("CreateBoundMeshFromBlocks MarchingSquareVal for " + cur.ToString() + " is " +
                           std::to_string(value));
            return std::nullopt;
        }
        if (steps > limit) {
            rt::Log::Error("CreateBoundMeshFromBlocks trace from " + start.ToString() + " does not close");
            return std::nullopt;
        }
        previous = StepFor(value, previous);
        cur = Move(cur, previous);
        points.push_back(cur);
        if (cur == start) return points;
    }
}

std::vector<rt::Vec3> VHTool::MakeRound(const std::vector<rt::Vec3>& vec, float radius) {
    const size_t n = vec.size();
    if (n < 2) return vec;  // no corner to cut
    std::vector<rt::Vec3> out;
    out.reserve(n * 3);
    for (size_t i = 0; i < n; ++i) {
        const rt::Vec3 p = vec[i];
        // The first and last points are the same corner, so the look-up skips the duplicate;
        // otherwise one neighbour would coincide with p and give no direction.
        const rt::Vec3 prev = i == 0 ? vec[n - 2] : vec[i - 1];
        const rt::Vec3 next = i == n - 1 ? vec[1] : vec[i + 1];
        const rt::Vec3 a = (prev - p).Normalized();
        const rt::Vec3 b = (next - p).Normalized();
        // For unit vectors a dot product near 0 means a right angle, while a straight run gives -1
        // and keeps its point. With p at the origin, a = (1, 0), b = (0, 1) and radius 2, the
        // corner becomes (2, 0), (0.6, 0.6), (0, 2). The radius is not limited: above half an edge
        // the cuts at its two ends overlap.
        if (std::fabs(rt::Vec3::Dot(a, b)) < 0.1f) {
            out.push_back(p + a * radius);
            out.push_back(p + (a + b) * radius * 0.3f);
            out.push_back(p + b * radius);
        } else {
            out.push_back(p);
        }
    }
    return out;
}

std::shared_ptr<rt::Mesh> VHTool::CreateLineMesh(const std::vector<rt::Vec3>& pos, float lineWidth, float uvScale,
                                                 bool flipY, bool closed, LineOffset Loffset) {
    auto mesh = rt::Mesh::Create("LineMesh");
    const size_t n = pos.size();
    if (n < 2) return mesh;

    std::vector<int> tris;
    tris.reserve((n - 1) * 6);
    // Point i owns vertices 2i and 2i + 1, so segment k spans 2k to 2k + 3.
    for (size_t k = 0; k + 1 < n; ++k) {
        const int b = static_cast<int>(2 * k);
        tris.insert(tris.end(), {b, b + 3, b + 2, b, b + 1, b + 3});
    }

    std::vector<float> d(n, 0.0f);
    for (size_t i = 0; i + 1 < n; ++i) d[i + 1] = d[i] + (pos[i + 1] - pos[i]).Length();
    const float L = d[n - 1];
    // Whole repeats, half up. A line through a non-finite point has no length to repeat over
    // (and an integer cast of it would be undefined): its u stays 0 like that of an empty line.
    const bool measurable = std::isfinite(L) && L > 0;
    // The last point gets u = repeats * uvScale: a length of 7.6 rounds to 8, so with uvScale 0.5
    // u ends at 4. A length below 0.5 rounds to 0 and leaves u at 0 throughout.
    const float repeats = measurable ? std::floor(L + 0.5f) : 0.0f;

    // Gives the normal on the left of travel: direction (1, 0, 0) yields (0, 1, 0).
    auto normalOf = [&](size_t k) { return rt::Vec3::Cross((pos[k + 1] - pos[k]).Normalized(), {0, 0, -1}); };
    std::vector<rt::Vec3> verts(2 * n);
    std::vector<rt::Vec2> uvs(2 * n);
    const float w = lineWidth;
    auto put = [&](size_t i, rt::Vec3 dir) {
        const rt::Vec3 p = pos[i];
        rt::Vec3 v0, v1;
        switch (Loffset) {
            case LineOffset::Outer: v0 = p; v1 = p + dir * w; break;
            case LineOffset::Inner: v0 = p - dir * w; v1 = p; break;
            case LineOffset::Centered: v0 = p - dir * w * 0.5f; v1 = p + dir * w * 0.5f; break;
        }
        // A line of length 0 has no length to spread the texture over.
        const float u = measurable ? d[i] * repeats * uvScale / L : 0.0f;
        verts[2 * i] = v0;
        verts[2 * i + 1] = v1;
        uvs[2 * i] = {u, flipY ? 1.0f : 0.0f};
        uvs[2 * i + 1] = {u, flipY ? 0.0f : 1.0f};
    };
    // A closed line starts with the normal of its last segment, so the first point blends both
    // sides of the seam; an open one starts with zero and takes its first segment's normal alone.
    rt::Vec3 carried = closed ? normalOf(n - 2) : rt::Vec3{};
    rt::Vec3 N;
    for (size_t i = 0; i + 1 < n; ++i) {
        N = normalOf(i);
        put(i, (carried + N).Normalized());
        carried = N;
    }
    put(n - 1, N.Normalized());

    mesh->SetVertices(std::move(verts));
    mesh->SetUVs(std::move(uvs));
    mesh->SetTriangles(std::move(tris));
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<rt::Mesh> VHTool::CreateBoundMeshFromRect(rt::Rect rc, float lineWidth, float radius, float uvScale,
                                                          LineOffset Loffset) {
    // The corners run clockwise with y up, so the normals in CreateLineMesh point out of the
    // rectangle; the reverse order would swap Outer and Inner. The repeated first corner is what
    // MakeRound expects.
    const std::vector<rt::Vec3> outline{{rc.xMin(), rc.yMin(), 0},
                                        {rc.xMin(), rc.yMax(), 0},
                                        {rc.xMax(), rc.yMax(), 0},
                                        {rc.xMax(), rc.yMin(), 0},
                                        {rc.xMin(), rc.yMin(), 0}};
    return CreateLineMesh(MakeRound(outline, radius), lineWidth, uvScale, false, true, Loffset);
}

std::shared_ptr<rt::Mesh> VHTool::CreateBoundMeshFromBlocks(const std::vector<Point>& blks, float blockSize,
                                                            float /*border*/, float round, float lineWidth,
                                                            float lineUVScale, LineOffset outsideLineOffset,
                                                            LineOffset insideLineOffset) {
    if (blks.empty()) throw std::invalid_argument("CreateBoundMeshFromBlocks: no blocks");
    int32_t maxX = blks[0].x, maxY = blks[0].y;
    for (const Point& b : blks) {
        maxX = std::max(maxX, b.x);
        maxY = std::max(maxY, b.y);
    }
    // Tested before the + 1 below, so neither side of the grid exceeds kMaxSide.
    if (maxX >= ByteGrid::kMaxSide || maxY >= ByteGrid::kMaxSide)
        throw std::length_error("CreateBoundMeshFromBlocks: blocks too far from the origin");
    const int32_t xmax = maxX + 1, ymax = maxY + 1;
    std::vector<rt::CombineInstance> strips;

    // Outer borders: groups of blocks, 8-connected.
    const ByteGrid blocks = CreateBitMapFromBlocks(blks, 1, 0, xmax, ymax);
    ByteGrid outer(xmax, ymax);
    const int32_t outerCount = ConnectedComponentLabeling(blocks, outer, xmax, ymax, true);
    for (int32_t label = 1; label <= outerCount; ++label) {
        auto edge = CreateEdgePointsForLabel(outer, label);
        // Labels merged away leave gaps below the largest one; they have no cell, so no edge comes
        // back.
        if (!edge) continue;
        auto line = MakeRound(Place(*edge, blockSize), round);
        strips.push_back({CreateLineMesh(line, lineWidth, lineUVScale, false, true, outsideLineOffset), 0, {}});
    }

    // Holes: empty regions, 4-connected, that touch no edge of the grid.
    const ByteGrid empty = CreateBitMapFromBlocks(blks, 0, 1, xmax, ymax);
    ByteGrid inner(xmax, ymax);
    // Blocks count as joined across a corner, so empty cells must not: a hole closed off by two
    // diagonal blocks would otherwise leak out between them and count as open.
    const int32_t innerCount = ConnectedComponentLabeling(empty, inner, xmax, ymax, false);
    std::set<int32_t> open;
    for (int32_t x = 0; x < xmax; ++x) {
        open.insert(inner.at(x, 0));
        open.insert(inner.at(x, ymax - 1));
    }
    for (int32_t y = 0; y < ymax; ++y) {
        open.insert(inner.at(0, y));
        open.insert(inner.at(xmax - 1, y));
    }
    for (int32_t label = 1; label <= innerCount; ++label) {
        if (open.count(label)) continue;
        auto edge = CreateEdgePointsForLabel(inner, label);
        if (!edge) continue;
        auto line = MakeRound(Place(*edge, blockSize), round);
        // A hole's trace has the blocks on its right, an outer border on its left. flipY swaps v,
        // so v = 1 lies on the block side in both.
        strips.push_back({CreateLineMesh(line, lineWidth, lineUVScale, true, true, insideLineOffset), 0, {}});
    }

    auto mesh = rt::Mesh::Create("BoundMesh");
    mesh->CombineMeshes(strips, true, false);
    mesh->RecalculateBounds();
    return mesh;
}

void VHTool::Print(const ByteGrid& board) {
    std::string text;
    for (int32_t y = board.height() - 1; y >= 0; --y) {
        // The byte promotes to int, so it prints as a number, not as a character.
        for (int32_t x = 0; x < board.width(); ++x) text += std::to_string(board.at(x, y));
        text += '\n';
    }
    rt::Log::Info(text);
}

}  // namespace VHCommon
