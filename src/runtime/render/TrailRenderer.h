#pragma once
// A trail behind a moving object: world positions recorded while emitting, each kept for `time`
// seconds of scaled time.
// Points are recorded in the Render pass of RendererTicker (after every movement of the frame):
// the object's world position is added when there is no point yet or it moved at least
// minVertexDistance from the last one; points older than `time` are dropped every frame.
// Clear() removes every point, so the trail starts again at the next recorded position (no
// streak from where the object was before a jump). Deactivating the object clears it too.
// bounds() encloses the points (or the object's position without points), grown by half the
// wider of the two widths.
#include <deque>

#include "runtime/render/Renderer.h"
#include "runtime/render/RendererTicker.h"

namespace rt {

class TrailRenderer : public Renderer, public Ticked {
    RT_COMPONENT(TrailRenderer, Renderer, "rt.TrailRenderer")
public:
    float time = 5;
    float startWidth = 1;
    float endWidth = 1;
    float minVertexDistance = 0.1f;
    bool autodestruct = false;
    Color startColor = Color::White();
    Color endColor = Color::White();

    bool emitting() const { return emitting_; }
    void SetEmitting(bool on) { emitting_ = on; }
    void Clear() { points_.clear(); }

    int positionCount() const { return static_cast<int>(points_.size()); }
    // Oldest first; the origin for an index out of range.
    Vec3 GetPosition(int index) const;
    // Scaled time at which the point was recorded.
    float GetPointTime(int index) const;

    Bounds bounds() const override;
    void Tick(float scaledDelta, float unscaledDelta) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Point {
        Vec3 position;
        float time;
    };
    std::deque<Point> points_;
    bool emitting_ = true;
};

}  // namespace rt
