/*
 * Pins down the query escaping and the UTC date text. Neither needs the engine, so these are plain
 * tests without a fixture.
 */
#include <gtest/gtest.h>

#include <date/date.h>

#include "core/DateText.h"
#include "core/UrlText.h"

using Vornhale::DateText;
using Vornhale::UrlText;

TEST(UrlTextTest, EscapesForAQueryAndReadsBack) {
    // Each pair is checked in both directions. A space becomes a plus, so a real plus has to
    // become %2b; bytes outside ASCII are escaped one by one.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-03-05 07:08:09 GMT", "2024-03-05+07%3a08%3a09+GMT"},
        {"a&b=c?d/e#f", "a%26b%3dc%3fd%2fe%23f"},
        {"plus+percent%", "plus%2bpercent%25"},
        {"\xed\x99\x95", "%ed%99%95"},
        {"safe-_.~AZaz09", "safe-_.~AZaz09"},
    };
    for (const auto& [plain, escaped] : cases) {
        EXPECT_EQ(UrlText::Escape(plain), escaped);
        EXPECT_EQ(UrlText::Unescape(escaped), plain);
    }
}

TEST(UrlTextTest, MalformedEscapesStayAsTheyAre) {
    EXPECT_EQ(UrlText::Unescape("100%"), "100%");
    EXPECT_EQ(UrlText::Unescape("%4"), "%4");
    // The bad sequence is kept and reading goes on behind it, so %41 still turns into A.
    EXPECT_EQ(UrlText::Unescape("%zz%41"), "%zzA");
}

TEST(DateTextTest, InvariantFormRoundTripsAndNothingElseReads) {
    const auto t = date::sys_days(date::year(2024) / 3 / 5) + std::chrono::hours(7) + std::chrono::minutes(8) +
                   std::chrono::seconds(9);
    EXPECT_EQ(DateText::Format(t), "2024-03-05T07:08:09Z");
    EXPECT_EQ(DateText::Parse("2024-03-05T07:08:09Z"), DateText::TimePoint(t));
    // Refused are culture forms, a missing T or Z, 30 February, a trailing space, empty text and
    // the year 1800.
    for (const char* text : {"3/5/2024 7:08:09 AM", "05.03.2024 07:08:09", "2024-03-05 07:08:09", "2024-03-05T07:08:09",
                             "2024-02-30T07:08:09Z", "2024-03-05T07:08:09Z ", "", "1800-01-01T00:00:00Z"})
        EXPECT_FALSE(DateText::Parse(text).has_value()) << text;
}
