#pragma once
// Everything a new start of the process would not remember: the game-wide singletons, caches,
// registries and hooks of every area. Tests and benchmarks that start the game several times in
// one process call it between starts (after rt::Engine::Reset, which destroys the objects).
namespace Startup {

void ForgetProcessState();

}  // namespace Startup
