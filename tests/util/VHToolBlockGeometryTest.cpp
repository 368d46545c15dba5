/*
 * Follows block geometry from cells to mesh. Cells are written into a byte grid, connected cells
 * receive a common label, the border of a label is traced as a closed list of points, its corners
 * are rounded, and the line is widened into a strip of triangles. The tests check these stages one
 * by one and also through CreateBoundMeshFromBlocks, which runs them together. Expected vertex and
 * index counts follow from the number of line points: two vertices for each point and six indices
 * for each step between neighbours.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "runtime/kernel/Log.h"
#include "runtime/render/Mesh.h"
#include "util/VHTool.h"

using VHCommon::ByteGrid;
using VHCommon::LineOffset;
using VHCommon::VHTool;

namespace {

class VHToolBlockGeometryTest : public ::testing::Test {
protected:
    // Silences stderr only; LogCapture still receives the lines, as the grid test relies on.
    void SetUp() override { rt::Log::SetStderr(false); }
};

// Corner cuts such as 0.03 and 0.97 come out of float arithmetic, so exact equality would be too
// strict.
void ExpectVec(rt::Vec3 a, rt::Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// The cells of a 3 by 3 square without its centre (1, 1).
const std::vector<Point> kRing{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};

}  // namespace

TEST_F(VHToolBlockGeometryTest, OneBlockTracesItsSquare) {
    const ByteGrid bits = VHTool::CreateBitMapFromBlocks({{0, 0}}, 1, 0, 1, 1);
    ByteGrid labels(1, 1);
    EXPECT_EQ(VHTool::ConnectedComponentLabeling(bits, labels, 1, 1, true), 1);
    auto edge = VHTool::CreateEdgePointsForLabel(labels, 1);
    ASSERT_TRUE(edge);
    // Border points are cell corners: point (x, y) is the upper-right corner of cell (x, y), so
    // the lower-left corner of cell (0, 0) is (-1, -1). The start is repeated at the end to close
    // the outline.
    EXPECT_EQ(*edge, (std::vector<Point>{{-1, -1}, {0, -1}, {0, 0}, {-1, 0}, {-1, -1}}));

    // The whole pipeline: that square placed at block centres, each corner cut into three points.
    auto mesh = VHTool::CreateBoundMeshFromBlocks({{0, 0}}, 1, 0, 0.1f, 0.05f, 1, LineOffset::Outer, LineOffset::Inner);
    ASSERT_TRUE(mesh);
    // Every traced point is a right angle, the repeated start included: 5 × 3 = 15 line points,
    // giving 30 vertices and 14 quads.
    EXPECT_EQ(mesh->vertexCount(), 2 * 15);
    EXPECT_EQ(mesh->subMeshCount(), 1);
    EXPECT_EQ(mesh->triangles().size(), 6u * 14);
    // With the outer offset the first vertex of each pair lies on the rounded outline.
    ExpectVec(mesh->vertices()[0], {-0.5f, -0.4f, 0});
    // Cells are centred on whole coordinates, so the corner lies at (-0.5, -0.5). With radius 0.1
    // the outer two points of the cut are 0.1 away from it and the middle one is 0.03 in from both
    // edges.
    ExpectVec(mesh->vertices()[2], {-0.47f, -0.47f, 0});
    ExpectVec(mesh->vertices()[4], {-0.4f, -0.5f, 0});
    ExpectVec(mesh->vertices()[6], {0.4f, -0.5f, 0});
    EXPECT_EQ(mesh->uv()[0], rt::Vec2(0, 0));
    EXPECT_EQ(mesh->uv()[1], rt::Vec2(0, 1));
}

TEST_F(VHToolBlockGeometryTest, RingHasAnOuterBorderAndAHole) {
    const ByteGrid bits = VHTool::CreateBitMapFromBlocks(kRing, 1, 0, 3, 3);
    ByteGrid labels(3, 3);
    EXPECT_EQ(VHTool::ConnectedComponentLabeling(bits, labels, 3, 3, true), 1);
    auto outer = VHTool::CreateEdgePointsForLabel(labels, 1);
    ASSERT_TRUE(outer);
    // Points on straight edges are kept: the 3 by 3 outline has 12 unit steps, and the closing
    // point makes 13.
    EXPECT_EQ(*outer, (std::vector<Point>{{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {2, 0}, {2, 1}, {2, 2},
                                          {1, 2}, {0, 2}, {-1, 2}, {-1, 1}, {-1, 0}, {-1, -1}}));

    // With the two fill values swapped, the empty cells are marked and a hole can be labelled like
    // a block.
    const ByteGrid empty = VHTool::CreateBitMapFromBlocks(kRing, 0, 1, 3, 3);
    ByteGrid holes(3, 3);
    // Gaps join through sides only, while blocks also join through corners. Otherwise a gap could
    // pass between two blocks that count as connected.
    EXPECT_EQ(VHTool::ConnectedComponentLabeling(empty, holes, 3, 3, false), 1);
    auto hole = VHTool::CreateEdgePointsForLabel(holes, 1);
    ASSERT_TRUE(hole);
    EXPECT_EQ(*hole, (std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));

    // Outer: 13 points with 5 corners (start counted twice) -> 23; hole: 5 corners -> 15.
    auto mesh = VHTool::CreateBoundMeshFromBlocks(kRing, 1, 0, 0.1f, 0.05f, 1, LineOffset::Outer, LineOffset::Inner);
    EXPECT_EQ(mesh->vertexCount(), 2 * (23 + 15));
    // The two outlines are separate strips with no quad between them, so the steps are 22 and 14,
    // not 37.
    EXPECT_EQ(mesh->triangles().size(), 6u * (22 + 14));
    // Vertex 46 is the first of the hole, after 2 × 23 vertices of the outer strip.
    EXPECT_EQ(mesh->uv()[46], rt::Vec2(0, 1));  // the hole's strip is drawn flipped
    // The bounds equal the outline of the blocks: the outer strip takes its width inwards and adds
    // nothing outside.
    ExpectVec(mesh->bounds().min(), {-0.5f, -0.5f, 0});
    ExpectVec(mesh->bounds().max(), {2.5f, 2.5f, 0});

    // A gap on the edge of the grid opens the middle: no hole.
    const std::vector<Point> cup{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}};
    auto open = VHTool::CreateBoundMeshFromBlocks(cup, 1, 0, 0, 0.05f, 1, LineOffset::Outer, LineOffset::Inner);
    const int points = open->vertexCount() / 2;
    // One strip of n points has n - 1 quads; a second strip would leave only n - 2.
    EXPECT_EQ(open->triangles().size(), 6u * static_cast<size_t>(points - 1));  // one strip
}

TEST_F(VHToolBlockGeometryTest, CornerNeighboursJoinOnlyWhenEightConnected) {
    const ByteGrid bits = VHTool::CreateBitMapFromBlocks({{0, 0}, {1, 1}}, 1, 0, 2, 2);
    ByteGrid l8(2, 2), l4(2, 2);
    EXPECT_EQ(VHTool::ConnectedComponentLabeling(bits, l8, 2, 2, true), 1);
    EXPECT_EQ(l8.at(0, 0), l8.at(1, 1));
    EXPECT_EQ(VHTool::ConnectedComponentLabeling(bits, l4, 2, 2, false), 2);
    EXPECT_NE(l4.at(0, 0), l4.at(1, 1));

    ByteGrid none(2, 2);
    EXPECT_EQ(VHTool::ConnectedComponentLabeling(ByteGrid(2, 2), none, 2, 2, true), 0);
    EXPECT_FALSE(VHTool::CreateEdgePointsForLabel(none, 1));  // no cell carries it
}

TEST_F(VHToolBlockGeometryTest, GridReadsAndMarchingSquareValues) {
    ByteGrid g(3, 3);
    g.at(1, 0) = 7;
    g.at(1, 1) = 7;
    // The value describes the 2 by 2 cells whose lower-left one is given. Here the right-hand pair
    // holds the label and gives 6; one step to the right the same cells form the left-hand pair
    // and give 9.
    EXPECT_EQ(VHTool::MarchingSquareVal(g, 0, 0, 7), 6);  // right and upper-right
    EXPECT_EQ(VHTool::MarchingSquareVal(g, 1, 0, 7), 9);
    // Grid reads 0 outside the array, whereas at() throws, as the last check of this group shows.
    EXPECT_EQ(VHTool::Grid(g, -1, 0), 0);
    EXPECT_EQ(VHTool::Grid(g, Point(1, 1)), 7);
    EXPECT_EQ(VHTool::FindFirstOccurance(g, 7), Point(1, 0));
    // (-1, -1) is the answer for a value that does not occur.
    EXPECT_EQ(VHTool::FindFirstOccurance(g, 9), Point(-1, -1));
    // The cells holding 7 are the right and upper-right neighbours of (0, 0), which the group of
    // three leaves out. Zeros are not reported in either set.
    EXPECT_EQ(VHTool::Get3Neighbors(g, {0, 0}), (std::set<uint8_t>{}));
    EXPECT_EQ(VHTool::Get5Neighbors(g, {0, 0}), (std::set<uint8_t>{7}));
    EXPECT_THROW(g.at(3, 0), std::out_of_range);

    rt::LogCapture log;
    // Rows are printed from the highest y down, so the empty row y = 2 comes first.
    VHTool::Print(g);
    EXPECT_TRUE(log.Contains("000\n070\n070\n"));
}

TEST_F(VHToolBlockGeometryTest, RoundingCutsOnlyRightAngles) {
    const std::vector<rt::Vec3> square{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    const auto cut = VHTool::MakeRound(square, 0.1f);
    EXPECT_EQ(cut.size(), 15u);
    ExpectVec(cut[3], {0, 0.9f, 0});
    ExpectVec(cut[4], {0.03f, 0.97f, 0});
    ExpectVec(cut[5], {0.1f, 1, 0});

    // An octagon turns by 45 degrees at each point, so nothing is cut and the list comes back
    // unchanged.
    std::vector<rt::Vec3> octagon;
    for (int i = 0; i <= 8; ++i) {
        // The remainder makes the closing point bit for bit equal to the first one.
        const float a = static_cast<float>(i % 8) * rt::kPi / 4;
        octagon.push_back({std::cos(a), std::sin(a), 0});
    }
    EXPECT_EQ(VHTool::MakeRound(octagon, 0.1f), octagon);
}

TEST_F(VHToolBlockGeometryTest, LineMeshRepeatsTheTextureAWholeNumberOfTimes) {
    auto line = VHTool::CreateLineMesh({{0, 0, 0}, {1.2f, 0, 0}, {2.4f, 0, 0}}, 0.2f, 1, false, false,
                                       LineOffset::Centered);
    ASSERT_EQ(line->vertexCount(), 6);
    EXPECT_NEAR(line->uv()[0].x, 0, 1e-6f);
    EXPECT_NEAR(line->uv()[2].x, 1, 1e-5f);
    EXPECT_NEAR(line->uv()[4].x, 2, 1e-5f);  // 2.4 rounds to 2 repeats
    // Each step uses two triangles over four vertices; the second step repeats the first with 2
    // added to each index.
    EXPECT_EQ(line->triangles(), (std::vector<int>{0, 3, 2, 0, 1, 3, 2, 5, 4, 2, 3, 5}));
    // Centred, the width of 0.2 is split into 0.1 on either side of the line.
    ExpectVec(line->vertices()[0], {0, -0.1f, 0});  // the normal of a line along +x is +y
    ExpectVec(line->vertices()[1], {0, 0.1f, 0});
    ExpectVec(line->vertices()[5], {2.4f, 0.1f, 0});

    // Offsets: the strip lies beside the line on one side or the other.
    auto outer = VHTool::CreateLineMesh({{0, 0, 0}, {1, 0, 0}}, 0.5f, 1, true, false, LineOffset::Outer);
    ExpectVec(outer->vertices()[0], {0, 0, 0});
    ExpectVec(outer->vertices()[1], {0, 0.5f, 0});
    EXPECT_EQ(outer->uv()[0], rt::Vec2(0, 1));  // flipped
    auto inner = VHTool::CreateLineMesh({{0, 0, 0}, {1, 0, 0}}, 0.5f, 1, false, false, LineOffset::Inner);
    ExpectVec(inner->vertices()[0], {0, -0.5f, 0});

    // Degenerate input has a defined result: no NaN, no mesh.
    auto still = VHTool::CreateLineMesh({{1, 1, 0}, {1, 1, 0}}, 0.2f, 1, false, false, LineOffset::Centered);
    // Both points coincide, so the length is zero and u must not be divided by it.
    EXPECT_EQ(still->uv()[2].x, 0);
    // A single point has no step to widen, so the mesh comes back empty.
    EXPECT_EQ(VHTool::CreateLineMesh({{1, 1, 0}}, 0.2f, 1, false, false, LineOffset::Centered)->vertexCount(), 0);
    // A point at infinity gives an infinite length: u stays 0 instead of a cast of infinity.
    const float inf = std::numeric_limits<float>::infinity();
    auto far = VHTool::CreateLineMesh({{0, 0, 0}, {inf, 0, 0}}, 0.2f, 1, false, false, LineOffset::Centered);
    EXPECT_EQ(far->uv()[0].x, 0);
    EXPECT_EQ(far->uv()[2].x, 0);

    auto rect = VHTool::CreateBoundMeshFromRect({0, 0, 2, 1}, 0.1f, 0.2f, 1, LineOffset::Centered);
    // Four corners and the repeated start, each cut into three points.
    EXPECT_EQ(rect->vertexCount(), 2 * 15);
}

TEST_F(VHToolBlockGeometryTest, BadBlockListsAreRefused) {
    // Each kind of bad list has its own exception: none at all, a negative coordinate that the
    // grid has no cell for, and a coordinate that would demand an oversized grid.
    EXPECT_THROW(VHTool::CreateBoundMeshFromBlocks({}, 1, 0, 0, 0.1f, 1, LineOffset::Outer, LineOffset::Inner),
                 std::invalid_argument);
    EXPECT_THROW(VHTool::CreateBoundMeshFromBlocks({{-1, 0}, {1, 1}}, 1, 0, 0, 0.1f, 1, LineOffset::Outer,
                                                   LineOffset::Inner),
                 std::out_of_range);
    EXPECT_THROW(VHTool::CreateBoundMeshFromBlocks({{0, 100000}}, 1, 0, 0, 0.1f, 1, LineOffset::Outer,
                                                   LineOffset::Inner),
                 std::length_error);

    // More than 255 separate groups cannot be labelled in bytes.
    std::vector<Point> dots;
    // Steps of two leave a gap around each cell, so no two of them touch even at a corner.
    for (int y = 0; y < 40; y += 2)
        for (int x = 0; x < 40; x += 2) dots.push_back({x, y});  // 400 single cells
    const ByteGrid bits = VHTool::CreateBitMapFromBlocks(dots, 1, 0, 40, 40);
    ByteGrid labels(40, 40);
    EXPECT_THROW(VHTool::ConnectedComponentLabeling(bits, labels, 40, 40, false), std::overflow_error);
}
