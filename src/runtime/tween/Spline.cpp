/*
 * Samples a Catmull-Rom curve once, at construction, into a table of cumulative chord lengths.
 * PointAt searches that table for a distance, converts the hit back to a section and u, and lets
 * Raw evaluate the curve there. Results therefore lie on the curve itself; only their spacing
 * depends on the resolution.
 */
#include "runtime/tween/Spline.h"

#include <algorithm>
#include <cmath>

namespace rt {

CatmullRomPath::CatmullRomPath(std::vector<Vec3> pts, int resolution, bool closed)
    : points_(std::move(pts)), resolution_(std::max(1, resolution)), closed_(closed) {
    const int n = static_cast<int>(points_.size());
    // With fewer than two points sections_ stays 0, and Raw and PointAt return before calling
    // Control, which needs two.
    if (n >= 2) sections_ = closed_ ? n : n - 1;
    lengths_.reserve(static_cast<size_t>(sections_) * resolution_ + 1);
    lengths_.push_back(0);
    Vec3 prev = sections_ > 0 ? Raw(0, 0) : Vec3{};
    for (int s = 0; s < sections_; ++s) {
        // Starts at 1 because u = 0 repeats the previous section's end; 4 open points at
        // resolution 10 give 31 entries.
        for (int k = 1; k <= resolution_; ++k) {
            const Vec3 p = Raw(s, static_cast<float>(k) / static_cast<float>(resolution_));
            length_ += (p - prev).Length();
            lengths_.push_back(length_);
            prev = p;
        }
    }
}

Vec3 CatmullRomPath::Control(int index) const {
    const int n = static_cast<int>(points_.size());
    // The second modulo handles negatives: index -1 of 4 points becomes 3.
    if (closed_) return points_[static_cast<size_t>(((index % n) + n) % n)];
    if (index < 0) return points_[0] * 2 - points_[1];
    if (index >= n) return points_[static_cast<size_t>(n - 1)] * 2 - points_[static_cast<size_t>(n - 2)];
    return points_[static_cast<size_t>(index)];
}

Vec3 CatmullRomPath::Raw(int section, float u) const {
    if (points_.empty()) return {};
    if (sections_ == 0) return points_[0];
    section = std::clamp(section, 0, sections_ - 1);
    if (!(u > 0)) u = 0;
    if (u > 1) u = 1;
    const Vec3 p0 = Control(section - 1), p1 = Control(section), p2 = Control(section + 1), p3 = Control(section + 2);
    const float u2 = u * u, u3 = u2 * u;
    return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 + (p1 * 3 - p0 - p2 * 3 + p3) * u3) * 0.5f;
}

Vec3 CatmullRomPath::PointAt(float t) const {
    if (points_.empty()) return {};
    if (sections_ == 0) return points_[0];
    if (!(t > 0)) t = 0;
    if (t > 1) t = 1;
    const int samples = sections_ * resolution_;
    if (!(length_ > 0)) return Raw(0, 0);  // every sample coincides
    const float target = t * length_;
    // First sample at or beyond the target length; the point lies in the step before it.
    const auto it = std::lower_bound(lengths_.begin() + 1, lengths_.end(), target);
    // The search skips entry 0, so a target of 0 gives step 0 rather than -1.
    const int step = std::min(static_cast<int>(it - lengths_.begin()), samples) - 1;
    const float a = lengths_[static_cast<size_t>(step)], b = lengths_[static_cast<size_t>(step) + 1];
    // Coinciding samples have no length to divide by.
    const float frac = b > a ? (target - a) / (b - a) : 0.0f;
    const int section = step / resolution_;
    // At resolution 10, step 23 with frac 0.5 is section 2, u = 0.35.
    const float u = (static_cast<float>(step % resolution_) + frac) / static_cast<float>(resolution_);
    return Raw(section, u);
}

}  // namespace rt
