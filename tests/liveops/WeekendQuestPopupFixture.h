#pragma once
// The weekend quest's popup tests: the live-ops world (data set, frozen calendar, wallet) with
// the shipped resources and the scene manager's three roots, the quest open on Saturday
// 3 February 2024 at 10:00 local and one goal of 20, 40 and 60 red bubbles.
#include <string>
#include <vector>

#include "liveops/LiveopsFixture.h"
#include "liveops/QuestHelper.h"
#include "runtime/store/Store.h"
#include "screens/ScreensFixture.h"

namespace plk::test {

class WeekendQuestPopupTest : public LiveopsTest, protected ScreenWorld {
protected:
    void SetUp() override {
        LiveopsTest::SetUp();
        OpenScreenWorld();
        // Three events alike but for their names, so that any week (the Valentine one too)
        // shows the same goal.
        SetTable({Event(0, 0, 0, {20, 40, 60}), Event(1, 0, 0, {20, 40, 60}), Event(2, 0, 0, {20, 40, 60})});
        rt::Store::SetInt(QuestHelper::isFirstWeekendQuest, 0);
        WakeWallet();
        SetNow(Local(2024, 2, 3, 10));
        QuestHelper::Init();
        ASSERT_TRUE(QuestHelper::isShowWeekendQuest);
    }
    void TearDown() override {
        CloseScreenWorld();
        LiveopsTest::TearDown();
    }
    // A cleared level that counted n goal bubbles.
    static void ClearLevel(int n) {
        QuestHelper::ResetCount();
        for (int i = 0; i < n; ++i) QuestHelper::Collect(0, 0);
        QuestHelper::SaveCollect();
    }
};

}  // namespace plk::test
