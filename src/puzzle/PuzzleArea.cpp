#include "puzzle/PuzzleArea.h"

#include "pool/VHPool.h"
#include "puzzle/BubbleHandler.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/store/Resources.h"
#include "scene/Scene.h"
#include "util/Coordinate.h"

namespace PuzzleArea {

void Register() {
    Coordinate::SetSceneNameSource([]() -> std::string {
        rt::Ref<rt::GameObject> current = Scene::CurrentScene();
        return current ? current->name() : std::string();
    });
    // The pool looks a name up in lower case under its template path, which the shipped pool
    // settings leave empty. The pool itself is not asked here: made this early it would read
    // its settings before the other areas have registered their templates.
    const std::string key = VHPool::Lower(BubbleHandler::POOL_NAME);
    if (!rt::Templates::Has(key)) {
        rt::Templates::Register(key, [] {
            rt::Ref<rt::GameObject> go = rt::GameObject::Create(BubbleHandler::POOL_NAME);
            go->AddComponent<BubbleHandler>();
            go->AddComponent<rt::Rigidbody2D>();
            go->AddComponent<rt::CircleCollider2D>(0.5f);
            return go;
        });
    }
}

}  // namespace PuzzleArea
