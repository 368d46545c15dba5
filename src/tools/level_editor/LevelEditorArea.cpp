#include "tools/level_editor/LevelEditorArea.h"

#include "core/GameParts.h"
#include "pool/VHPool.h"
#include "pool/VHRecycler.h"
#include "puzzle/BubbleHandler.h"
#include "puzzle/PuzzleArea.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/store/Resources.h"
#include "scene/Scene.h"
#include "tools/level_editor/EditCtrl.h"
#include "tools/level_editor/EditSceneHandler.h"
#include "tools/level_editor/LevelFiles.h"
#include "util/SpriteNames.h"

namespace {

// One cell's background: the hexagon outline at the bubble pictures' scale, under the bubbles.
rt::Ref<rt::GameObject> BuildTile() {
    rt::Ref<rt::GameObject> go = rt::GameObject::Create(EditCtrl::TILE_POOL_NAME);
    auto picture = rt::GameObject::Create("tile", go)->AddComponent<rt::SpriteRenderer>();
    if (!rt::Resources::Roots().empty())
        picture->SetSprite(rt::SpriteCollection::Load(plk::SpriteNames::BALL), plk::SpriteNames::EDITOR_TILE);
    picture->SetSortingOrder(-10);
    picture->transform().SetLocalScale({1.8f, 1.8f, 1});
    go->AddComponent<VHRecycler>();
    return go;
}

// Opens the editor once the start-up director has woken: it has loaded the data set and opened
// the game's first screen, which the editor replaces within the same frame (no transition
// time), so no frame of the game is drawn.
class EditorStart : public rt::Component {
    RT_COMPONENT(EditorStart, rt::Component, "EditorStart")
protected:
    void Awake() override {
        const float keep = Scene::SceneChangeTime();
        const std::string transition = Scene::TransitionName();
        Scene::SetTransitionName("Delay");
        Scene::SetSceneChangeTime(0);
        Scene::ChangeTo(EditSceneHandler::SCENE_NAME);
        // The screen the editor replaced was never seen: there is nothing to go back to.
        Scene::ClearHistory();
        Scene::SetSceneChangeTime(keep);
        if (!transition.empty()) Scene::SetTransitionName(transition);
    }
};

}  // namespace

namespace LevelEditorArea {

void RegisterTemplates() {
    const std::string key = VHPool::Lower(EditCtrl::TILE_POOL_NAME);
    if (!rt::Templates::Has(key)) rt::Templates::Register(key, BuildTile);
    if (!rt::Templates::Has(VHPool::Lower(BubbleHandler::POOL_NAME))) PuzzleArea::Register();
}

void Register(const std::string& projectRoot) {
    LevelFiles::SetProjectRoot(projectRoot);
    RegisterTemplates();
    GameParts::AddScreen(EditSceneHandler::SCENE_NAME,
                         [](const rt::Ref<rt::GameObject>& root) { EditSceneHandler::Build(root); });
    GameParts::AddObject(
        "EditorStart", [] { rt::GameObject::Create("EditorStart")->AddComponent<EditorStart>(); },
        GameParts::Place::AfterRoots);
}

}  // namespace LevelEditorArea
