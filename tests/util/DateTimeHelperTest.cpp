/*
 * Checks how times and spans become phrases, and how a time is taken back to the start of its
 * week. The fixture fixes the calendar at one instant with a local offset of two hours, so phrases
 * that depend on the present come out the same on each run. The two phrase formats differ in
 * wording and in rounding, so each has its own table with values placed on both sides of the
 * limits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "runtime/time/Time.h"
#include "util/DateTimeHelper.h"

using Vornhale::DateTimeHelper;
using namespace std::chrono;

namespace {

const DateTimeHelper::TimePoint kNow = sys_days{2024y / 5 / 15} + hours(10) + minutes(30);  // a Wednesday

class DateTimeHelperTest : public ::testing::Test {
protected:
    void SetUp() override { rt::Calendar::SetFixed(kNow, hours(2)); }
    // The fixed calendar is global state; left in place, it would also freeze the time for tests
    // that run later.
    void TearDown() override { rt::Calendar::UseSystem(); }
};

TEST_F(DateTimeHelperTest, FriendlyRelativeTimeTable) {
    struct Case { milliseconds ago; const char* want; };  // negative: in the future
    // Units are cut, not rounded: 1500 ms is one second, 359 days are 11 months of 30 days, 729
    // days are still one year of 365, and 730 make two. A part of a second in the future already
    // reads as "in 0 seconds", not as now.
    const Case cases[] = {
        {milliseconds(0), "Right Now!"},
        {seconds(30), "30 Seconds Ago"},
        {milliseconds(1500), "One Second Ago"},
        {milliseconds(-500), "in 0 seconds"},
        {seconds(-1), "in one second"},
        {seconds(-59), "in 59 seconds"},
        {seconds(60), "A Minute Ago"},
        {seconds(-119), "In A Minute"},
        {seconds(120), "2 Minutes Ago"},
        {minutes(44) + seconds(59), "44 Minutes Ago"},
        {minutes(-44), "In 44 Minutes"},
        {minutes(45), "An Hour Ago"},
        {minutes(-89), "In An Hour"},
        {minutes(90), "1 Hours Ago"},
        {hours(-23) - minutes(59), "In 23 Hours"},
        {hours(24), "Yesterday"},
        {hours(-36), "Tomorrow"},
        {days(2), "2 Days Ago"},
        {-days(29), "In 29 Days"},
        {days(30), "One Month Ago"},
        {days(50), "One Month Ago"},
        {-days(50), "In One Month"},
        {days(61), "2 Months Ago"},
        {-days(359), "In 11 Months"},
        {days(360), "One Year Ago"},
        {days(729), "One Year Ago"},
        {days(730), "2 Years Ago"},
        {-days(800), "In 2 Years"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeHelper::GetFriendlyRelativeTime(kNow - c.ago), c.want) << c.ago.count() << " ms";
    }
    // Within one 100 ns tick counts as now.
    EXPECT_EQ(DateTimeHelper::GetFriendlyRelativeTime(kNow + nanoseconds(50)), "Right Now!");
    EXPECT_EQ(DateTimeHelper::GetFriendlyRelativeTime(kNow + nanoseconds(100)), "in 0 seconds");
}

TEST_F(DateTimeHelperTest, ShortSpanPhrasesRoundHalvesToEven) {
    struct Case { double minutes; const char* want; };
    // Minutes and hours round halves to the even number: 2.5 minutes give 2 and 3.5 give 4, as 150
    // minutes (2.5 hours) give 2 and 210 give 4. Days are cut instead: 43199 minutes are just
    // short of 30 days and give 29. Here a negative span is the future one.
    const Case cases[] = {
        {0, "Seconds"},          {0.74, "Seconds"},       {0.75, "1 Min"},
        {1.49, "1 Min"},         {1.5, "2 Min"},          {2.5, "2 Min"},
        {3.5, "4 Min"},          {44.5, "44 Min"},        {45, "1 Hr"},
        {89.9, "1 Hr"},          {90, "2 Hrs"},           {150, "2 Hrs"},
        {210, "4 Hrs"},          {1439, "24 Hrs"},        {1440, "1 Day"},
        {2880, "2 Days"},        {43199, "29 Days"},      {43200, "a Month"},
        {86400, "2 Months"},     {100 * 1440, "3 Months"}, {525600, "a Year"},
        {1051200, "2 Years"},    {-10, "10 Min from Now"}, {-0.5, "Seconds from Now"},
        {-1440, "1 Day from Now"}, {-150, "2 Hrs from Now"},
    };
    for (const auto& c : cases) {
        const auto span = duration_cast<DateTimeHelper::Ticks>(duration<double, std::ratio<60>>(c.minutes));
        EXPECT_EQ(DateTimeHelper::ToRelativeDate(span), c.want) << c.minutes << " min";
    }
}

TEST_F(DateTimeHelperTest, LocalTimeIsMeasuredAgainstLocalNow) {
    // Local now is 12:30, two hours after kNow, so the time to compare must also be local.
    EXPECT_EQ(DateTimeHelper::ToRelativeDate(rt::Calendar::LocalNow() - minutes(5)), "5 Min");
    // A UTC time read as local lies two hours (the offset) in the past here.
    EXPECT_EQ(DateTimeHelper::ToRelativeDate(kNow), "2 Hrs");
}

TEST_F(DateTimeHelperTest, StartOfWeekIsMidnightOfTheFirstDay) {
    const auto monday = DateTimeHelper::TimePoint(sys_days{2024y / 5 / 13});
    EXPECT_EQ(DateTimeHelper::StartOfWeek(kNow, Monday), monday);
    // With Monday as the first day, Sunday the 19th closes the week that began on the 13th.
    EXPECT_EQ(DateTimeHelper::StartOfWeek(sys_days{2024y / 5 / 19} + hours(23), Monday), monday);  // Sunday
    EXPECT_EQ(DateTimeHelper::StartOfWeek(monday + hours(8), Monday), monday);
    EXPECT_EQ(DateTimeHelper::StartOfWeek(kNow, Sunday), DateTimeHelper::TimePoint(sys_days{2024y / 5 / 12}));
    // Wednesday the 15th comes before that week's Thursday, so the start goes back six days to the
    // 9th, not on to the 16th.
    EXPECT_EQ(DateTimeHelper::StartOfWeek(kNow, Thursday), DateTimeHelper::TimePoint(sys_days{2024y / 5 / 9}));
    // Before the epoch the day still starts at midnight.
    EXPECT_EQ(DateTimeHelper::StartOfWeek(sys_days{1969y / 12 / 31} + hours(5), Monday),
              DateTimeHelper::TimePoint(sys_days{1969y / 12 / 29}));
}

}  // namespace
