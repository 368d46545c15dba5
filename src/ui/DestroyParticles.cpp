/*
 * Removes effect objects either through a one-time timed coroutine or by polling each frame.
 */
#include "ui/DestroyParticles.h"

void DestroyParticles::Start() {
    auto ps = GetComponent<rt::ParticleSystem>();
    // Without a particle system the wait is 0 seconds.
    StartCoroutine(CoDestroy(ps ? ps->duration() : 0), "CoDestroy");
}

rt::Task DestroyParticles::CoDestroy(float seconds) {
    co_await rt::WaitSeconds{seconds};
    rt::Destroy(gameObjectRef());
}

void ParticleAutoDestroy::Update() {
    if (ps && !ps->IsAlive()) rt::Destroy(gameObjectRef());
}
