#include "challenge/ChallengeArea.h"

#include "challenge/ChallengeHelper.h"
#include "challenge/ChallengePlayScene.h"
#include "challenge/ChallengePopups.h"
#include "challenge/ChallengeSceneHandler.h"
#include "core/GameParts.h"
#include "liveops/MarrowdaleAlarm.h"
#include "screens/MapFeatures.h"

namespace ChallengeArea {

void Register() {
    // The map overlay's challenge icon asks the rules through these.
    MapFeatures::InstallChallenge({
        .init = [] { ChallengeHelper::Init(); },
        .isShowWeekdaysQuest = [] { return ChallengeHelper::IsShowWeekdaysQuest(); },
        .showFlag = [] { return ChallengeHelper::GetIsShowWeekdaysQuest(); },
        .isNewWeekdaysQuest = [] { return ChallengeHelper::IsNewWeekdaysQuest(); },
        .shownNewWeekdaysQuest = [] { ChallengeHelper::ShownNewWeekdaysQuest(); },
        .getWeekdaysEndDate = [] { return ChallengeHelper::GetWeekdaysEndDate(); },
    });
    // The reminders follow the week the rules last computed.
    Liveops::MarrowdaleAlarm::SetChallengeWeek([] {
        return Liveops::MarrowdaleAlarm::ChallengeWeek{ChallengeHelper::GetWeekdaysStartDate(),
                                                       ChallengeHelper::GetWeekdaysEndDate(),
                                                       ChallengeHelper::IsGetWeekdaysQuestReward()};
    });

    GameParts::AddScreen("ChallengeScene",
                         [](const rt::Ref<rt::GameObject>& root) { ChallengeSceneHandler::Build(root); });
    // The challenge's play screen: one slot of the week at a time, the next ones in place.
    GameParts::AddScreen(ChallengePlaySceneHandler::kSceneName,
                         [](const rt::Ref<rt::GameObject>& root) { ChallengePlaySceneHandler::Build(root); });

    GameParts::AddPopup("ChallengePopup",
                        [](const rt::Ref<rt::GameObject>& root) { ChallengePopupHandler::Build(root); });
    GameParts::AddPopup("ChallengeAlertPopup",
                        [](const rt::Ref<rt::GameObject>& root) { ChallengeAlertPopupHandler::Build(root); });
}

}  // namespace ChallengeArea
