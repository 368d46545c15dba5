/*
 * Checks in a single test that registering the challenge area makes its screens known and connects
 * the overlay's questions and the reminders to the same weekly rules. The fixture supplies the
 * clock and the progress; the test then changes the week through the rules and reads it back from
 * the other two sides.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChallengeWeekFixture.h"
#include "challenge/ChallengeArea.h"
#include "core/GameParts.h"
#include "liveops/MarrowdaleAlarm.h"
#include "screens/MapFeatures.h"

namespace {

class ChallengeAreaTest : public plk::test::ChallengeWeekTest {};

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(ChallengeAreaTest, RegistersItsScreensAndAnswersTheOverlayAndTheReminders) {
    ChallengeArea::Register();
    EXPECT_TRUE(Has(GameParts::ScreenNames(), "ChallengeScene"));
    EXPECT_TRUE(Has(GameParts::PopupNames(), "ChallengePopup"));
    EXPECT_TRUE(Has(GameParts::PopupNames(), "ChallengeAlertPopup"));

    // The overlay's questions reach the rules: a new week is drawn and announced once.
    MapFeatures::Challenge::Init();
    EXPECT_TRUE(MapFeatures::Challenge::IsShowWeekdaysQuest());
    EXPECT_TRUE(MapFeatures::Challenge::ShowFlag());
    EXPECT_TRUE(MapFeatures::Challenge::IsNewWeekdaysQuest());
    MapFeatures::Challenge::ShownNewWeekdaysQuest();
    EXPECT_FALSE(MapFeatures::Challenge::IsNewWeekdaysQuest());
    EXPECT_EQ(MapFeatures::Challenge::GetWeekdaysEndDate(), Local(2024, 2, 10));

    // The reminders follow the rules' week and its reward.
    auto week = Liveops::MarrowdaleAlarm::GetChallengeWeek();
    EXPECT_EQ(week.start, Local(2024, 2, 6, 6));
    EXPECT_EQ(week.end, Local(2024, 2, 10));
    EXPECT_FALSE(week.rewardTaken);
    ChallengeHelper::SaveWeekdaysQuestGetReward();
    EXPECT_TRUE(Liveops::MarrowdaleAlarm::GetChallengeWeek().rewardTaken);
    // The reminders saw the taken reward at once; the overlay's flag is read after a new Init().
    // IsShowWeekdaysQuest() stays true because it goes by the time window and the progress, not by
    // the reward.
    MapFeatures::Challenge::Init();
    EXPECT_FALSE(MapFeatures::Challenge::ShowFlag());
    EXPECT_TRUE(MapFeatures::Challenge::IsShowWeekdaysQuest());
}

}  // namespace
