// Stub: the outcome helper replaces this file.
#include "screens/PlaySceneHandler.h"

void PlaySceneHandler::OnClear(std::shared_ptr<ScoreInfo>) {}
void PlaySceneHandler::OnFail() {}
void PlaySceneHandler::OnCloseClearRibbonPopup(bool, const std::shared_ptr<ScoreInfo>&) {}
void PlaySceneHandler::OnCloseClearPopup(int32_t, bool) {}
void PlaySceneHandler::MoveLevel(int32_t, bool) {}
void PlaySceneHandler::ShowContinuePopup() {}
void PlaySceneHandler::NoContinue() {}
void PlaySceneHandler::UpdateVictoryCount(bool) {}
int32_t PlaySceneHandler::NextVictoryCount(const std::string&, int32_t, int32_t c, bool, bool& changed) {
    changed = false;
    return c;
}
