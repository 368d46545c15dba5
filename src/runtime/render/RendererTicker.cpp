/*
 * Runs the frame steps of registered components in two passes, each driven by a persistent engine
 * hook. A Ticked keeps its index for each pass in slot_, with -1 for not joined, so Add and Remove
 * need no search. Removal normally moves the last entry into the hole, but during a run it leaves
 * a null, which Run compacts at the end.
 */
#include "runtime/render/RendererTicker.h"

#include <string>
#include <vector>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Guarded.h"
#include "runtime/kernel/Log.h"
#include "runtime/time/Time.h"

namespace rt {
namespace {

struct PassList {
    std::vector<Ticked*> items;  // null where one left during a run
    int live = 0;
    bool running = false;
};

PassList g_passes[2];

// Keeps the order but leaves slot_ out of date, so Run has to renumber the entries straight
// afterwards.
void Compact(PassList& list) {
    size_t out = 0;
    for (size_t i = 0; i < list.items.size(); ++i) {
        Ticked* t = list.items[i];
        if (!t) continue;
        list.items[out] = t;
        ++out;
    }
    list.items.resize(out);
}

void EnsureHooks() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::AddPersistentHook(Phase::Physics, [] {
        RendererTicker::Run(RendererTicker::Pass::Animate, Time::deltaTime(), Time::unscaledDeltaTime());
    });
    Engine::AddPersistentHook(Phase::Render, [] {
        RendererTicker::Run(RendererTicker::Pass::Render, Time::deltaTime(), Time::unscaledDeltaTime());
    });
}

}  // namespace

Ticked::~Ticked() {
    RendererTicker::Remove(*this, RendererTicker::Pass::Animate);
    RendererTicker::Remove(*this, RendererTicker::Pass::Render);
}

void RendererTicker::Add(Ticked& t, Pass p) {
    const int k = static_cast<int>(p);
    if (t.slot_[k] >= 0) return;
    EnsureHooks();
    PassList& list = g_passes[k];
    t.slot_[k] = static_cast<int>(list.items.size());
    list.items.push_back(&t);
    ++list.live;
}

void RendererTicker::Remove(Ticked& t, Pass p) {
    const int k = static_cast<int>(p);
    const int slot = t.slot_[k];
    if (slot < 0) return;
    PassList& list = g_passes[k];
    t.slot_[k] = -1;
    --list.live;
    // Swapping during a run could move an entry not yet ticked into a place already passed, and it
    // would miss this frame.
    if (list.running) {
        list.items[static_cast<size_t>(slot)] = nullptr;  // compacted after the run
        return;
    }
    // Swap the last entry into the hole.
    Ticked* last = list.items.back();
    list.items.pop_back();
    // When t was itself the last entry, the pop has already removed it.
    if (last != &t) {
        list.items[static_cast<size_t>(slot)] = last;
        last->slot_[k] = slot;
    }
}

void RendererTicker::EnsureHooked() { EnsureHooks(); }

int RendererTicker::count(Pass p) { return g_passes[static_cast<int>(p)].live; }

void RendererTicker::Run(Pass p, float scaledDelta, float unscaledDelta) {
    const int k = static_cast<int>(p);
    PassList& list = g_passes[k];
    if (list.running) return;  // a tick that ran a frame by hand: no nesting
    list.running = true;
    // Components that join during the run (enabled by a callback) first advance next frame.
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        // Read by index each time, because a callback may null this entry or make the vector
        // reallocate by adding one.
        Ticked* t = list.items[i];
        if (!t) continue;
        GuardedCall("a render component's frame step", [&] { t->Tick(scaledDelta, unscaledDelta); });
    }
    list.running = false;
    // The counts differ only when something left during the run: 5 items with 4 live means one
    // null to squeeze out.
    if (static_cast<int>(list.items.size()) != list.live) {
        Compact(list);
        for (size_t i = 0; i < list.items.size(); ++i) list.items[i]->slot_[k] = static_cast<int>(i);
    }
}

}  // namespace rt
