#pragma once
// Clean-up of finished particle effects.
//  - DestroyParticles: destroys its object after the particle system's configured duration.
//  - ParticleAutoDestroy: destroys its object once its particle system is no longer alive; an
//    object without one is never destroyed.
#include "runtime/kernel/Object.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/time/Routine.h"

class DestroyParticles : public rt::Component {
    RT_COMPONENT(DestroyParticles, rt::Component, "DestroyParticles")
protected:
    void Start() override;

private:
    rt::Task CoDestroy(float seconds);
};

class ParticleAutoDestroy : public rt::Component {
    RT_COMPONENT(ParticleAutoDestroy, rt::Component, "ParticleAutoDestroy")
public:
    rt::Ref<rt::ParticleSystem> ps;

protected:
    void Start() override { ps = GetComponent<rt::ParticleSystem>(); }
    void Update() override;
};
