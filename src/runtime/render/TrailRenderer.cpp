/*
 * Keeps timestamped positions in a deque with the oldest at the front, so expiry pops from the
 * front while recording appends at the back. Enabling the component registers it for the Render
 * pass; disabling it unregisters it and drops the points.
 */
#include "runtime/render/TrailRenderer.h"

#include <algorithm>

#include "runtime/time/Time.h"

namespace rt {

Vec3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return points_[static_cast<size_t>(index)].position;
}

float TrailRenderer::GetPointTime(int index) const {
    if (index < 0 || index >= positionCount()) return 0;
    return points_[static_cast<size_t>(index)].time;
}

Bounds TrailRenderer::bounds() const {
    if (points_.empty()) return {transform().position(), {}};
    Bounds b{points_.front().position, {}};
    for (const Point& p : points_) b.Encapsulate(p.position);
    // The points lie on the trail's centre line: with widths 1 and 3, every side grows by 1.5.
    const float half = std::max(startWidth, endWidth) * 0.5f;
    b.extents += Vec3{half, half, half};
    return b;
}

void TrailRenderer::Tick(float, float) {
    const float now = Time::time();
    while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
    // Expiry has already run, so a trail that stops emitting still shrinks away.
    if (!emitting_) return;
    const Vec3 p = transform().position();
    if (points_.empty() || Vec3::Distance(points_.back().position, p) >= minVertexDistance)
        points_.push_back({p, now});
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    RendererTicker::Add(*this, RendererTicker::Pass::Render);
}

void TrailRenderer::OnDisable() {
    Renderer::OnDisable();
    RendererTicker::Remove(*this, RendererTicker::Pass::Render);
    points_.clear();
}

}  // namespace rt
