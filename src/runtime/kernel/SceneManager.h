#pragma once
// Engine scenes: builder functions registered by name and build index.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/Object.h"

namespace rt {

class Scene {
public:
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    std::vector<Ref<GameObject>> GetRootGameObjects() const;
    size_t rootCount() const { return roots_.size(); }

private:
    friend class World;
    friend class SceneManager;
    friend class GameObject;
    std::string name_;
    int buildIndex_ = -1;
    bool loaded_ = false;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

struct SceneInfo {
    std::string name;
    int buildIndex;
};

// An asynchronous scene load: done on a later frame; progress 0.9 while activation is held.
class AsyncLoad {
public:
    bool isDone() const;
    float progress() const;
    void SetAllowSceneActivation(bool allow);
    struct State;
    explicit AsyncLoad(std::shared_ptr<State> s) : s_(std::move(s)) {}
    AsyncLoad() = default;

private:
    std::shared_ptr<State> s_;
};

class SceneManager {
public:
    using Builder = std::function<void()>;
    // Registers a scene; a build index below 0 takes the next free index.
    static void Register(std::string name, Builder builder, int buildIndex = -1);
    static bool IsRegistered(std::string_view name);
    static std::vector<SceneInfo> Registered();  // by build index
    static void ClearRegistry();                 // tests

    // Single load: every loaded scene is unloaded (objects marked to survive stay), the new scene
    // is built and becomes active; its objects wake after the builder returns, in scene order.
    // LoadScene is carried out at the start of the next frame; LoadSceneNow at once.
    static bool LoadScene(std::string_view name);
    static bool LoadScene(int buildIndex);
    static bool LoadSceneNow(std::string_view name);
    static bool LoadSceneAdditiveNow(std::string_view name);
    static AsyncLoad LoadSceneAsync(std::string_view name, bool additive);
    static bool UnloadScene(std::string_view name);

    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* s);
    static Scene* GetSceneByName(std::string_view name);
    static std::vector<Scene*> LoadedScenes();  // in load order; the surviving scene not included
    static Scene* SurvivingScene();             // "DontDestroyOnLoad"

    // Engine hook: carries out loads requested with LoadScene / LoadSceneAsync.
    static void ProcessPending();
};

}  // namespace rt
