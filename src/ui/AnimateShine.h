#pragma once
// Turning rays and the shine on the aim arrow.
//  - AnimateShine: a quarter turn every `animateSec` seconds, linear, while enabled.
//  - ShineRotate: turns by (xSpeed, ySpeed, zSpeed) degrees per second about its local axes.
//  - ChangeShine: turns half a turn every 2 s and, about a second after it is (re)started, lets
//    `arrow1` fade in over 1 s, hold 4 s and fade out over 1 s: about 7 s a cycle. The level
//    stops it while the player aims.
#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/time/Routine.h"

class AnimateShine : public rt::Component {
    RT_COMPONENT(AnimateShine, rt::Component, "AnimateShine")
public:
    float animateSec = 8;
    rt::Task CoAnimateShine();

protected:
    void OnEnable() override;
    void OnDisable() override { StopCoroutine("CoAnimateShine"); }
};

class ShineRotate : public rt::Component {
    RT_COMPONENT(ShineRotate, rt::Component, "ShineRotate")
public:
    float xSpeed = 0, ySpeed = 0, zSpeed = 0;

protected:
    void Update() override;
};

class ChangeShine : public rt::Component {
    RT_COMPONENT(ChangeShine, rt::Component, "ChangeShine")
public:
    rt::Ref<rt::SpriteRenderer> arrow1;
    float time = 0;
    bool isAnimation = false;

    void StartAnimation();
    void StopAnimation();
    void StartShine();
    void StopShine();
    rt::Task CoAnimateShine();
    // The id of this component's shine tweens: its instance number as decimal text.
    std::string TweenKey() const { return std::to_string(GetInstanceID()); }

protected:
    void OnEnable() override;
    void OnDisable() override { StopCoroutine("CoAnimateShine"); }
    void Update() override;
    void OnDestroy() override;
};
