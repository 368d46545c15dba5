// The scene area's registration: what it adds to the game's registries.
#include "scene/MessageBlock.h"
#include "scene/Scene.h"

void Scene::RegisterArea() { MessageBlock::EnsureTemplate(); }
