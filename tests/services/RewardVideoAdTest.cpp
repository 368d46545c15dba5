/*
 * Checks the daily allowance of rewarded videos, which lives in the store as a date and a count.
 * The calendar is fixed and then moved by hand, so day changes happen exactly where a test wants
 * them. Init and the availability query both compare the stored day with the local one and start a
 * new count when a later day has begun.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "core/PlatformContext.h"
#include "runtime/store/Store.h"
#include "services/RewardVideoAd.h"
#include "services/ServicesTestSupport.h"

using namespace std::chrono_literals;

namespace {

// The fixed time is 05:00 local on 6 March, so the local date and the UTC date differ and a mix-up
// of the two shows in the stored text.
class RewardVideoAdTest : public plk::test::ServicesTest {
protected:
    // 20:00 UTC on 5 March is already 6 March in a zone nine hours east.
    void SetUp() override {
        ServicesTest::SetUp();
        rt::Calendar::SetFixed(Utc(2024, 3, 5, 20), 9h);
    }
    // The fallbacks "NONE" and -1 can't be mistaken for written values, so a missing entry differs
    // from a count of zero.
    static std::string Date() { return rt::Store::GetString("REWARD_DATE", "NONE"); }
    static int Count() { return rt::Store::GetInt("REWARD_COUNT", -1); }
};

TEST_F(RewardVideoAdTest, FirstStartWritesLocalMidnightAndACountOfZero) {
    // Set to true first, so that the false read below must come from Init.
    RewardVideoAd::SetPossibleToCoinRoulette(true);
    RewardVideoAd::Init();
    EXPECT_FALSE(RewardVideoAd::IsPossibleToCoinRoulette());
    EXPECT_EQ(Date(), "2024/03/06 00:00:00");
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);  // flushed
}

TEST_F(RewardVideoAdTest, TheCountIsKeptWithinTheDayAndResetAcrossLocalMidnight) {
    RewardVideoAd::Init();
    for (int i = 0; i < 3; ++i) RewardVideoAd::SetRewardCount();
    // From 05:00 local, 18 h 59 min leads to 23:59 on 6 March; the further minute below gives
    // 00:00 on 7 March and thus a new day.
    rt::Calendar::Advance(18h + 59min);  // 23:59 local on the same day
    RewardVideoAd::Init();
    EXPECT_EQ(Date(), "2024/03/06 00:00:00");
    EXPECT_EQ(Count(), 3);
    rt::Calendar::Advance(1min);  // local midnight
    RewardVideoAd::Init();
    EXPECT_EQ(Date(), "2024/03/07 00:00:00");
    EXPECT_EQ(Count(), 0);
}

TEST_F(RewardVideoAdTest, AClockSetBackResetsNothing) {
    RewardVideoAd::Init();
    RewardVideoAd::SetRewardCount();
    // Three days back is 3 March, earlier than the stored day. Only a later day resets, so turning
    // the clock back brings no fresh allowance.
    rt::Calendar::Advance(-72h);
    RewardVideoAd::Init();
    EXPECT_EQ(Date(), "2024/03/06 00:00:00");
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(RewardVideoAd::IsAvailableReward());
}

TEST_F(RewardVideoAdTest, TheAllowanceEndsAtFiveAndReturnsTheNextDay) {
    EXPECT_TRUE(RewardVideoAd::IsAvailableReward());  // nothing stored yet
    RewardVideoAd::Init();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(RewardVideoAd::IsAvailableReward()) << i;
        RewardVideoAd::SetRewardCount();
    }
    EXPECT_FALSE(RewardVideoAd::IsAvailableReward());
    rt::Calendar::Advance(24h);
    // Init isn't called after the day change: the query itself writes the new date and the zero
    // count.
    EXPECT_TRUE(RewardVideoAd::IsAvailableReward());
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Date(), "2024/03/07 00:00:00");
}

TEST_F(RewardVideoAdTest, AnUnreadableStoredDateCountsAsNone) {
    // The last text has the right shape but no such month or day, and compared as plain text it
    // would lie in the far future and block every reset.
    for (const char* stored : {"06.03.2024 00.00.00", "2024-03-06 00:00:00", "garbage", "9999/99/99 00:00:00"}) {
        SCOPED_TRACE(stored);
        rt::Store::SetString("REWARD_DATE", stored);
        // A count of 5 uses up the allowance, so a true answer below shows that the count was
        // dropped along with the date.
        rt::Store::SetInt("REWARD_COUNT", 5);
        EXPECT_TRUE(RewardVideoAd::IsAvailableReward());
        RewardVideoAd::Init();
        EXPECT_EQ(Date(), "2024/03/06 00:00:00");
        EXPECT_EQ(Count(), 0);
    }
}

TEST_F(RewardVideoAdTest, PopupFlagAndVideoStub) {
    EXPECT_TRUE(RewardVideoAd::IsShowRewardAdAlaertPopup());
    RewardVideoAd::SetShowRewardAdAlertPopup();
    EXPECT_FALSE(RewardVideoAd::IsShowRewardAdAlaertPopup());
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);
    EXPECT_FALSE(RewardVideoAd::IsPossibleToShowVideo());

    auto ctx = rt::GameObject::Create("Platform")->AddComponent<PlatformContext>();
    int calls = 0;
    // The callback runs once, inside the call, with true; no frame is stepped before the count is
    // checked.
    RewardVideoAd::ShowVideo([&](bool ok) {
        EXPECT_TRUE(ok);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(Vornhale::Platform::Info());
    EXPECT_EQ(Vornhale::Platform::Info()->recoverPoint, "showvideo");
}

}  // namespace
