#pragma once
// Pops a panel's buttons in row by row each time the panel is enabled: every object under it
// that carries a touch item vanishes at once and grows back, the rows 0.03 s apart by default
// (objects at exactly one world height form a row), each settling with a small squash.
// The collected list is kept from the wake (collected again only while it is empty).
#include <string>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"
#include "runtime/tween/Tween.h"

class ChainPopBuilder : public rt::Component {
    RT_COMPONENT(ChainPopBuilder, rt::Component, "ChainPopBuilder")
public:
    enum class Y_DIRECTION { UP = 0, DOWN = 1 };
    static constexpr float POP_SECONDS = 0.2f;
    static constexpr float SETTLE_SCALE = 0.95f;

    // --- scene settings --------------------------------------------------------------------
    Y_DIRECTION direction = Y_DIRECTION::DOWN;  // DOWN: the highest row first
    float delaySecOnStart = 0;
    float popIntervalSec = 0.03f;
    std::vector<rt::Ref<rt::GameObject>> ignoreList;  // matched by name
    // Run time: what pops, in popping order.
    std::vector<rt::Ref<rt::GameObject>> items;

    void Init();
    rt::Task AnimateChainPop();
    rt::Tween MakeTweener(const rt::Ref<rt::GameObject>& item);
    static void AnimateLikePudding(const rt::Ref<rt::GameObject>& item, rt::Vec3 fullScale);

protected:
    void Awake() override { Init(); }
    void OnEnable() override { StartCoroutine(AnimateChainPop(), "AnimateChainPop"); }
};
