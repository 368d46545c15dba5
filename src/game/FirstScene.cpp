/*
 * Gives the scene manager a build function that creates the game scene's objects in a fixed order:
 * early objects, screens, popups, overlay, late objects.
 */
#include "game/FirstScene.h"

#include "core/GameParts.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/SceneManager.h"
#include "scene/Scene.h"

// The build function captures nothing and asks GameParts for the parts only when it runs.
void FirstScene::Register() {
    rt::SceneManager::Register(
        NAME,
        [] {
            GameParts::BuildObjects(GameParts::Place::BeforeRoots);
            GameParts::BuildScreens(rt::GameObject::Create(Scene::kGameSceneName));
            GameParts::BuildPopups(rt::GameObject::Create(Scene::kPopupWndName));
            rt::GameObject::Create("UIOverlay");
            GameParts::BuildObjects(GameParts::Place::AfterRoots);
        },
        BUILD_INDEX);
}
