// The challenge's play screen: the play screens' common layout, with the top bar's level
// caption naming the challenge (the level shows as the slot, "2/5"), the extra-moves button
// hidden until the last ten moves, and the booster row riding on the bottom bar, so that the
// whole bar slides in from below when the board is ready.
#include "challenge/ChallengePlayScene.h"

#include "puzzle/PuzzleCtrl.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"

rt::Ref<rt::GameObject> ChallengePlaySceneHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMember<ChallengePlaySceneHandler>(root, kSceneName, 1);
    rt::Ref<ChallengePlaySceneHandler> h = member->GetComponent<ChallengePlaySceneHandler>();
    const LayoutParts parts = BuildLayout(*h, member);

    if (parts.levelCaption) parts.levelCaption->SetText("CHALLENGE");
    h->addMove = parts.addMove;
    ScreenKit::Show(h->addMove, false);

    // The boosters keep their place on screen; only their parent changes.
    if (h->puzzleCtrl && h->puzzleCtrl->itemForm && h->bottom) h->puzzleCtrl->itemForm->SetParent(h->bottom, true);
    if (h->bottom) {
        h->bottomRest_ = h->bottom->transform().localPosition();
        h->hasBottomRest_ = true;
    }
    return member;
}
