/*
 * Checks how a feature is held back for a number of days that depends on the player. The byte sum
 * of the advertiser id gives a seed, the seed modulo the day span gives the wait, and the first
 * IsActive call stores a start date under the feature's own key. Later calls compare the calendar
 * with that stored date. Each test therefore sets the id, fixes the clock and writes any stored
 * dates before it asks.
 */
#include <chrono>
#include <string>

#include <date/date.h>
#include <gtest/gtest.h>

#include "core/DateText.h"
#include "core/Profile.h"
#include "runtime/store/Store.h"
#include "support/EngineFixture.h"
#include "ui/IncrementalUpdate.h"

using namespace std::chrono_literals;

namespace {

class IncrementalUpdateTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Vornhale::Profile::Reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Vornhale::Profile::Reset();
    }
    static rt::Calendar::TimePoint Utc(int y, unsigned m, unsigned d, int hour = 0) {
        return std::chrono::time_point_cast<rt::Calendar::TimePoint::duration>(
            date::sys_days{date::year{y} / date::month{m} / date::day{d}} + std::chrono::hours(hour));
    }
    // An advertiser id whose bytes add up to `sum` (a run of 'd' = 100, then one filler).
    static void SetAdid(int sum) {
        // 1000 gives ten 'd' and no filler; 250 would give "dd" and a byte of value 50. The
        // remainder test keeps a zero byte out of the id.
        std::string id(static_cast<size_t>(sum / 100), 'd');
        if (sum % 100) id += static_cast<char>(sum % 100);
        rt::Store::SetString("DeviceUniqueId", id);
        Vornhale::Profile::Reset();
    }
};

TEST_F(IncrementalUpdateTest, SeedIsTheByteSumOfTheAdvertiserId) {
    SetAdid(1000);
    // 7 * 142 = 994, which leaves 6.
    EXPECT_EQ(IncrementalUpdate::GetSeedIdx(7), 6);
    // A span of 0 cannot be a divisor, so the plain sum comes back.
    EXPECT_EQ(IncrementalUpdate::GetSeedIdx(0), 1000);
    EXPECT_EQ(IncrementalUpdate::GetSeedIdx(1), 0);
    // The two UTF-8 bytes count as a single '?', so the sum is 97 + 63 = 160.
    rt::Store::SetString("DeviceUniqueId", "a\xC3\xA9");  // 'a' then one character outside ASCII
    Vornhale::Profile::Reset();
    EXPECT_EQ(IncrementalUpdate::GetSeedIdx(0), 'a' + '?');
}

TEST_F(IncrementalUpdateTest, WithoutAnInstallDateTheFeatureIsActiveAtOnceAndStays) {
    SetAdid(1000);
    rt::Calendar::SetFixed(Utc(2024, 3, 5, 12));
    EXPECT_TRUE(IncrementalUpdate::IsActive("feature_x", 7));
    rt::Calendar::Advance(24h * 30);
    EXPECT_TRUE(IncrementalUpdate::IsActive("feature_x", 7));
    // Still the time of the first call: the query 30 days later did not rewrite it.
    EXPECT_EQ(rt::Store::GetString("feature_x"), "2024-03-05T12:00:00Z");
}

TEST_F(IncrementalUpdateTest, AnOlderInstallWaitsItsSeedDays) {
    SetAdid(1000);
    rt::Calendar::SetFixed(Utc(2024, 3, 5, 12));
    rt::Store::SetString("installed", Vornhale::DateText::Format(Utc(2024, 2, 1, 8)));
    EXPECT_FALSE(IncrementalUpdate::IsActive("feature_x", 7));
    // The wait runs from the first query on 5 March, not from the install on 1 February, and keeps
    // the hour of that query.
    EXPECT_EQ(rt::Store::GetString("feature_x"), "2024-03-11T12:00:00Z");  // 1000 mod 7 = 6 days ahead
    rt::Calendar::SetFixed(Utc(2024, 3, 10, 23));
    EXPECT_FALSE(IncrementalUpdate::IsActive("feature_x", 7));
    rt::Calendar::SetFixed(Utc(2024, 3, 11, 0));  // the start's calendar day, before its hour
    EXPECT_TRUE(IncrementalUpdate::IsActive("feature_x", 7));
}

TEST_F(IncrementalUpdateTest, AnInstallOfTodayEastOfUtcIsActiveBetweenLocalAndUtcMidnight) {
    SetAdid(1000);
    // 20:00 UTC on 5 March is 05:00 on 6 March nine hours east: local and UTC dates differ.
    rt::Calendar::SetFixed(Utc(2024, 3, 5, 20), 9h);
    // 19:00 UTC is 04:00 on 6 March local time, so install and query share a day in either zone
    // and no seed days are added.
    rt::Store::SetString("installed", Vornhale::DateText::Format(Utc(2024, 3, 5, 19)));
    EXPECT_TRUE(IncrementalUpdate::IsActive("feature_y", 7));
    EXPECT_EQ(rt::Store::GetString("feature_y"), "2024-03-05T20:00:00Z");
    rt::Calendar::Advance(3h);  // past UTC midnight
    EXPECT_TRUE(IncrementalUpdate::IsActive("feature_y", 7));
}

TEST_F(IncrementalUpdateTest, UnreadableStoredDatesAreTreatedAsMissing) {
    SetAdid(1000);
    rt::Calendar::SetFixed(Utc(2024, 3, 5, 12));
    rt::Store::SetString("installed", "3/1/2024 8:00:00 AM");
    // The bad start date is replaced by the current time, without the 6 days the seed would give
    // an older install.
    rt::Store::SetString("feature_z", "not a date");
    EXPECT_TRUE(IncrementalUpdate::IsActive("feature_z", 7));  // install counts as today
    EXPECT_EQ(rt::Store::GetString("feature_z"), "2024-03-05T12:00:00Z");
}

}  // namespace
