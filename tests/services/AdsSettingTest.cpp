/*
 * Checks how the ad settings record is written as JSON, read back and masked for the log. A filled
 * record goes through ToJson and FromJson and is compared whole, while damaged text must give no
 * record and an error that does not quote it. MaskForLog works on the raw text, so it is also
 * tried on input that FromJson refuses.
 */
#include <gtest/gtest.h>

#include "services/AdsSetting.h"
#include "services/ServicesTestSupport.h"

using API::Ads::AdsSetting;
using API::Ads::BannerColor;

namespace {

TEST(AdsSettingTest, DefaultRecordIsCompactJsonInMemberOrder) { EXPECT_EQ(AdsSetting{}.ToJson(), plk::test::kDefaultRecordText); }

TEST(AdsSettingTest, EveryMemberSurvivesAWriteAndARead) {
    AdsSetting s;
    s.IsUseApplovin = true;
    // The inner quotes make the round trip depend on escaping in ToJson and its undoing in
    // FromJson.
    s.SDK_KEY_APPLOVIN = "key \"quoted\"";
    s.BANNER_ID_APPLOVIN = "b";
    s.FULL_REWARD_ID_APPLOVIN = "fr";
    s.FULL_ID_APPLOVIN = "f";
    s.REWARD_ID_APPLOVIN = "r";
    s.IsUseAppOpenAd = true;
    s.ID_TIER_1 = "t1";
    s.ID_TIER_2 = "t2";
    s.ID_TIER_3 = "t3";
    s.IsShowBanner = true;
    s.IsBannerInStart = true;
    s.BannerColor = BannerColor::NoColor;
    s.MaxClickBanner = 12;
    s.TimeBetweenRefocusShow = 7;
    s.TimeBetweenShowFull = 30;
    s.MaxClickFull = 4;
    s.MaxClickVideo = 5;
    // The default here is true, so false is the value that would expose a member lost on the way.
    s.IsRefocusShowAds = false;
    auto back = AdsSetting::FromJson(s.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
}

TEST(AdsSettingTest, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
    // 1.0 is taken for the enum because its value is whole; 1.5 for a count is refused in the next
    // test.
    auto s = AdsSetting::FromJson(R"({"MaxClickBanner": 2, "Unknown": [1, 2], "BannerColor": 1.0})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->MaxClickBanner, 2);
    EXPECT_EQ(s->BannerColor, BannerColor::NoColor);
    EXPECT_EQ(s->TimeBetweenShowFull, 20);
    EXPECT_TRUE(s->IsRefocusShowAds);
}

TEST(AdsSettingTest, UnreadableTextsFailWithoutEchoingTheirContent) {
    // The last two texts hold a readable key before the fault, so an error built from the input
    // would show it.
    const char* cases[] = {
        "O",
        "",
        "[1,2]",
        R"({"IsUseApplovin": "yes"})",
        R"({"MaxClickBanner": 1.5})",
        R"({"MaxClickBanner": 4294967296})",
        R"({"SDK_KEY_APPLOVIN": 12})",
        R"({"SDK_KEY_APPLOVIN": "secret-value", "IsShowBanner": 1})",
        R"({"SDK_KEY_APPLOVIN": "secret-value")",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(AdsSetting::FromJson(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    }
}

TEST(AdsSettingTest, LogTextMasksTheSdkKey) {
    // Masking runs to the closing quote, or to the end of the text when there is none. An escaped
    // quote does not end the value, and an empty value stays empty.
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        {R"({"IsUseApplovin":true,"SDK_KEY_APPLOVIN":"abc123"})", R"({"IsUseApplovin":true,"SDK_KEY_APPLOVIN":"***"})"},
        {R"({"SDK_KEY_APPLOVIN" : "abc\"123", "x": 1)", R"({"SDK_KEY_APPLOVIN" : "***", "x": 1)"},
        {R"({"SDK_KEY_APPLOVIN":"abc123)", R"({"SDK_KEY_APPLOVIN":"***)"},
        {R"({"SDK_KEY_APPLOVIN":""})", R"({"SDK_KEY_APPLOVIN":""})"},
        {R"([{"SDK_KEY_APPLOVIN":"k1"},{"SDK_KEY_APPLOVIN":"k2"}])",
         R"([{"SDK_KEY_APPLOVIN":"***"},{"SDK_KEY_APPLOVIN":"***"}])"},
        {R"({"SDK_KEY_APPLOVIN":"abc\)", R"({"SDK_KEY_APPLOVIN":"***)"},
        {R"({"SDK_KEY_APPLOVIN" 5, "SDK_KEY_APPLOVIN":"k")", R"({"SDK_KEY_APPLOVIN" 5, "SDK_KEY_APPLOVIN":"***")"},
        {"O", "O"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AdsSetting::MaskForLog(c.text), c.logged) << c.text;
}

// Matching whose call depth grows with the value's length, as in a recursive regex, would fail on
// this key.
TEST(AdsSettingTest, LogTextOfAHugeBrokenRemoteValueIsMaskedWithoutExhaustingTheStack) {
    // A remote value is outside input: a broken record with a very long key must still log.
    const std::string text = R"({"SDK_KEY_APPLOVIN":")" + std::string(400000, 'k') + R"(" broken)";
    EXPECT_EQ(AdsSetting::MaskForLog(text), R"({"SDK_KEY_APPLOVIN":"***" broken)");
}

}  // namespace
