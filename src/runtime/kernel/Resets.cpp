#include "runtime/kernel/Resets.h"

#include <exception>
#include <utility>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"

namespace rt {
namespace {

struct Entry {
    std::string owner;
    std::function<void()> reset;
};

// Reached from other files' static initialisers: built on first use.
std::vector<Entry>& List(Resets::Scope scope) {
    static std::vector<Entry> lists[2];
    return lists[scope == Resets::World ? 0 : 1];
}

void Run(Resets::Scope scope) {
    // By index: a reset may register a late owner (a cache first touched inside a reset).
    auto& list = List(scope);
    for (size_t i = 0; i < list.size(); ++i) {
        try {
            list[i].reset();
        } catch (const std::exception& e) {
            Log::Error("Reset of " + list[i].owner + " failed: " + e.what());
        } catch (...) {
            Log::Error("Reset of " + list[i].owner + " failed");
        }
    }
}

}  // namespace

bool Resets::Add(std::string owner, std::function<void()> reset, Scope scope) {
    if (reset) List(scope).push_back({std::move(owner), std::move(reset)});
    return true;
}

void Resets::Reset() {
    Engine::Reset();
    Run(Process);
}

void Resets::ResetWorld() { Run(World); }

std::vector<std::string> Resets::Owners(Scope scope) {
    std::vector<std::string> out;
    for (const auto& e : List(scope)) out.push_back(e.owner);
    return out;
}

}  // namespace rt
