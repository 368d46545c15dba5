#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "services/ServicesTestSupport.h"

using namespace std::chrono_literals;
using API::Ads::AdManager;
using API::Ads::AdsSetting;
using rt::AdFormat;
using rt::AdShowOutcome;

namespace {

class AdManagerTest : public plk::test::ServicesTest {
protected:
    // The analytics manager, then an advertising manager with the mediation record, started.
    rt::Ref<AdManager> Started(AdsSetting record = MediationRecord(), bool autoLoadFull = true) {
        // Three frames cover start-up and the first loads, so tests can expect ready adverts as
        // soon as this returns.
        AddAnalytics();
        auto m = AddAdManager(SceneWith(record, autoLoadFull));
        Frames(3);
        return m;
    }
    // Frames until `done` holds (at most `limit`); the number of frames run.
    static int FramesUntil(const std::function<bool()>& done, int limit = 20) {
        // At least one frame runs before the first look, so a condition that already holds gives
        // 1, not 0. A result of -1 means the limit was used up.
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (done()) return i;
        }
        return -1;
    }
};

TEST_F(AdManagerTest, FreshInstallStoresTheSceneRecordAndLaterStartsReadItBack) {
    AddAnalytics();
    auto first = AddAdManager(AdManager::SceneSettings{});
    EXPECT_EQ(rt::Store::GetString("AdsSetting"), plk::test::kDefaultRecordText);
    ASSERT_TRUE(first->curSetting());

    // The next start reads the stored text, whatever the scene says.
    AdsSetting stored;
    stored.MaxClickBanner = 7;
    rt::Store::SetString("AdsSetting", stored.ToJson());
    rt::DestroyImmediate(first->gameObjectRef());
    auto second = AddAdManager(SceneWith(MediationRecord()));
    ASSERT_TRUE(second->curSetting());
    // 7 and the unset IsUseApplovin can only come from the stored text, as the scene now holds the
    // mediation record. The text is left as it was.
    EXPECT_EQ(second->curSetting()->MaxClickBanner, 7);
    EXPECT_FALSE(second->curSetting()->IsUseApplovin);
    EXPECT_EQ(rt::Store::GetString("AdsSetting"), stored.ToJson());
}

TEST_F(AdManagerTest, AnUnreadableStoredRecordStartsNoAdvert) {
    rt::LogCapture log;
    AddAnalytics();
    // One field of the wrong type, a string where IsShowBanner is expected to be a flag, rejects
    // the whole record. The log reports this without quoting the text, since that holds the key.
    rt::Store::SetString("AdsSetting", R"({"SDK_KEY_APPLOVIN":"secret-value","IsShowBanner":"yes"})");
    auto m = AddAdManager(SceneWith(MediationRecord()));
    Frames(3);
    EXPECT_FALSE(m->curSetting());
    EXPECT_FALSE(log.Contains("InitAds"));
    EXPECT_TRUE(log.ContainsPart("the advertising record cannot be read"));
    EXPECT_FALSE(log.ContainsPart("secret-value"));
    EXPECT_TRUE(AppOpen().Calls().empty());
    bool answer = true;
    m->ShowRewardedVideo("", [&](bool v) { answer = v; });
    EXPECT_FALSE(answer);
}

TEST_F(AdManagerTest, RewardedVideoWithoutTheMediationServiceAnswersTrueWithinTheCall) {
    auto m = Started(AdsSetting{});
    // A vector keeps every answer, so a second one on a later frame would show up too. With the
    // mediation service turned off the reward is granted, unlike the cases below where it is on
    // but has nothing to show.
    std::vector<bool> answers;
    m->ShowRewardedVideo("continue_popup", [&](bool v) { answers.push_back(v); });
    EXPECT_EQ(answers, std::vector<bool>{true});
    Frames(3);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(Mediation().Calls().empty());
}

TEST_F(AdManagerTest, RewardedVideoWithNoneReadyAnswersFalseWithinTheCallAndLoads) {
    Mediation().SetFill(AdFormat::Rewarded, false);
    auto m = Started();
    Frames(5);  // the first load and its three retries fail
    ASSERT_FALSE(m->IsRewardVideoAvailable());
    // Start-up has made four requests by now, one load and three retries. The refused show adds a
    // single new one within the same call, which gives the next attempt a chance.
    const int loads = Mediation().LoadCount(AdFormat::Rewarded);
    std::vector<bool> answers;
    m->ShowRewardedVideo("", [&](bool v) { answers.push_back(v); });
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(Mediation().LoadCount(AdFormat::Rewarded), loads + 1);
    Frames(3);
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(AdManagerTest, InterstitialThatIsNotShownAnswersOnceOnTheNextFrame) {
    for (bool mediation : {false, true}) {
        SCOPED_TRACE(mediation);
        // The two rounds reach the same answer for different reasons: first no mediation service,
        // then one that has no advert to give.
        if (mediation) Mediation().SetFill(AdFormat::Interstitial, false);
        auto m = Started(mediation ? MediationRecord() : AdsSetting{});
        rt::LogCapture log;
        int calls = 0;
        m->ShowFull("", [&] { ++calls; });
        EXPECT_EQ(log.Count("StartCompleteMethod"), 1);
        EXPECT_EQ(calls, 0);
        Frames(1);
        EXPECT_EQ(calls, 1);
        Frames(3);
        EXPECT_EQ(calls, 1);
        // The second round needs a fresh start. The first one stored its record, and stored text
        // wins over the scene, so without a new store the mediation record would never be used.
        rt::Engine::Reset();
        rt::ServiceStandIns::Reset();
        rt::Store::OpenMemory();
    }
}

TEST_F(AdManagerTest, ASecondShowFullBeforeTheAnswerReplacesTheWaitingCallback) {
    auto m = Started(AdsSetting{});
    int first = 0, second = 0;
    // There is room for one waiting callback only. The second call overwrites it before the next
    // frame, and the first caller never hears back.
    m->ShowFull("", [&] { ++first; });
    m->ShowFull("", [&] { ++second; });
    Frames(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdManagerTest, ShownInterstitialAnswersAfterItClosesAndReportsShowAndImpression) {
    auto m = Started();
    ASSERT_TRUE(Mediation().IsInterstitialReady("full-unit"));
    Recorder().Clear();
    int calls = 0;
    m->ShowFull("show_full_button", [&] { ++calls; });
    EXPECT_EQ(Mediation().ShowCount(AdFormat::Interstitial), 1);
    EXPECT_TRUE(m->IsAdsLeaveApp());
    // Shown (1 frame), closed (1 more), answered one frame after the close.
    EXPECT_EQ(FramesUntil([&] { return calls > 0; }), 3);
    Frames(3);
    EXPECT_EQ(calls, 1);

    const auto& events = Recorder().Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].name, "show_applovin_full_ads_at_show_full_button");
    EXPECT_TRUE(events[0].parameters.empty());
    EXPECT_EQ(events[1].name, "ad_impression");
    // The vectors are compared whole, so the order of the parameters counts as well as their
    // values. The rewarded test relies on it when it reads the format at index 3.
    const std::vector<rt::AnalyticsParameter> expected = {
        {"ad_platform", std::string("AppLovin")}, {"ad_source", std::string("StandInNetwork")},
        {"ad_unit_name", std::string("full-unit")}, {"ad_format", std::string("Interstitial")},
        {"currency", std::string("USD")},          {"value", 0.0012},
    };
    EXPECT_EQ(events[1].parameters, expected);
    // With auto-load on, the close loads the next interstitial.
    Frames(2);
    EXPECT_TRUE(Mediation().IsInterstitialReady("full-unit"));
}

TEST_F(AdManagerTest, ShownAdvertsAnswerEvenWithoutAutoLoadOrCaps) {
    AdsSetting record = MediationRecord();
    // With caps of 0 and no automatic loading nothing is requested, so the adverts are made ready
    // by hand. The caps do not stop a show: an advert that is ready is still shown and answered.
    record.MaxClickFull = 0;
    record.MaxClickVideo = 0;
    auto m = Started(record, /*autoLoadFull=*/false);
    EXPECT_EQ(Mediation().LoadCount(AdFormat::Interstitial), 0);
    EXPECT_EQ(Mediation().LoadCount(AdFormat::Rewarded), 0);
    Mediation().MakeReady(AdFormat::Interstitial, "full-unit");
    Mediation().MakeReady(AdFormat::Rewarded, "reward-unit");
    int closed = 0;
    std::vector<bool> rewarded;
    m->ShowFull("", [&] { ++closed; });
    m->ShowRewardedVideo("", [&](bool v) { rewarded.push_back(v); });
    Frames(6);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rewarded, std::vector<bool>{true});
}

TEST_F(AdManagerTest, InterstitialCoolDownHoldsBackTheNextOne) {
    auto m = Started();
    int calls = 0;
    m->ShowFull("", [&] { ++calls; });
    Frames(6);  // closed, answered and reloaded
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(Mediation().IsInterstitialReady("full-unit"));

    // An advert is ready, so only the cool-down can hold it back. The caller is still answered one
    // frame later, as when nothing is loaded.
    m->ShowFull("", [&] { ++calls; });
    EXPECT_EQ(Mediation().ShowCount(AdFormat::Interstitial), 1);
    EXPECT_FALSE(m->CanShowFull());
    Frames(1);
    EXPECT_EQ(calls, 2);

    // 20 * 60 is 1200 frames, twenty seconds at sixty frames a second. The test fixes only that
    // the cool-down is over by then, not its exact length.
    Frames(20 * 60);
    EXPECT_TRUE(m->CanShowFull());
    m->ShowFull("", [&] { ++calls; });
    EXPECT_EQ(Mediation().ShowCount(AdFormat::Interstitial), 2);
}

TEST_F(AdManagerTest, NoAdsFlagStopsBannerAndInterstitialsButNotRewardedVideos) {
    AdsSetting record = MediationRecord();
    record.IsBannerInStart = true;
    auto m = Started(record);
    ASSERT_TRUE(Mediation().IsBannerShown("banner-unit"));
    ASSERT_TRUE(Mediation().IsInterstitialReady("full-unit"));

    // Takes effect at once: the flag is stored for later starts and the banner that is up comes
    // down in the same call.
    m->RemoveAds();
    EXPECT_EQ(rt::Store::GetInt("RemoveAds"), 1);
    EXPECT_FALSE(m->CanShowAds());
    EXPECT_FALSE(Mediation().IsBannerShown("banner-unit"));

    rt::LogCapture log;
    m->ShowBanner();
    EXPECT_TRUE(log.Contains("Can't Show Banner"));
    EXPECT_FALSE(Mediation().IsBannerShown("banner-unit"));

    // An interstitial is ready here, yet it is neither shown nor replaced by a new load, and the
    // answer comes on the next frame. The rewarded video further down ignores the flag.
    const int loads = Mediation().LoadCount(AdFormat::Interstitial);
    int closed = 0;
    m->ShowFull("", [&] { ++closed; });
    EXPECT_EQ(Mediation().ShowCount(AdFormat::Interstitial), 0);
    Frames(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Mediation().LoadCount(AdFormat::Interstitial), loads);

    std::vector<bool> answers;
    m->ShowRewardedVideo("", [&](bool v) { answers.push_back(v); });
    EXPECT_EQ(Mediation().ShowCount(AdFormat::Rewarded), 1);
    Frames(4);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(AdManagerTest, NoAdsFlagAtStartRequestsNoBannerAndNoAppOpenAdvert) {
    // The flag is in the store before the manager exists, so the banner is not even created and no
    // app-open unit is requested; in the test above the banner existed and was hidden.
    rt::Store::SetInt("RemoveAds", 1);
    rt::LogCapture log;
    AdsSetting record = MediationRecord();
    record.IsBannerInStart = true;
    auto m = Started(record);
    EXPECT_TRUE(log.Contains("RequestCan'tShow"));
    EXPECT_FALSE(Mediation().IsBannerCreated("banner-unit"));
    EXPECT_TRUE(AppOpen().LoadedUnits().empty());
}

TEST_F(AdManagerTest, BannerClicksAreNumberedAndTheCapHidesTheBanner) {
    AdsSetting record = MediationRecord();
    record.IsBannerInStart = true;
    auto m = Started(record);
    ASSERT_TRUE(Mediation().IsBannerShown("banner-unit"));
    EXPECT_EQ(Mediation().BannerColor("banner-unit"), rt::Color::Black());
    EXPECT_EQ(Mediation().BannerPositionOf("banner-unit"), rt::BannerPosition::BottomCenter);
    Recorder().Clear();
    // The banner must be up before each of the twelve clicks and down after the last, so the
    // record's cap is reached by the twelfth click itself, not by a thirteenth.
    for (int i = 1; i <= 12; ++i) {
        EXPECT_TRUE(Mediation().IsBannerShown("banner-unit")) << i;
        Mediation().Click(AdFormat::Banner, "banner-unit");
    }
    ASSERT_EQ(Recorder().Events().size(), 12u);
    EXPECT_EQ(Recorder().Events()[0].name, "click_Admob_Banner_ads_click_time_1");
    EXPECT_EQ(Recorder().Events()[11].name, "click_Admob_Banner_ads_click_time_12");
    EXPECT_FALSE(Mediation().IsBannerShown("banner-unit"));
    EXPECT_TRUE(m->IsAdsLeaveApp());
    EXPECT_FALSE(m->CanRequestBanner());

    rt::LogCapture log;
    m->ShowBanner();
    EXPECT_TRUE(log.Contains("Can't Request Banner"));
    EXPECT_FALSE(Mediation().IsBannerShown("banner-unit"));
}

TEST_F(AdManagerTest, InterstitialAndVideoClicksAreCountedPerType) {
    auto m = Started();
    Recorder().Clear();
    // Each type has its own counter: the video click between the two interstitial ones is number 1
    // and does not push the second interstitial click to 3.
    Mediation().Click(AdFormat::Interstitial, "full-unit");
    Mediation().Click(AdFormat::Rewarded, "reward-unit");
    Mediation().Click(AdFormat::Interstitial, "full-unit");
    EXPECT_EQ(Recorder().Names(),
              (std::vector<std::string>{"click_Admob_Interstitial_ads_click_time_1", "click_Admob_Video_ads_click_time_1",
                                        "click_Admob_Interstitial_ads_click_time_2"}));
    EXPECT_EQ(m->numClickFull, 2);
    EXPECT_EQ(m->numClickReward, 1);
}

TEST_F(AdManagerTest, DefaultClickCapNeverShowsTheBanner) {
    AdsSetting record = MediationRecord();
    // A cap of 0 counts as reached before any click, so the banner is never requested although it
    // is wanted at start.
    record.MaxClickBanner = 0;
    record.IsBannerInStart = true;
    rt::LogCapture log;
    auto m = Started(record);
    EXPECT_TRUE(log.Contains("RequestCan'tRequest"));
    EXPECT_TRUE(log.Contains("Can't Request Banner"));
    EXPECT_FALSE(Mediation().IsBannerCreated("banner-unit"));
}

TEST_F(AdManagerTest, HideBannerBeforeStartUpSuppressesTheStartBanner) {
    AdsSetting record = MediationRecord();
    record.IsBannerInStart = true;
    record.BannerColor = API::Ads::BannerColor::NoColor;
    AddAnalytics();
    rt::LogCapture log;
    auto m = AddAdManager(SceneWith(record));
    // Called before the first frame, so the request is remembered in IsHideBanner. Start-up still
    // creates the banner but leaves it hidden, which lets the later ShowBanner bring it up.
    m->HideBanner();
    EXPECT_TRUE(m->IsHideBanner);
    Frames(3);
    ASSERT_TRUE(m->IsAdsInited);
    EXPECT_TRUE(Mediation().IsBannerCreated("banner-unit"));
    EXPECT_EQ(Mediation().BannerColor("banner-unit"), rt::Color(1, 1, 1, 0));
    EXPECT_FALSE(Mediation().IsBannerShown("banner-unit"));
    EXPECT_FALSE(log.Contains("IsBannerInStart"));

    m->ShowBanner();
    EXPECT_TRUE(Mediation().IsBannerShown("banner-unit"));
    m->HideBanner();
    EXPECT_FALSE(Mediation().IsBannerShown("banner-unit"));
}

TEST_F(AdManagerTest, EmptySdkKeyLeavesTheMediationServiceStopped) {
    AdsSetting record = MediationRecord();
    record.SDK_KEY_APPLOVIN.clear();
    auto m = Started(record);
    EXPECT_FALSE(m->IsAdsInited);
    EXPECT_FALSE(Mediation().IsInitialized());
    bool answer = true;
    // Here the record asks for the service but it cannot start, so the answer is false. With the
    // service turned off in the record it would be true.
    m->ShowRewardedVideo("", [&](bool v) { answer = v; });
    EXPECT_FALSE(answer);
    EXPECT_FALSE(AppOpen().LoadedUnits().empty());  // app-open adverts still run
}

TEST_F(AdManagerTest, SdkKeyNeverReachesTheLog) {
    // Capture begins before start-up, where the key is handed over. The last check shows that the
    // service did get it, so its absence from the log means something.
    rt::LogCapture log;
    Started();
    for (const auto& line : log.texts()) EXPECT_EQ(line.find("secret-sdk-key"), std::string::npos) << line;
    EXPECT_TRUE(Mediation().sdkKeySet());
}

TEST_F(AdManagerTest, LoadFailuresAreRetriedThreeTimesInARow) {
    Mediation().SetFill(AdFormat::Rewarded, false);
    Mediation().SetFill(AdFormat::Interstitial, false);
    rt::LogCapture log;
    auto m = Started();
    Frames(8);
    // The first load plus three retries makes four, after which no more are sent. Each format
    // counts for itself.
    EXPECT_EQ(Mediation().LoadCount(AdFormat::Rewarded), 4);
    EXPECT_EQ(Mediation().LoadCount(AdFormat::Interstitial), 4);
    EXPECT_EQ(log.Count("Rewarded ad failed to load with error code: NoFill"), 4);
    EXPECT_EQ(log.Count("Interstitial ad failed to load with error code: NoFill"), 4);

    // A later load that succeeds resets the count.
    Mediation().QueueLoadResults(AdFormat::Rewarded, {true});
    // The show is refused because nothing is ready yet, but it triggers the queued load. Two
    // frames later the video is there and the retry count is back at 0.
    bool answer = true;
    m->ShowRewardedVideo("", [&](bool v) { answer = v; });
    EXPECT_FALSE(answer);
    Frames(2);
    EXPECT_TRUE(m->IsRewardVideoAvailable());
    EXPECT_EQ(m->currentRetryRewardedVideo, 0);
}

struct RewardCase {
    AdShowOutcome outcome;
    bool answer;
};

class RewardedOutcomeTest : public AdManagerTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedOutcomeTest, AnswersOnceAfterTheVideoEnds) {
    auto m = Started();
    ASSERT_TRUE(m->IsRewardVideoAvailable());
    Mediation().SetShowOutcome(AdFormat::Rewarded, GetParam().outcome);
    Recorder().Clear();
    std::vector<bool> answers;
    m->ShowRewardedVideo("continue_popup", [&](bool v) { answers.push_back(v); });
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(m->IsAdsLeaveApp());
    // Eight frames cover the video, its answer and the next load. The vector would show a second
    // answer, for instance one for the reward and one for the close.
    Frames(8);
    EXPECT_EQ(answers, std::vector<bool>{GetParam().answer});
    ASSERT_FALSE(Recorder().Events().empty());
    EXPECT_EQ(Recorder().Events()[0].name, "show_applovin_reward_ads_at_continue_popup");
    // The next video is loaded.
    EXPECT_TRUE(m->IsRewardVideoAvailable());
}

// Only a completed video earns the reward. A video hidden before its reward or one that fails to
// display must still answer, with false.
INSTANTIATE_TEST_SUITE_P(Outcomes, RewardedOutcomeTest,
                         ::testing::Values(RewardCase{AdShowOutcome::Complete, true},
                                           RewardCase{AdShowOutcome::Skip, false},
                                           RewardCase{AdShowOutcome::HiddenBeforeReward, false},
                                           RewardCase{AdShowOutcome::DisplayFailed, false}));

TEST_F(AdManagerTest, RewardedImpressionIsReported) {
    auto m = Started();
    Recorder().Clear();
    m->ShowRewardedVideo("", [](bool) {});
    Frames(1);
    ASSERT_EQ(Recorder().Events().size(), 2u);
    EXPECT_EQ(Recorder().Events()[0].name, "show_applovin_reward_ads_at_");
    EXPECT_EQ(Recorder().Events()[1].name, "ad_impression");
    EXPECT_EQ(Recorder().Events()[1].parameters[3].value, rt::AnalyticsValue(std::string("Rewarded")));
}

// --- app-open adverts ------------------------------------------------------------------------

TEST_F(AdManagerTest, FirstAppOpenAdvertIsShownAtOnceAfterWalkingTheTiers) {
    AppOpen().SetUnitError("aoa-1", "no fill 1");
    AppOpen().SetUnitError("aoa-2", "no fill 2");
    rt::LogCapture log;
    auto m = Started();
    Frames(3);
    // One pass over the tiers, then tier 1 again once the shown advert is dismissed.
    EXPECT_EQ(AppOpen().LoadedUnits(), (std::vector<std::string>{"aoa-1", "aoa-2", "aoa-3", "aoa-1"}));
    const std::vector<std::string> expected = {
        "Start request Open App Ads Tier 1",
        "Failed to load the ad. (reason: no fill 1), tier 1",
        "Start request Open App Ads Tier 2",
        "Failed to load the ad. (reason: no fill 2), tier 2",
        "Start request Open App Ads Tier 3",
        "OpenAdsLoaded",
        "ShowOpenAds",
        "Displayed app open ad",
        "Recorded ad impression",
        "Received paid event. (currency: USD, value: 1500",
        "Closed app open ad",
        "Start request Open App Ads Tier 1",
    };
    // Each search starts at the line found before, so the order is checked while other lines may
    // stand in between. That is why the second tier 1 request has to come after the closing line.
    int at = 0;
    for (const auto& line : expected) {
        at = log.IndexOf(line, at);
        ASSERT_GE(at, 0) << line;
    }
    EXPECT_TRUE(m->showFirstOpen);
    EXPECT_EQ(AppOpen().ShowCount(), 1);
    // The advert loaded after the dismiss waits for a resume.
    Frames(3);
    EXPECT_TRUE(m->hasAppOpen());
    EXPECT_EQ(AppOpen().ShowCount(), 1);
}

TEST_F(AdManagerTest, AppOpenLoadsThatFailOnEveryTierStopUntilTheNextRequest) {
    AppOpen().SetFill(false, "nothing");
    auto m = Started();
    Frames(10);
    EXPECT_EQ(AppOpen().LoadedUnits(), (std::vector<std::string>{"aoa-1", "aoa-2", "aoa-3"}));
    // After the third tier fails the index goes back to 1 for the next request. A resume neither
    // shows an advert nor starts that request, so the list stays at three units.
    EXPECT_EQ(m->tierIndex, 1);
    EXPECT_FALSE(m->hasAppOpen());
    rt::Engine::Pause(true);
    rt::Engine::Pause(false);
    EXPECT_EQ(AppOpen().ShowCount(), 0);
    EXPECT_EQ(AppOpen().LoadedUnits().size(), 3u);
}

TEST_F(AdManagerTest, AnAppOpenAdvertThatFailsToPresentStillAnswersAndReloads) {
    AppOpen().SetShowOutcome(rt::AppOpenShowOutcome::FailToPresent);
    rt::LogCapture log;
    auto m = Started();
    Frames(3);
    EXPECT_TRUE(log.Contains("Failed to present the ad (reason: The ad failed to present.)"));
    EXPECT_EQ(AppOpen().LoadedUnits(), (std::vector<std::string>{"aoa-1", "aoa-1"}));
    EXPECT_FALSE(m->isShowingAd);
}

// --- resume -------------------------------------------------------------------------------------

TEST_F(AdManagerTest, ResumeShowsAnAppOpenAdvertUnderItsRules) {
    const auto start = Utc(2024, 3, 5, 12);
    rt::Calendar::SetFixed(start, 9h);
    auto m = Started();
    Frames(4);  // first advert shown and dismissed, the next one loaded
    ASSERT_TRUE(m->hasAppOpen());
    ASSERT_TRUE(m->IsAdsLeaveApp());  // set by the first advert
    // With nothing stored the last time counts as a day ago, so the five-second rule cannot block
    // the first resume.
    EXPECT_EQ(m->lastTimeRefocusShow(), start - 24h);

    // Coming back from an advert only clears the flag.
    rt::Engine::Pause(true);
    rt::Engine::Pause(false);
    EXPECT_FALSE(m->IsAdsLeaveApp());
    EXPECT_EQ(AppOpen().ShowCount(), 1);
    EXPECT_FALSE(rt::Store::HasKey("LastTimeRefocusShow"));

    // The flag is clear now, so this resume shows the loaded advert and stores the time: 12:00 UTC
    // plus nine hours is 21:00+09:00.
    rt::Engine::Pause(true);
    rt::Engine::Pause(false);
    EXPECT_EQ(AppOpen().ShowCount(), 2);
    EXPECT_EQ(rt::Store::GetString("LastTimeRefocusShow"), "2024-03-05T21:00:00.0000000+09:00");
    Frames(4);
    // The advert just shown has set the flag again. Left on, it would use up the next resume and
    // hide what the five-second rule does.
    m->SetIsAdsLeaveApp(false);

    // Within five seconds of the last attempt nothing happens, not even the stored time.
    rt::Calendar::Advance(4s);
    rt::Engine::Pause(false);
    EXPECT_EQ(AppOpen().ShowCount(), 2);
    EXPECT_EQ(rt::Store::GetString("LastTimeRefocusShow"), "2024-03-05T21:00:00.0000000+09:00");

    // 4 s plus 1 s makes exactly five, which is enough, so the limit itself counts as past. The
    // fixed clock moves only through Advance; the frames in between do not add to it.
    rt::Calendar::Advance(1s);
    rt::Engine::Pause(false);
    EXPECT_EQ(AppOpen().ShowCount(), 3);
    EXPECT_EQ(rt::Store::GetString("LastTimeRefocusShow"), "2024-03-05T21:00:05.0000000+09:00");
}

TEST_F(AdManagerTest, RefocusTimeTextUsesFixedSeparatorsAndReadsBack) {
    // The text has seven decimals and the rest is cut, not rounded: .123456789 becomes .1234567.
    // An offset can also change the date, as 02:30 less five and a half hours is 21:00 on the last
    // day of 2023.
    struct Case {
        rt::Calendar::TimePoint utc;
        std::chrono::seconds offset;
        const char* text;
    } cases[] = {
        {Utc(2024, 3, 5, 12) + 123456789ns, 9h, "2024-03-05T21:00:00.1234567+09:00"},
        {Utc(2024, 1, 1, 2, 30), -5h - 30min, "2023-12-31T21:00:00.0000000-05:30"},
        {Utc(2024, 2, 29, 23, 59), 0s, "2024-02-29T23:59:00.0000000+00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AdManager::FormatRefocusTime(c.utc, c.offset), c.text);
        auto back = AdManager::ParseRefocusTime(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(std::chrono::floor<std::chrono::microseconds>(*back),
                  std::chrono::floor<std::chrono::microseconds>(c.utc));
    }
    // Parsing is strict about more than the separators: 30 February, a text without an offset and
    // one with a trailing letter are refused as well.
    for (const char* bad : {"", "O", "05.03.2024 21.00.00", "2024-03-05T21.00.00.0000000+09.00",
                            "2024-02-30T21:00:00.0000000+09:00", "2024-03-05T21:00:00.0000000", "2024-03-05T21:00:00+09:00x"})
        EXPECT_FALSE(AdManager::ParseRefocusTime(bad)) << bad;
}

TEST_F(AdManagerTest, UnreadableStoredRefocusTimeCountsAsUnset) {
    const auto start = Utc(2024, 3, 5, 12);
    rt::Calendar::SetFixed(start, 9h);
    rt::Store::SetString("LastTimeRefocusShow", "05.03.2024 21.00.00");
    auto m = Started();
    EXPECT_EQ(m->lastTimeRefocusShow(), start - 24h);

    rt::DestroyImmediate(m->gameObjectRef());
    rt::Store::SetString("LastTimeRefocusShow", "2024-03-05T20:59:58.0000000+09:00");
    auto again = AddAdManager(SceneWith(MediationRecord()));
    EXPECT_EQ(again->lastTimeRefocusShow(), start - 2s);
}

// --- remote settings -----------------------------------------------------------------------------

TEST_F(AdManagerTest, RemoteRecordIsUsedAndStoredWithoutCarriageReturns) {
    AdsSetting remote = MediationRecord();
    remote.MaxClickBanner = 4;
    // The stored text has to equal ToJson exactly, so the trailing carriage return must be gone
    // before it is saved.
    Remote().SetServerValue("test_android", remote.ToJson() + "\r");
    rt::LogCapture log;
    AddAnalytics();
    auto scene = SceneWith(AdsSetting{});
    scene.isUseRemoteSettings = true;
    auto m = AddAdManager(scene);
    AddRemoteConfig();
    Frames(3);
    EXPECT_FALSE(m->curSetting());  // waiting for the publication
    Frames(8);
    ASSERT_TRUE(m->curSetting());
    EXPECT_EQ(*m->curSetting(), remote);
    EXPECT_EQ(rt::Store::GetString("AdsSetting"), remote.ToJson());
    EXPECT_TRUE(log.ContainsPart("Key test_android: {\"IsUseApplovin\":true,\"SDK_KEY_APPLOVIN\":\"***\""));
    for (const auto& line : log.texts()) EXPECT_EQ(line.find("secret-sdk-key"), std::string::npos) << line;
    EXPECT_TRUE(m->IsAdsInited);
}

TEST_F(AdManagerTest, RemoteOKeepsTheStoredRecordOrTheSceneOne) {
    Remote().SetServerValue("test_android", "O");
    AddAnalytics();
    auto scene = SceneWith(MediationRecord());
    scene.isUseRemoteSettings = true;
    auto m = AddAdManager(scene);
    AddRemoteConfig();
    Frames(10);
    ASSERT_TRUE(m->curSetting());
    EXPECT_EQ(*m->curSetting(), MediationRecord());
    EXPECT_EQ(rt::Store::GetString("AdsSetting"), MediationRecord().ToJson());
}

TEST_F(AdManagerTest, FailedFetchPublishesTheStoredRecordBack) {
    AdsSetting stored = MediationRecord();
    // Three records compete here, and only the stored one has a cap of 9, so that number shows
    // which was used.
    stored.MaxClickBanner = 9;
    rt::Store::SetString("AdsSetting", stored.ToJson());
    Remote().SetServerValue("test_android", AdsSetting{}.ToJson());
    Remote().SetFetchSucceeds(false);
    AddAnalytics();
    auto scene = SceneWith(AdsSetting{});
    scene.isUseRemoteSettings = true;
    auto m = AddAdManager(scene);
    AddRemoteConfig();
    Frames(10);
    ASSERT_TRUE(m->curSetting());
    EXPECT_EQ(m->curSetting()->MaxClickBanner, 9);
    EXPECT_EQ(rt::Store::GetString("AdsSetting"), stored.ToJson());
}

TEST_F(AdManagerTest, WithoutAPublicationNoAdvertStartsAndCallsStillAnswer) {
    Remote().SetDependencyStatus(rt::DependencyStatus::UnavailableMissing);
    AddAnalytics();
    auto scene = SceneWith(MediationRecord());
    scene.isUseRemoteSettings = true;
    auto m = AddAdManager(scene);
    AddRemoteConfig();
    Frames(10);
    EXPECT_FALSE(m->curSetting());
    int closed = 0;
    std::vector<bool> rewarded;
    m->ShowFull("", [&] { ++closed; });
    m->ShowRewardedVideo("", [&](bool v) { rewarded.push_back(v); });
    // Without a record the callbacks keep their usual timing: the video answers within the call,
    // the interstitial one frame later.
    EXPECT_EQ(rewarded, std::vector<bool>{false});
    EXPECT_FALSE(m->IsRewardVideoAvailable());
    Frames(1);
    EXPECT_EQ(closed, 1);
    m->HideBanner();
    EXPECT_TRUE(m->IsHideBanner);
    EXPECT_TRUE(Mediation().Calls().empty());
}

}  // namespace

namespace {

// The shipped scene settings with the shipped stand-in settings: the game's flows work.
TEST_F(AdManagerTest, ShippedSettingsRunTheGamesFlowsWithTheStandIns) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // The value is copied because a later setenv may change the text getenv points to. The pointer
    // itself is kept to tell an unset variable from an empty one when it is restored.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", PLK_TEST_BINARY_DIR "/xdg-services", 1);
    rt::Resources::SetRoots({PLK_TEST_SOURCE_DIR "/resources"});
    rt::ServiceStandIns::ConfigureFromResources();
    const auto scene = AdManager::SceneSettings::Load();
    const auto analytics = API::LogEvent::LogEventManager::SceneSettings::Load();
    rt::Resources::SetRoots({});
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    EXPECT_TRUE(scene.isUseRemoteSettings);
    EXPECT_TRUE(scene.isAutoLoadFull);
    EXPECT_TRUE(scene.androidSetting.IsUseApplovin);
    // A cap of 0 would keep videos from loading, as the test without caps shows, so the shipped
    // caps must be above it.
    EXPECT_GT(scene.androidSetting.MaxClickFull, 0);
    EXPECT_GT(scene.androidSetting.MaxClickVideo, 0);
    // Players get a quiet log; --debug-log turns it on for a run.
    EXPECT_FALSE(analytics.IsUseDebug);

    rt::GameObject::Create("LogEventManager")->AddComponent<API::LogEvent::LogEventManager>(analytics);
    auto m = AddAdManager(scene);
    AddRemoteConfig();
    Frames(12);
    ASSERT_TRUE(m->curSetting());
    EXPECT_EQ(*m->curSetting(), scene.androidSetting);
    EXPECT_TRUE(m->IsAdsInited);
    EXPECT_TRUE(Mediation().IsBannerShown(scene.androidSetting.BANNER_ID_APPLOVIN));
    ASSERT_TRUE(m->IsRewardVideoAvailable());

    std::vector<bool> rewarded;
    m->ShowRewardedVideo("continue_popup", [&](bool v) { rewarded.push_back(v); });
    int closed = 0;
    m->ShowFull("", [&] { ++closed; });
    Frames(6);
    EXPECT_EQ(rewarded, std::vector<bool>{true});
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Mediation().ShowCount(AdFormat::Interstitial), 1);
    rt::AnalyticsSink::Recorder()->OpenFile("");
}

}  // namespace
