// The scene list resource that the automation server serves, against the engine scenes the game
// registers: each entry names an engine scene, and its screens and popups are the members of
// that scene's two roots, in child order. A screen added to a scene without the list fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Resources.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/store/Store.h"
#include "scene/Scene.h"

namespace {

rt::Ref<rt::GameObject> RootContaining(rt::Scene& scene, const std::string& word) {
    for (const auto& r : scene.GetRootGameObjects())
        if (r && r->name().find(word) != std::string::npos) return r;
    return {};
}

std::vector<std::string> ChildNames(const rt::Ref<rt::GameObject>& root) {
    std::vector<std::string> out;
    if (root)
        for (const auto& c : root->children())
            if (c) out.push_back(c->name());
    return out;
}

TEST(SceneGraph, TheShippedSceneListMatchesTheRegisteredScenes) {
    // A fresh process as far as the registrations go: each run registers the areas' parts again.
    rt::Resets::Reset();
    rt::Log::SetStderr(false);
    rt::Resources::SetRoots({std::string(PLK_TEST_BINARY_DIR) + "/resources", std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
    rt::Store::OpenMemory();
    auto graph = rt::Resources::LoadJson("SceneGraph");
    ASSERT_TRUE(graph) << "resources/SceneGraph.json is missing or not JSON";
    ASSERT_TRUE(graph->is_object() && graph->contains("uScenes") && (*graph)["uScenes"].is_array());

    plk::RegisterEngineScenes(plk::AppOptions{});
    nlohmann::ordered_json expected = {{"uScenes", nlohmann::ordered_json::array()}};
    for (const auto& info : rt::SceneManager::Registered()) {
        rt::Engine::Reset();
        ASSERT_TRUE(rt::SceneManager::LoadSceneNow(info.name));
        rt::Scene* scene = rt::SceneManager::GetSceneByName(info.name);
        ASSERT_TRUE(scene);
        nlohmann::ordered_json entry;
        entry["name"] = info.name;
        entry["scenes"] = ChildNames(RootContaining(*scene, Scene::kGameSceneName));
        entry["popups"] = ChildNames(RootContaining(*scene, Scene::kPopupWndName));
        expected["uScenes"].push_back(entry);
    }
    rt::Engine::Reset();
    rt::SceneManager::ClearRegistry();
    rt::Store::Close();
    // Ordered: the members of each entry also stand in the order the automation server writes.
    EXPECT_EQ(*graph, expected) << "resources/SceneGraph.json should read:\n" << expected.dump(2);
}

}  // namespace
