// Stub: the play-screen helper replaces this file.
#include "screens/PlaySceneHandler.h"

void PlaySceneHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<PlaySceneHandler>(h);
    IGameScene::Bind<PlaySceneHandler>(h);
}
void PlaySceneHandler::Awake() {}
void PlaySceneHandler::DoDataExchange() {}
void PlaySceneHandler::OnEnterScene(const rt::Value&) {}
void PlaySceneHandler::OnLeaveScene() {}
void PlaySceneHandler::OnEscape() {}
void PlaySceneHandler::HideUI() {}
void PlaySceneHandler::ShowUI() {}
void PlaySceneHandler::ShowTutorial(const rt::Value&) {}
float PlaySceneHandler::BoardCellSize(rt::Vec2) { return 1; }
rt::Vec2 PlaySceneHandler::BoardScreenSize() const { return {}; }
void PlaySceneHandler::LoadLevel(bool) {}
void PlaySceneHandler::RePlay(bool) {}
void PlaySceneHandler::Continue(int32_t, bool) {}
void PlaySceneHandler::GameStart() {}
void PlaySceneHandler::CheckUnlockItem() {}
void PlaySceneHandler::SetItemActive() {}
void PlaySceneHandler::SetFireActive(bool) {}
void PlaySceneHandler::KreshStart() {}
void PlaySceneHandler::KreshEnd() {}
void PlaySceneHandler::KreshFailState() {}
void PlaySceneHandler::OnClickFire() {}
void PlaySceneHandler::OnClickLightning() {}
void PlaySceneHandler::OnClickRainbow() {}
void PlaySceneHandler::OnClickBeam() {}
void PlaySceneHandler::OnClickAddMove() {}
void PlaySceneHandler::OnClickPause() {}
void PlaySceneHandler::OnClickItemCancel() {}
void PlaySceneHandler::OnClickBallChange() {}
void PlaySceneHandler::OnClickTapToSkip() {}
void PlaySceneHandler::ShowPausePopup() {}
void PlaySceneHandler::ShowSpecialOffer() {}
void PlaySceneHandler::ShowQuestPopup() {}
void PlaySceneHandler::OnRemainCount(int32_t) {}
void PlaySceneHandler::OnMoveLeft(int32_t) {}
void PlaySceneHandler::OnClearRemainCount(int32_t) {}
void PlaySceneHandler::OnPuzzleReady() {}
void PlaySceneHandler::OnUseItem(const std::string&, bool) {}
void PlaySceneHandler::OnBoosterFire() {}
void PlaySceneHandler::OnBoosterBeam() {}
void PlaySceneHandler::OnClearAnimation() {}
void PlaySceneHandler::OnQuestPoint(int32_t, rt::Vec3, float, int32_t) {}
void PlaySceneHandler::OnChangedItem(const std::shared_ptr<Vornhale::InventoryItem>&, int32_t) {}
rt::Task PlaySceneHandler::CoMoveLeftAnimation() { co_return; }
rt::Task PlaySceneHandler::CoClearAnimation() { co_return; }
rt::Task PlaySceneHandler::CoWaitBoosterAnimation(rt::Ref<rt::Animator>) { co_return; }
rt::Task PlaySceneHandler::CoQuestPoint(int32_t, rt::Vec3, float, int32_t) { co_return; }
bool PlaySceneHandler::IsPlaying(const rt::Ref<rt::Animator>&) { return false; }
