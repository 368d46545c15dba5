#pragma once
// The services area's registration (called by the composition root): the analytics, remote
// configuration and advert managers of the first scene, in that order.
namespace Services {

struct Options {
    // Keeps the game's log on after the analytics manager wakes (its scene value IsUseDebug).
    bool debugLog = false;
};

void Register(const Options& options);

}  // namespace Services
