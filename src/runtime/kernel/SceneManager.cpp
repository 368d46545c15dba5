/*
 * Keeps a table of scene builders and a queue of requested loads, and turns a registration into a
 * live scene in the World. LoadScene and LoadSceneAsync only queue a request; ProcessPending later
 * takes the queue and runs Build, while the two Now calls run Build at once. Build creates the
 * scene, makes it the World's build target, runs the builder and then wakes the roots. A name must
 * be registered before a load of it is accepted. Table and queue share one static, which the
 * process reset clears.
 */
#include "runtime/kernel/SceneManager.h"

#include <algorithm>
#include <map>

#include "runtime/kernel/Guarded.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/detail/World.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

struct Registration {
    std::string name;
    int buildIndex;
    SceneManager::Builder builder;
};

struct Pending {
    std::string name;
    bool additive;
    std::shared_ptr<AsyncLoad::State> op;
};

struct SceneRegistry {
    std::vector<Registration> scenes;
    std::vector<Pending> pending;
};

SceneRegistry& R() {
    static SceneRegistry r;
    return r;
}

// The result points into the scenes vector, so Register or ClearRegistry can invalidate it.
// Callers about to run a builder copy the entry first.
const Registration* FindReg(std::string_view name) {
    for (auto& r : R().scenes)
        if (r.name == name) return &r;
    return nullptr;
}

const Registration* FindReg(int index) {
    for (auto& r : R().scenes)
        if (r.buildIndex == index) return &r;
    return nullptr;
}

bool Build(const Registration& reg, bool additive) {
    World& w = World::Get();
    if (!additive) {
        // Every loaded scene goes; the surviving scene stays.
        std::vector<Scene*> old;
        // The pointers are gathered first, so the unloading loop does not depend on loaded()
        // staying unchanged.
        for (auto& s : w.loaded()) old.push_back(s.get());
        for (Scene* s : old) w.UnloadScene(s);
    }
    Scene* scene = w.CreateScene(reg.name, reg.buildIndex);
    // A builder may load another scene at once. Saving the outer target lets the rest of the outer
    // builder go on filling its own scene.
    Scene* previousTarget = w.buildTarget_;
    w.buildTarget_ = scene;
    ++w.building_;
    GuardedCall([&] { return "the builder of scene " + reg.name; }, reg.builder);
    --w.building_;
    w.buildTarget_ = previousTarget;
    // A single load always takes over as active; an additive one does so only when no scene is
    // active. This comes after the builder, which still sees the earlier active scene pointer.
    if (!additive || !w.active_) w.active_ = scene;
    // Nothing wakes while a builder is running: a nested build brings the count from 2 to 1 and
    // skips this step.
    if (w.building_ == 0) {
        // This is a separate list of references, so waking code that adds or destroys roots does
        // not disturb the loop.
        auto roots = scene->GetRootGameObjects();
        for (auto& r : roots)
            if (GameObject* g = r.get()) w.WakeTree(*g);
    }
    return true;
}

}  // namespace

// Shared by the caller's handle and the queue entry: the caller sets allow, ProcessPending sets
// progress and done.
struct AsyncLoad::State {
    bool done = false;
    bool allow = true;
    float progress = 0;
};

// A handle without state, as a refused load returns, reads as done with progress 1, so a loop
// waiting on it ends.
bool AsyncLoad::isDone() const { return !s_ || s_->done; }
float AsyncLoad::progress() const { return s_ ? s_->progress : 1.0f; }
void AsyncLoad::SetAllowSceneActivation(bool allow) {
    if (s_) s_->allow = allow;
}

std::vector<Ref<GameObject>> Scene::GetRootGameObjects() const {
    std::vector<Ref<GameObject>> out;
    out.reserve(roots_.size());
    // Destroyed roots may still be in roots_, so this list can be shorter than rootCount().
    for (auto& r : roots_)
        if (!r->isDestroyed()) out.emplace_back(r);
    return out;
}

void SceneManager::Register(std::string name, Builder builder, int buildIndex) {
    auto& scenes = R().scenes;
    // Registering a known name replaces its entry. The old one goes before the index is chosen, so
    // its index does not count below.
    scenes.erase(std::remove_if(scenes.begin(), scenes.end(), [&](auto& r) { return r.name == name; }), scenes.end());
    if (buildIndex < 0) {
        buildIndex = 0;
        // One above the highest index in use: with 0 and 4 taken the result is 5, and gaps are not
        // filled. An empty table gives 0.
        for (auto& r : scenes) buildIndex = std::max(buildIndex, r.buildIndex + 1);
    }
    scenes.push_back({std::move(name), buildIndex, std::move(builder)});
    std::sort(scenes.begin(), scenes.end(), [](auto& a, auto& b) { return a.buildIndex < b.buildIndex; });
}

bool SceneManager::IsRegistered(std::string_view name) { return FindReg(name) != nullptr; }

std::vector<SceneInfo> SceneManager::Registered() {
    std::vector<SceneInfo> out;
    for (auto& r : R().scenes) out.push_back({r.name, r.buildIndex});
    return out;
}

void SceneManager::ClearRegistry() {
    R().scenes.clear();
    R().pending.clear();
}

bool SceneManager::LoadScene(std::string_view name) {
    if (!FindReg(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered.");
        return false;
    }
    R().pending.push_back({std::string(name), false, nullptr});
    return true;
}

bool SceneManager::LoadScene(int buildIndex) {
    const Registration* reg = FindReg(buildIndex);
    if (!reg) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded.");
        return false;
    }
    // The index is resolved to a name now, so renumbering before the next frame does not change
    // which scene loads.
    return LoadScene(reg->name);
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    const Registration* reg = FindReg(name);
    if (!reg) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered.");
        return false;
    }
    // The builder may register scenes and so move the vector's entries; the copy keeps the name
    // and the running function alive.
    Registration copy = *reg;
    return Build(copy, false);
}

bool SceneManager::LoadSceneAdditiveNow(std::string_view name) {
    const Registration* reg = FindReg(name);
    if (!reg) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered.");
        return false;
    }
    Registration copy = *reg;
    return Build(copy, true);
}

AsyncLoad SceneManager::LoadSceneAsync(std::string_view name, bool additive) {
    if (!FindReg(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered.");
        return AsyncLoad();
    }
    auto st = std::make_shared<AsyncLoad::State>();
    R().pending.push_back({std::string(name), additive, st});
    return AsyncLoad(st);
}

bool SceneManager::UnloadScene(std::string_view name) {
    Scene* s = GetSceneByName(name);
    if (!s) return false;
    World::Get().UnloadScene(s);
    return true;
}

Scene* SceneManager::GetActiveScene() { return World::Get().ActiveScene(); }

bool SceneManager::SetActiveScene(Scene* s) {
    // The surviving scene can't be active, nor can a null or unloaded one; the active scene then
    // stays as it was.
    if (!s || !s->isLoaded() || s == World::Get().surviving()) return false;
    World::Get().active_ = s;
    return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (auto& s : World::Get().loaded())
        if (s->name() == name) return s.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    for (auto& s : World::Get().loaded()) out.push_back(s.get());
    return out;
}

Scene* SceneManager::SurvivingScene() { return World::Get().surviving(); }

void SceneManager::ProcessPending() {
    auto& pending = R().pending;
    if (pending.empty()) return;
    std::vector<Pending> now;
    std::vector<Pending> later;
    for (auto& p : pending) {
        // A held load goes back in the queue and is looked at again on the next call.
        if (p.op && !p.op->allow) {
            p.op->progress = 0.9f;
            later.push_back(p);
        } else {
            now.push_back(p);
        }
    }
    // The queue is replaced before any builder runs, so a load requested by a builder waits for
    // the next call instead of growing the list being walked.
    pending = later;
    for (auto& p : now) {
        const Registration* reg = FindReg(p.name);
        if (reg) {
            Registration copy = *reg;
            Build(copy, p.additive);
        }
        // Marked done even if the registration has gone since the request, so that a waiting
        // caller is released.
        if (p.op) {
            p.op->progress = 1.0f;
            p.op->done = true;
        }
    }
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("SceneManager", [] { SceneManager::ClearRegistry(); });
}  // namespace

}  // namespace rt
