// Stub: the play-screen helper replaces this file.
#include "scene/ScreenMember.h"
#include "screens/PlaySceneHandler.h"

rt::Ref<rt::GameObject> PlaySceneHandler::Build(const rt::Ref<rt::GameObject>& root) {
    return BuildMember<PlaySceneHandler>(root, "PlayScene", 1);
}
