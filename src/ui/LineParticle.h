#pragma once
// Speed lines: each line sweeps from rightX to leftX, over and over, with a new random look
// every sweep (one of the four line pictures, stretched 5 to 15 times, 0.4 to 0.6 s a sweep).
// Line i waits i x 0.1 s before each of its sweeps, so the lines never run in step.
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"

class LineParticle : public rt::Component {
    RT_COMPONENT(LineParticle, rt::Component, "LineParticle")
public:
    static constexpr float LINE_Z = -0.5f;
    static constexpr float STAGGER = 0.1f;

    std::vector<rt::Ref<rt::SpriteRenderer>> particleList;
    float leftX = -22;
    float rightX = 8;

    void StartAnimation();
    void StartTween(const rt::Ref<rt::SpriteRenderer>& line, int index);
    void StopAnimation();

protected:
    void OnEnable() override { StartAnimation(); }
    void OnDisable() override { StopAnimation(); }
};
