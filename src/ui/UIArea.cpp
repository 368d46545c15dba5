/*
 * Registers a factory that creates a GlimUIManager object under that same name.
 */
#include "ui/UIArea.h"

#include "core/GameParts.h"
#include "ui/GlimUIManager.h"

namespace UI {

void Register() {
    GameParts::AddObject("GlimUIManager", [] { rt::GameObject::Create("GlimUIManager")->AddComponent<GlimUIManager>(); });
}

}  // namespace UI
