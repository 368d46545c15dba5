#pragma once
// One registry of the process-wide state's resets. The .cpp that owns a piece of state registers
// its reset here once, at start-up, beside the state itself:
//
//   [[maybe_unused]] const bool kReset = rt::Resets::Add("Physics", [] { Physics::Reset(); }, rt::Resets::World);
//
// so that forgetting the whole process is one call and a new area needs no edit elsewhere.
//
// Two scopes. World: what one run of the scene world holds beside its objects (time, input,
// physics settings, tweens, caches of loaded resources); Engine::Reset runs these after the
// objects are gone, between tests. Process: what a new start of the program would not remember
// (singletons, registries, caches and hooks of every area); Resets::Reset runs the engine's reset
// and then these, between the "processes" a test or a benchmark starts in one process.
//
// A reset forgets only its owner's state and must not depend on another owner's reset having run
// before or after it: registrations run in static-initialisation order, which the language
// leaves open across files.
#include <functional>
#include <string>
#include <vector>

namespace rt {

class Resets {
public:
    enum Scope { World, Process };

    // Returns true, so that a namespace-scope constant can register (see above).
    static bool Add(std::string owner, std::function<void()> reset, Scope scope = Process);
    // Forgets the whole process, as a new start would: Engine::Reset (objects, routines, hooks and
    // the World resets), then every Process reset.
    static void Reset();
    // Runs the World resets (Engine::Reset does).
    static void ResetWorld();
    // The owners registered for a scope, in registration order (tests, diagnostics).
    static std::vector<std::string> Owners(Scope scope);
};

}  // namespace rt
