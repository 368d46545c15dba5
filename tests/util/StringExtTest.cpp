/*
 * Fixes the exact behaviour of the text and list helpers, mostly through tables of input and
 * expected result, without an engine. Strings are held as UTF-8 bytes, but the helpers count
 * differently: wildcards match UTF-16 units, while the ASCII conversion replaces whole characters.
 * Several rules are looser or stricter than one would guess, so the tables list the borderline
 * inputs next to the ordinary ones.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "runtime/kernel/Value.h"
#include "util/ArrayListExtensions.h"
#include "util/StringExt.h"

using Vornhale::FormatError;
using Vornhale::StringExt;
using Vornhale::TextEncoding;

// The pattern must cover the whole text: "a*b*c" takes "XX" and "YY" with its stars but fails once
// the final c is missing. For "*abd" on "abcabd" the matcher has to give up the first "ab" and try
// again further on.
TEST(StringExtTest, LikeIsAWholeTextCaseInsensitiveGlob) {
    struct Case { const char* str; const char* wildcard; bool want; };
    // The accented literals are split after the hex escape because the following C or c is itself
    // a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"Report.TXT", "*.txt", true},
        {"ab", "a?", true},
        {"abc", "a?", false},
        {"a.b", "a.b", true},
        {"axb", "a.b", false},          // '.' is an ordinary character
        {"", "", true},
        {"", "*", true},
        {"", "?", false},
        {"a\nb", "a?b", true},          // '?' and '*' also take line breaks
        {"line1\nline2", "LINE1*", true},
        {"abc\n", "abc", true},         // one final line break may follow the match
        {"abc\n\n", "abc", false},
        {"abc\r\n", "abc", false},
        {"(a+b)^$[x]{2}|\\", "(A+B)^$[X]{2}|\\", true},
        {"a\\b", "a\\*", true},
        {"aXXbYYc", "a*b*c", true},
        {"aXXbYY", "a*b*c", false},
        {"abcabd", "*abd", true},
        {"mississippi", "m*iss*ppi", true},
        {"\xC3\x89""COLE", "\xC3\xA9""cole", true},   // Latin-1 letters fold too
        {"\xF0\x9F\x98\x80", "?", false},            // a character outside the basic plane is two units
        {"\xF0\x9F\x98\x80", "??", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExt::Like(c.str, c.wildcard), c.want) << "'" << c.str << "' like '" << c.wildcard << "'";
    }
}

// White space is dropped at both ends before the shape is judged, but a space inside fails. What
// remains must come in groups of four, and the empty text passes. Passing says nothing about
// whether the text decodes.
TEST(StringExtTest, IsBase64StringFollowsTheShapeRule) {
    struct Case { const char* s; bool want; };
    const Case cases[] = {
        {" TWFu ", true},  {"TWF", false},   {"TW=u", false},  {"TWE=", true},
        {"TQ==", true},    {"T===", true},   // up to three '=' pass the shape test
        {"====", false},   {"", true},       {"  ", true},     {"TW u", false},
        {"TWFu\n", true},  {"\tTWFu\r\n", true}, {"TWF-", false}, {"TWFuTWFu", true},
        {"TWFu\xC2\xA0", true},   // a no-break space is white space too
        {"\xC3\xA9\xC3\xA9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(StringExt::IsBase64String(c.s), c.want) << "'" << c.s << "'";
}

// ASCII loses data on the way in: the accented letter becomes '?', byte 0x3F, hence "Pw==" and '?'
// coming back. Unicode means little-endian UTF-16, so "A" followed by that letter is encoded from
// the bytes 41 00 E9 00.
TEST(StringExtTest, Base64RoundTripsInEachEncoding) {
    struct Case { const char* text; TextEncoding enc; const char* b64; const char* back; };
    const Case cases[] = {
        {"Man", TextEncoding::UTF8, "TWFu", "Man"},
        {"Ma", TextEncoding::UTF8, "TWE=", "Ma"},
        {"M", TextEncoding::UTF8, "TQ==", "M"},
        {"", TextEncoding::UTF8, "", ""},
        {"\xC3\xA9", TextEncoding::UTF8, "w6k=", "\xC3\xA9"},
        {"\xC3\xA9", TextEncoding::ASCII, "Pw==", "?"},
        {"A\xC3\xA9", TextEncoding::Unicode, "QQDpAA==", "A\xC3\xA9"},
        {"\xF0\x9F\x98\x80", TextEncoding::Unicode, "PdgA3g==", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExt::Base64Encode(c.text, c.enc), c.b64) << c.text;
        EXPECT_EQ(StringExt::Base64Decode(c.b64, c.enc), c.back) << c.b64;
    }
    // Unlike a space in the shape test, line breaks between the characters are skipped when
    // decoding.
    EXPECT_EQ(StringExt::Base64Decode("TW\r\nFu"), "Man");
    // The bad byte becomes the replacement character U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(StringExt::Base64Decode("/w=="), "\xEF\xBF\xBD");  // a lone 0xFF byte is not text
}

TEST(StringExtTest, ToAsciiReplacesEveryNonAsciiCharacterAndIllFormedSequence) {
    struct Case { const char* text; const char* want; };
    const Case cases[] = {
        {"abc-123", "abc-123"},
        {"\xC3\xA9t\xC3\xA9", "?t?"},     // one '?' per character, not per byte
        {"\xF0\x9F\x98\x80", "?"},
        {"a\xFF", "a?"},                  // a byte that is never UTF-8
        {"\xC3", "?"},                    // a sequence cut short
        {"\xE0\x80\x80", "???"},           // an overlong form is three bad bytes
    };
    for (const auto& c : cases) EXPECT_EQ(StringExt::ToAscii(c.text), c.want) << c.text;
}

TEST(StringExtTest, MalformedBase64IsAFormatError) {
    // In order: a short group, padding before data, five characters, a character outside the
    // alphabet, padding alone, and one character beyond a full group.
    for (const char* bad : {"TWF", "TW=u", "TQ===", "T@Fu", "====", "TWFu="}) {
        EXPECT_THROW(StringExt::Base64Decode(bad), FormatError) << bad;
    }
}

// Only '&' separates, and the parts are then taken in twos as key and value, so '=' stays inside
// them. A repeated key keeps its last value. An odd number of parts throws, which includes the
// empty text, since that splits into one empty part.
TEST(StringExtTest, QueryStringPairsTheParts) {
    using M = std::map<std::string, std::string>;
    EXPECT_EQ(StringExt::parseQueryString("a&1&b&2"), (M{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(StringExt::parseQueryString("a=1&b=2"), (M{{"a=1", "b=2"}}));
    EXPECT_EQ(StringExt::parseQueryString("a&1&a&2"), (M{{"a", "2"}}));
    EXPECT_EQ(StringExt::parseQueryString("&"), (M{{"", ""}}));
    EXPECT_THROW(StringExt::parseQueryString("a&1&b"), std::out_of_range);
    EXPECT_THROW(StringExt::parseQueryString(""), std::out_of_range);
}

TEST(StringExtTest, CheckCorrectDropsCarriageReturns) {
    EXPECT_EQ(MyAPIExtention::CheckCorrect("a\r\nb\r\n"), "a\nb\n");
    // A lone carriage return goes too and is not turned into a line break.
    EXPECT_EQ(MyAPIExtention::CheckCorrect("x\ry"), "xy");
    EXPECT_EQ(MyAPIExtention::CheckCorrect(std::nullopt), "");
}

// A null element becomes an empty optional and keeps its place, so indexes match the source list.
// An element of another type throws instead of being converted.
TEST(StringExtTest, ToListCopiesWithTypesChecked) {
    const rt::Array list{rt::Value(int32_t{1}), rt::Value(), rt::Value(int32_t{3})};
    const auto ints = ArrayListExtensions::ToList<int32_t>(list);
    ASSERT_EQ(ints.size(), 3u);
    EXPECT_EQ(ints[0], 1);
    EXPECT_FALSE(ints[1].has_value());
    EXPECT_EQ(ints[2], 3);
    const rt::Array mixed{rt::Value(int32_t{1}), rt::Value("x")};
    EXPECT_THROW(ArrayListExtensions::ToList<int32_t>(mixed), rt::ValueTypeError);
    EXPECT_EQ(ArrayListExtensions::ToList<std::string>(rt::Array{rt::Value("x")})[0], "x");
}
