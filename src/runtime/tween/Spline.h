#pragma once
// A 3D Catmull-Rom path through its points, sampled into a length table so that a tween can
// move along it at constant speed.
#include <vector>

#include "runtime/kernel/Math.h"

namespace rt {

class CatmullRomPath {
public:
    // `resolution` is the number of straight samples per section (at least 1). An open path has
    // one section fewer than points and extends its ends by reflecting the neighbouring point;
    // a closed one also runs from the last point back to the first.
    explicit CatmullRomPath(std::vector<Vec3> pts, int resolution = 10, bool closed = false);

    // The point at `t` of the path's length (0 start, 1 end; clamped).
    Vec3 PointAt(float t) const;
    // Length of the sampled path.
    float Length() const { return length_; }
    // The curve itself at parameter u (0..1, clamped) of a section (clamped to the valid range);
    // the zero vector for an empty path.
    Vec3 Raw(int section, float u) const;

    int Sections() const { return sections_; }
    int resolution() const { return resolution_; }
    bool closed() const { return closed_; }
    const std::vector<Vec3>& points() const { return points_; }

private:
    Vec3 Control(int index) const;  // index -1 .. point count, ends extended or wrapped

    std::vector<Vec3> points_;
    int resolution_;
    bool closed_;
    int sections_ = 0;
    // Cumulative length at each sample: sections_ * resolution_ + 1 entries.
    std::vector<float> lengths_;
    float length_ = 0;
};

}  // namespace rt
