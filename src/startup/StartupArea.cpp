/*
 * Registers a builder for the director's object, which gets its TextMeshEx before the Director
 * component and is placed after the roots.
 */
#include "startup/StartupArea.h"

#include "core/GameParts.h"
#include "startup/Director.h"
#include "ui/TextMeshEx.h"

namespace Startup {

void Register() {
    GameParts::AddObject(
        "Director",
        [] {
            auto director = rt::GameObject::Create("Director");
            director->AddComponent<TextMeshEx>();
            director->AddComponent<Director>();
        },
        GameParts::Place::AfterRoots);
}

}  // namespace Startup
