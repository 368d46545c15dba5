/*
 * Checks CatmullRomPath against an independent double-precision evaluation of the same curve.
 * Controls picks the four points around a section, Reference blends them, and ReferenceLength sums
 * chords between samples. The later tests cover the behaviour built on that curve: passing through
 * the given points, moving at even speed along the length, and answering for empty, single-point,
 * coinciding or out-of-range input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runtime/tween/Spline.h"

using rt::CatmullRomPath;
using rt::Vec3;

namespace {

// Reference: the uniform Catmull-Rom curve in matrix form, [1 u u^2 u^3] * M * [p0 p1 p2 p3].
Vec3 Reference(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, double u) {
    // Rows belong to the powers of u and columns to the points; the usual factor 1/2 is already
    // multiplied in. At u = 0 the weights are 0, 1, 0, 0 and at u = 1 they are 0, 0, 1, 0, so a
    // section runs from p1 to p2.
    static const double M[4][4] = {{0, 1, 0, 0}, {-0.5, 0, 0.5, 0}, {1, -2.5, 2, -0.5}, {-0.5, 1.5, -1.5, 0.5}};
    const double U[4] = {1, u, u * u, u * u * u};
    const Vec3 P[4] = {p0, p1, p2, p3};
    double out[3] = {0, 0, 0};
    for (int col = 0; col < 4; ++col) {
        double w = 0;
        for (int row = 0; row < 4; ++row) w += U[row] * M[row][col];
        out[0] += w * P[col].x;
        out[1] += w * P[col].y;
        out[2] += w * P[col].z;
    }
    return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

// The four control points of a section, the open ends reflected through the end points.
std::vector<Vec3> Controls(const std::vector<Vec3>& p, int section, bool closed) {
    const int n = static_cast<int>(p.size());
    auto at = [&](int i) -> Vec3 {
        // Adding n first keeps the index from going negative: with four points, -1 becomes 3 and 5
        // becomes 1.
        if (closed) return p[static_cast<size_t>((i + n) % n)];
        // For kThree the point before the start is (0,0,0) - (2,3,1) = (-2,-3,-1). Reflection
        // needs at least two points.
        if (i < 0) return p[0] + (p[0] - p[1]);
        if (i >= n) return p[n - 1] + (p[n - 1] - p[n - 2]);
        return p[static_cast<size_t>(i)];
    };
    return {at(section - 1), at(section), at(section + 1), at(section + 2)};
}

void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

float ReferenceLength(const std::vector<Vec3>& p, bool closed, int resolution) {
    // A closed path has one section more, from the last point back to the first.
    const int sections = closed ? static_cast<int>(p.size()) : static_cast<int>(p.size()) - 1;
    float len = 0;
    for (int s = 0; s < sections; ++s) {
        const auto c = Controls(p, s, closed);
        for (int k = 0; k < resolution; ++k) {
            // These are straight chords, so the sum matches the path's length only when both use
            // the same resolution.
            len += (Reference(c[0], c[1], c[2], c[3], double(k + 1) / resolution) -
                    Reference(c[0], c[1], c[2], c[3], double(k) / resolution)).Length();
        }
    }
    return len;
}

const std::vector<Vec3> kThree = {{0, 0, 0}, {2, 3, 1}, {5, -1, 2}};
const std::vector<Vec3> kSquare = {{0, 0, 0}, {4, 0, 0}, {4, 4, 1}, {0, 4, 0}};

TEST(SplineTest, SectionsMatchTheMatrixFormOpenAndClosed) {
    for (bool closed : {false, true}) {
        const auto& pts = closed ? kSquare : kThree;
        CatmullRomPath path(pts, 10, closed);
        ASSERT_EQ(path.Sections(), closed ? 4 : 2);
        for (int s = 0; s < path.Sections(); ++s) {
            const auto c = Controls(pts, s, closed);
            for (float u : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
                ExpectNear(path.Raw(s, u), Reference(c[0], c[1], c[2], c[3], u), 1e-4f, closed ? "closed" : "open");
            }
        }
        EXPECT_NEAR(path.Length(), ReferenceLength(pts, closed, 10), 1e-3f);
    }
}

TEST(SplineTest, PathRunsThroughItsPointsEndToEnd) {
    CatmullRomPath open(kThree);
    ExpectNear(open.PointAt(0), kThree[0], 1e-5f, "start");
    ExpectNear(open.PointAt(1), kThree[2], 1e-5f, "end");
    ExpectNear(open.Raw(1, 0), kThree[1], 1e-5f, "middle point");
    CatmullRomPath loop(kSquare, 10, true);
    ExpectNear(loop.PointAt(1), kSquare[0], 1e-5f, "closed end");
}

TEST(SplineTest, EvenlySpacedLineMovesLinearly) {
    CatmullRomPath line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 10);
    EXPECT_NEAR(line.Length(), 2.0f, 1e-5f);
    for (float t : {0.1f, 0.3f, 0.5f, 0.77f}) ExpectNear(line.PointAt(t), Vec3(2 * t, 0, 0), 1e-5f, "line");
    CatmullRomPath two({{1, 1, 1}, {1, 5, 1}}, 4);
    EXPECT_NEAR(two.Length(), 4.0f, 1e-5f);
    // The reflected ends lie at y = -3 and y = 9, which makes the spacing even; a quarter of the
    // length 4 is then y = 1 + 1 = 2.
    ExpectNear(two.PointAt(0.25f), Vec3(1, 2, 1), 1e-5f, "two points");
}

TEST(SplineTest, PointAtMovesAtConstantSpeed) {
    CatmullRomPath path(kThree, 10);
    const int steps = 40;
    const float expected = path.Length() / steps;
    Vec3 prev = path.PointAt(0);
    float walked = 0;
    for (int i = 1; i <= steps; ++i) {
        const Vec3 p = path.PointAt(static_cast<float>(i) / steps);
        const float chord = (p - prev).Length();
        // A chord cuts the corner of a curve and the length comes from samples, so the steps are
        // equal only within a tolerance.
        EXPECT_NEAR(chord, expected, expected * 0.03f) << "step " << i;
        walked += chord;
        prev = p;
    }
    EXPECT_NEAR(walked, path.Length(), path.Length() * 0.01f);
}

TEST(SplineTest, DegeneratePathsAreSafe) {
    CatmullRomPath empty({});
    EXPECT_EQ(empty.Length(), 0.0f);
    EXPECT_EQ(empty.PointAt(0.5f), Vec3());
    EXPECT_EQ(empty.Raw(3, 0.5f), Vec3());

    CatmullRomPath single({{3, 4, 5}});
    EXPECT_EQ(single.PointAt(0.7f), Vec3(3, 4, 5));
    EXPECT_EQ(single.Length(), 0.0f);

    // Coinciding points give a length of zero, which must not turn the position into NaN through a
    // division.
    CatmullRomPath same({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(same.PointAt(0.5f), Vec3(1, 1, 1));

    CatmullRomPath coarse(kThree, 0);  // at least one sample per section
    EXPECT_EQ(coarse.resolution(), 1);
    ExpectNear(coarse.PointAt(std::nanf("")), kThree[0], 1e-6f, "NaN reads as the start");
    ExpectNear(coarse.PointAt(7), kThree[2], 1e-5f, "past the end");
    ExpectNear(coarse.Raw(99, 2), kThree[2], 1e-5f, "section and u clamped");
}

}  // namespace
