#pragma once
// Internal state of the object model: scenes, lifecycle delivery, update order, destroy queue.
#include <memory>
#include <string>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/kernel/SceneManager.h"

namespace rt {

class World {
public:
    static World& Get();

    int NextId() { return ++lastId_; }

    // Scenes.
    Scene* ActiveScene();
    Scene* CreateScene(std::string name, int buildIndex);
    void UnloadScene(Scene* s);
    Scene* surviving();
    std::vector<std::unique_ptr<Scene>>& loaded() { return loaded_; }
    Scene* active_ = nullptr;
    Scene* buildTarget_ = nullptr;  // the scene a builder is filling
    int building_ = 0;              // lifecycle delivery is held while > 0

    void AddRoot(Scene* s, std::shared_ptr<GameObject> g);
    std::shared_ptr<GameObject> TakeFromParent(GameObject& g);  // detaches, returns ownership
    void MoveToScene(GameObject& root, Scene* target);

    // Lifecycle.
    void RefreshHierarchy(GameObject& g, bool parentActive);
    void WakeTree(GameObject& g);  // after a scene build
    void OnAttached(Component& c);
    void UpdateEnabled(Component& c);
    void UpdatePhase();
    void LateUpdatePhase();
    void Broadcast(void (*fn)(Component&, bool), bool arg);
    // Components waiting for their Start (diagnostics and tests).
    size_t PendingStartCount() const { return pendingStart_.size(); }

    // Destroy.
    void QueueDestroy(GameObject& g);
    void QueueDestroy(Component& c);
    void DestroyNow(GameObject& g);
    void DestroyNow(Component& c);
    void ProcessDestroys();
    void DestroyAll();

    static void Guard(Component& c, const char* what, const std::function<void()>& fn);

private:
    void Release(GameObject& g);  // lifecycle end for a subtree, no detaching
    void Release(Component& c);
    void Woke(Component& c) { c.wakeOrder_ = ++wakeCount_; }
    void ListForUpdates(Component& c);
    void RemoveFromUpdates(Component& c);
    void JoinUpdates();

    int lastId_ = 0;
    std::vector<std::unique_ptr<Scene>> loaded_;
    std::unique_ptr<Scene> surviving_;
    // The enabled components in wake order, null where one left; those enabled since the last
    // merge wait in joining_ (null where one left again), so that an idle frame walks only what
    // is enabled and no enable moves entries of a list being walked.
    std::vector<Component*> updates_;
    std::vector<Component*> joining_;
    std::vector<Component*> merged_;  // scratch of the merge
    uint64_t wakeCount_ = 0;
    size_t freeSlots_ = 0;
    std::vector<std::weak_ptr<Component>> pendingStart_;
    std::vector<std::weak_ptr<GameObject>> destroyObjects_;
    std::vector<std::weak_ptr<Component>> destroyComponents_;
};

}  // namespace rt
