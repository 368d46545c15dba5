// Stub: the challenge's registration; the challenge's scenes fill it.
#include "challenge/ChallengeArea.h"

#include "challenge/ChallengePlayScene.h"
#include "core/GameParts.h"

namespace ChallengeArea {

void Register() {
    // The challenge's play screen: one slot of the week at a time, the next ones in place.
    GameParts::AddScreen(ChallengePlaySceneHandler::kSceneName,
                         [](const rt::Ref<rt::GameObject>& root) { ChallengePlaySceneHandler::Build(root); });
}

}  // namespace ChallengeArea
