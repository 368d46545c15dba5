#pragma once
// A character that drops in from 8.5 units above with a springy landing while its child
// wobbles once, then bobs 0.2 units up and down for as long as it is shown. Every enable starts
// over from the top.
#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"
#include "runtime/tween/Sequence.h"

class BabyUpAndDown : public rt::Component {
    RT_COMPONENT(BabyUpAndDown, rt::Component, "BabyUpAndDown")
public:
    static constexpr float DROP_HEIGHT = 8.5f;
    static constexpr float BOB_HEIGHT = 0.2f;

    rt::Ref<rt::GameObject> baby;
    float duration = 1;  // half a bob
    rt::Vec3 orgPos{};

    rt::Task CoAnimateUpAndDown();
    const rt::Sequence& bobSequence() const { return bob_; }
    const rt::Sequence& wobbleSequence() const { return wobble_; }

protected:
    void Awake() override { orgPos = transform().localPosition(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    void KillSequences();
    rt::Sequence bob_, wobble_;
};
