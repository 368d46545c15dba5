#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "runtime/services/AdMediation.h"
#include "runtime/services/AnalyticsSink.h"
#include "runtime/services/AppOpenAds.h"
#include "runtime/services/AttributionSink.h"
#include "runtime/services/NativeAlert.h"
#include "runtime/services/RemoteConfigService.h"
#include "runtime/store/Resources.h"
#include "runtime/kernel/ServiceEvent.h"
#include "runtime/services/ServiceStandIns.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

class ServiceStandInsTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ServiceStandIns::Reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        ServiceStandIns::Reset();
        NativeAlert::Reset();  // ConfigureFromResources also sets the alert answer
    }
};

// --- events and answers --------------------------------------------------------------------------

TEST_F(ServiceStandInsTest, EventHandlersRunInOrderAndSurviveAFailingOne) {
    // Add gives back an id that Remove takes. Handlers may throw, add or remove while an event is
    // being raised, and the rest must still be called in order.
    ServiceEvent<int> ev;
    std::vector<std::string> calls;
    int second = 0;
    ev.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    second = ev.Add([&](int) { throw std::runtime_error("bad handler"); });
    // This handler adds one more while the event is being raised. The new one is left out of raise
    // 1 and first heard in raise 2.
    const int third = ev.Add([&](int v) {
        calls.push_back("c" + std::to_string(v));
        ev.Add([&](int) { calls.push_back("added"); });  // waits for the next raise
    });
    ev.Add([&](int v) {
        calls.push_back("d" + std::to_string(v));
        // Removes a handler that has already run in this raise, so "c1" is logged but "c2" is not.
        // The handler that the removed one added stays.
        ev.Remove(third);
    });
    LogCapture log;
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1", "d1"}));
    EXPECT_TRUE(log.Contains("Exception in an event handler: bad handler"));
    calls.clear();
    EXPECT_TRUE(ev.Remove(second));
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "d2", "added"}));
    // An empty handler is not stored, and the id 0 says so.
    EXPECT_EQ(ev.Add(nullptr), 0);
}

TEST_F(ServiceStandInsTest, AnswersComeOnALaterFrameThroughTheQueue) {
    std::vector<int> frames;
    ServiceAnswers::Later(1, [&] { frames.push_back(Time::frameCount()); });
    // A delay of 0 is treated like 1: the answer comes in frame 1 and not inside the call.
    ServiceAnswers::Later(0, [&] { frames.push_back(Time::frameCount()); });
    ServiceAnswers::Later(3, [&] { frames.push_back(Time::frameCount()); });
    EXPECT_TRUE(frames.empty());
    Frames(4);
    EXPECT_EQ(frames, (std::vector<int>{1, 1, 3}));
}

// --- mediation -----------------------------------------------------------------------------------

TEST_F(ServiceStandInsTest, MediationStartsLoadsAndShowsOnLaterFrames) {
    AdMediationStandIn& s = *AdMediation::StandIn();
    std::vector<std::string> seen;
    // The handlers are attached before the service is started, and all write to one list, so the
    // order across the different events can be compared.
    s.sdkInitialized.Add([&] { seen.push_back("ready"); });
    s.rewarded.loaded.Add([&](const std::string& u, const AdInfo&) { seen.push_back("loaded " + u); });
    s.rewarded.displayed.Add([&](const std::string&, const AdInfo&) { seen.push_back("displayed"); });
    s.rewarded.revenuePaid.Add(
        [&](const std::string&, const AdInfo& i) { seen.push_back("paid " + i.networkName + " " + i.adUnitId); });
    s.rewarded.rewardReceived.Add([&](const std::string&, const AdReward&, const AdInfo&) { seen.push_back("reward"); });
    s.rewarded.hidden.Add([&](const std::string&, const AdInfo&) { seen.push_back("hidden"); });

    LogCapture log;
    s.SetSdkKey("very-secret");
    s.InitializeSdk();
    // Nothing is reported inside InitializeSdk; the ready event needs a frame.
    EXPECT_TRUE(seen.empty());
    Frames(1);
    EXPECT_TRUE(s.IsInitialized());
    s.LoadRewardedAd("r");
    s.LoadRewardedAd("r");  // a second load of a running one is ignored
    // Loading also takes a frame, so the advert is not ready straight after the request.
    EXPECT_FALSE(s.IsRewardedAdReady("r"));
    Frames(1);
    EXPECT_TRUE(s.IsRewardedAdReady("r"));
    s.ShowRewardedAd("r");
    // Showing uses the advert up at once, before any event of the show has arrived.
    EXPECT_FALSE(s.IsRewardedAdReady("r"));
    Frames(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"ready", "loaded r", "displayed", "paid StandInNetwork r", "reward",
                                              "hidden"}));
    EXPECT_EQ(s.LoadCount(AdFormat::Rewarded), 1);
    // The key passed to SetSdkKey must not turn up in any log text.
    for (const auto& line : log.texts()) EXPECT_EQ(line.find("very-secret"), std::string::npos) << line;
    EXPECT_TRUE(log.Contains("AdMediation: ShowRewardedAd r"));
}

TEST_F(ServiceStandInsTest, MediationLoadResultsAndFailures) {
    AdMediationStandIn& s = *AdMediation::StandIn();
    std::vector<std::string> seen;
    s.interstitial.loaded.Add([&](const std::string&, const AdInfo&) { seen.push_back("loaded"); });
    s.interstitial.loadFailed.Add(
        [&](const std::string&, const AdError& e) { seen.push_back(std::string("failed ") + AdErrorCodeName(e.code)); });
    s.interstitial.displayFailed.Add([&](const std::string&, const AdError& e, const AdInfo&) {
        seen.push_back(std::string("display failed ") + AdErrorCodeName(e.code));
    });
    // A load before the start is answered with a failure, not kept until the service is ready. It
    // gives the first entry, "failed Unspecified".
    s.LoadInterstitial("f");  // before the service is started
    Frames(1);
    s.InitializeSdk();
    Frames(1);
    s.SetFill(AdFormat::Interstitial, false, AdErrorCode::NetworkTimeout);
    // Queued results go before the general fill setting and are used up one by one. The next load
    // succeeds; the one after it falls back to no fill and reports NetworkTimeout.
    s.QueueLoadResults(AdFormat::Interstitial, {true});
    s.LoadInterstitial("f");
    Frames(1);
    s.ShowInterstitial("f");
    s.LoadInterstitial("f");
    Frames(3);
    // The loaded advert was used by the first show and the second load failed, so this show has
    // nothing to present.
    s.ShowInterstitial("f");  // nothing ready
    Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"failed Unspecified", "loaded", "failed NetworkTimeout",
                                              "display failed FullscreenAdNotReady"}));
}

TEST_F(ServiceStandInsTest, MediationHeldShowsWaitForTheTest) {
    AdMediationStandIn& s = *AdMediation::StandIn();
    s.InitializeSdk();
    Frames(1);
    // Makes an advert available without going through a load.
    s.MakeReady(AdFormat::Rewarded, "r");
    s.SetShowOutcome(AdFormat::Rewarded, AdShowOutcome::Hold);
    std::vector<std::string> seen;
    s.rewarded.hidden.Add([&](const std::string&, const AdInfo&) { seen.push_back("hidden"); });
    s.rewarded.rewardReceived.Add([&](const std::string&, const AdReward&, const AdInfo&) { seen.push_back("reward"); });
    s.ShowRewardedAd("r");
    // Several frames pass to show that a held show does not finish by itself.
    Frames(5);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(s.HasHeldShow(AdFormat::Rewarded));
    // Finishing delivers the events inside this call, with no frame needed. This outcome puts the
    // hidden event before the reward, an order that callers have to cope with.
    EXPECT_TRUE(s.FinishHeldShow(AdFormat::Rewarded, AdShowOutcome::HiddenBeforeReward));
    EXPECT_EQ(seen, (std::vector<std::string>{"hidden", "reward"}));
    // The held show is gone after the first finish, so a second one has nothing to act on and
    // returns false.
    EXPECT_FALSE(s.FinishHeldShow(AdFormat::Rewarded, AdShowOutcome::Complete));
}

TEST_F(ServiceStandInsTest, MediationSettingsAreRead) {
    AdMediation::Configure(nlohmann::json::parse(R"({
        "answerDelayFrames": 2, "initializes": false, "networkName": "Net", "revenue": 0.5,
        "rewarded": {"fill": false, "error": "NoNetwork", "show": "skip"},
        "interstitial": {"show": "sideways"}})"));
    AdMediationStandIn& s = *AdMediation::StandIn();
    EXPECT_EQ(s.answerDelayFrames(), 2);
    s.InitializeSdk();
    // Five frames are more than the answer delay of 2, so the service is not merely late.
    Frames(5);
    EXPECT_FALSE(s.IsInitialized());  // a service that never reports ready
}

// --- app-open --------------------------------------------------------------------------------------

TEST_F(ServiceStandInsTest, AppOpenLoadsPerUnitAndShowsItsFiveEvents) {
    AppOpenAdsStandIn& s = *AppOpenAds::StandIn();
    // The error is tied to one unit id, so the load of "good" in the same frame is not affected.
    s.SetUnitError("bad", "No fill.");
    bool ready = false;
    s.Initialize([&] { ready = true; });
    EXPECT_FALSE(ready);
    Frames(1);
    EXPECT_TRUE(ready);

    std::shared_ptr<AppOpenAd> ad;
    std::vector<std::string> errors;
    // Serves both loads: a success brings an advert and a failure brings a text, and each ends up
    // in its own variable.
    auto keep = [&](std::shared_ptr<AppOpenAd> a, std::optional<std::string> e) {
        if (a) ad = a;
        if (e) errors.push_back(*e);
    };
    s.Load("bad", AdOrientation::Portrait, {}, keep);
    s.Load("good", AdOrientation::Portrait, {}, keep);
    Frames(1);
    EXPECT_EQ(errors, std::vector<std::string>{"No fill."});
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->unitId(), "good");

    std::vector<std::string> seen;
    // The handlers belong to this one advert object, so they can only be attached after the load
    // has delivered it.
    ad->presented.Add([&] { seen.push_back("presented"); });
    ad->impressionRecorded.Add([&] { seen.push_back("impression"); });
    ad->paid.Add([&](const AdValue& v) { seen.push_back("paid " + v.currencyCode + " " + std::to_string(v.valueMicros)); });
    ad->dismissed.Add([&] { seen.push_back("dismissed"); });
    ad->failedToPresent.Add([&](const std::string& m) { seen.push_back("failed " + m); });
    ad->Show();
    Frames(2);
    // The first show has used the advert up. This call therefore leads to the failure event, which
    // arrives a frame later, and to none of the other four again.
    ad->Show();  // an advert is shown once
    Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"presented", "impression", "paid USD 1500", "dismissed",
                                              "failed The ad has already been used."}));
}

// --- remote configuration -------------------------------------------------------------------------

TEST_F(ServiceStandInsTest, RemoteValuesPreferActivatedThenDefaults) {
    RemoteConfigStandIn& s = *RemoteConfigService::StandIn();
    // Puts the value on the pretended server only. Reading "k" gives the default until a fetch and
    // then an activation have taken place.
    s.SetServerValue("k", "server");
    bool defaultsSet = false;
    s.SetDefaults({{"k", "default"}, {"d", "only default"}}, [&] { defaultsSet = true; });
    Frames(1);
    ASSERT_TRUE(defaultsSet);
    EXPECT_EQ(s.GetString("k"), "default");
    EXPECT_EQ(s.GetString("missing"), "");

    bool fetched = false;
    s.Fetch(std::chrono::seconds(0), [&] { fetched = true; });
    // The status changes to Pending inside the call and to Success only with the answer a frame
    // later.
    EXPECT_EQ(s.lastFetchStatus(), LastFetchStatus::Pending);
    Frames(1);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(s.lastFetchStatus(), LastFetchStatus::Success);
    EXPECT_EQ(s.GetString("k"), "default");  // fetched, not yet active
    std::optional<bool> changed;
    s.Activate([&](bool c) { changed = c; });
    Frames(1);
    // The activation reports a change because the fetched values had not been active before.
    EXPECT_EQ(changed, std::optional<bool>(true));
    EXPECT_EQ(s.GetString("k"), "server");
    // The server has no value for "d", so its default still applies after the activation.
    EXPECT_EQ(s.GetString("d"), "only default");

    // A failed fetch keeps what was activated before.
    s.SetFetchSucceeds(false);
    // The new server value must not get through: the fetch fails, so "k" keeps the value activated
    // earlier.
    s.SetServerValue("k", "newer");
    s.Fetch(std::chrono::seconds(0), [] {});
    Frames(1);
    EXPECT_EQ(s.lastFetchStatus(), LastFetchStatus::Failure);
    EXPECT_EQ(s.GetString("k"), "server");
}

TEST_F(ServiceStandInsTest, ShippedSettingsConfigureTheStandIns) {
    // The shipped analytics settings name a file in the player's data folder: keep it in the build tree.
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied into a string because the pointer from getenv may no longer be valid after setenv.
    // Afterwards the pointer is only tested for null, to tell a variable that was not set from one
    // that was.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", PLK_TEST_BINARY_DIR "/xdg-standins", 1);
    Resources::SetRoots({PLK_TEST_SOURCE_DIR "/resources"});
    // XDG_DATA_HOME has to be changed before this call, since the analytics settings are applied
    // here. It is put back right afterwards, before any check can end the test early.
    ServiceStandIns::ConfigureFromResources();
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    RemoteConfigStandIn& s = *RemoteConfigService::StandIn();
    std::optional<DependencyStatus> status;
    s.CheckDependencies([&](DependencyStatus d) { status = d; });
    s.Fetch(std::chrono::seconds(0), [] {});
    Frames(1);
    // Fetched values can be read only after an activation, and each of the two answers takes a
    // frame, hence the two separate steps.
    s.Activate([](bool) {});
    Frames(1);
    EXPECT_EQ(status, std::optional<DependencyStatus>(DependencyStatus::Available));
    EXPECT_EQ(s.GetString("plinkett_android"), "O");
    EXPECT_EQ(s.GetString("plinkett_android_more_game_link"), "");
    EXPECT_EQ(NativeAlert::autoAnswer(), AlertAutoAnswer::Positive);
    Resources::SetRoots({});
    AnalyticsSink::Recorder()->OpenFile("");
}

TEST_F(ServiceStandInsTest, NativeAlertAnswerIsASettingOfHeadlessRuns) {
    const std::string dir = PLK_TEST_BINARY_DIR "/alert-settings";
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, which closes the file and
    // writes it out before the settings are read.
    std::ofstream(dir + "/NativeAlert.json") << R"({"autoAnswer": "negative"})";
    Resources::SetRoots({dir});
    ServiceStandIns::ConfigureFromResources();
    std::vector<std::string> pressed;
    NativeAlert::Show({"Quit", "Leave the editor?", "Yes", "No"},
                      [&](const AlertAnswer& a) { pressed.push_back(a.button); });
    Frames(2);
    // The negative answer presses the last of the four texts given to Show, "No".
    EXPECT_EQ(pressed, std::vector<std::string>{"No"});

    // Without the resource the answer stays as it was.
    std::filesystem::remove(dir + "/NativeAlert.json");
    ServiceStandIns::ConfigureFromResources();
    EXPECT_EQ(NativeAlert::autoAnswer(), AlertAutoAnswer::Negative);
    Resources::SetRoots({});
}

TEST_F(ServiceStandInsTest, DependencyStatusNamesReadBack) {
    // Walks the numeric values from 0 up to UnavailableOther, so it relies on the values having no
    // gaps and on that one being the last. A value placed after it would not be checked.
    for (int i = 0; i <= static_cast<int>(DependencyStatus::UnavailableOther); ++i) {
        const auto st = static_cast<DependencyStatus>(i);
        EXPECT_EQ(ParseDependencyStatus(DependencyStatusName(st)), std::optional<DependencyStatus>(st));
    }
    // An unknown name gives an empty result, not some default status.
    EXPECT_FALSE(ParseDependencyStatus("Maybe"));
}

// --- analytics and attribution ---------------------------------------------------------------------

TEST_F(ServiceStandInsTest, AnalyticsRecordsTypedParametersAndWritesJsonLines) {
    const std::string path = std::string(PLK_TEST_BINARY_DIR) + "/analytics-test.jsonl";
    // Clears what an earlier run may have left, since the whole content of the file is compared
    // below.
    std::remove(path.c_str());
    AnalyticsRecorder& r = *AnalyticsSink::Recorder();
    ASSERT_TRUE(r.OpenFile(path));
    LogCapture log;
    AnalyticsSink::LogEvent("plain");
    AnalyticsSink::LogEvent("level_7_complete", "play_time", 93.5);
    AnalyticsSink::LogEvent("mixed", {{"z", std::string("text")}, {"a", int64_t(3)}, {"m", 0.5}});
    ASSERT_EQ(r.Events().size(), 3u);
    // The parameters keep the order in which they were given, z, a, m, so index 1 is "a". It also
    // stays an integer and is written as 3, not 3.0.
    EXPECT_EQ(r.Events()[2].parameters[1].value, AnalyticsValue(int64_t(3)));
    r.OpenFile("");
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{R"({"name":"plain","parameters":{}})",
                                               R"({"name":"level_7_complete","parameters":{"play_time":93.5}})",
                                               R"({"name":"mixed","parameters":{"z":"text","a":3,"m":0.5}})"}));
    // The log carries the same JSON text as the line in the file.
    EXPECT_TRUE(log.Contains(std::string("Analytics: ") + lines[1]));
    std::remove(path.c_str());
}

// The events file follows the store the run uses, never the player's default data folder.
TEST_F(ServiceStandInsTest, AnalyticsFileGoesBesideTheStoreFileAndNowhereWithAStoreInMemory) {
    namespace fs = std::filesystem;
    // The process id gives runs at the same time a folder of their own.
    const fs::path dir = fs::temp_directory_path() / ("plk-analytics-" + std::to_string(::getpid()));
    const fs::path home = dir / "home", own = dir / "own";
    fs::create_directories(home);
    fs::create_directories(own);
    const char* oldHome = std::getenv("XDG_DATA_HOME");
    const std::string saved = oldHome ? oldHome : "";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    // Worked out while XDG_DATA_HOME points to the temporary home, so the check at the end looks
    // there and not in the folder of the person running the tests.
    const fs::path defaultFile = fs::path(Store::DefaultPath()).parent_path() / "analytics.jsonl";

    ASSERT_TRUE(Store::OpenFile((own / "store.db").string()));
    // Configured after the store is opened, because the bare file name is placed in the folder of
    // the current store file.
    AnalyticsSink::Configure(nlohmann::json{{"file", "analytics.jsonl"}});
    AnalyticsSink::LogEvent("beside");
    EXPECT_TRUE(fs::exists(own / "analytics.jsonl"));

    Store::OpenMemory();
    // With the store in memory there is no folder to put the file in. The events are still
    // recorded, which is why both names are in the recorder but only "beside" is in the file.
    AnalyticsSink::Configure(nlohmann::json{{"file", "analytics.jsonl"}});
    AnalyticsSink::LogEvent("nowhere");
    EXPECT_EQ(AnalyticsSink::Recorder()->Names(), (std::vector<std::string>{"beside", "nowhere"}));
    AnalyticsSink::Reset();
    std::ifstream in(own / "analytics.jsonl");
    std::string line, all;
    while (std::getline(in, line)) all += line + "\n";
    EXPECT_EQ(all, "{\"name\":\"beside\",\"parameters\":{}}\n");
    EXPECT_FALSE(fs::exists(defaultFile)) << defaultFile;

    if (oldHome)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(dir);
}

TEST_F(ServiceStandInsTest, AnalyticsRefusesFileNamesOutsideTheDataFolder) {
    // A step up to the parent folder, an absolute path, a backslash and the parent folder alone
    // are refused.
    for (const char* name : {"../escape.jsonl", "/tmp/abs.jsonl", "a\\b.jsonl", ".."}) {
        // A new capture for each name, so the message for one name cannot satisfy the check for
        // the next.
        LogCapture log;
        AnalyticsSink::Configure(nlohmann::json{{"file", name}});
        EXPECT_TRUE(log.ContainsPart("Analytics: refused file name")) << name;
    }
}

TEST_F(ServiceStandInsTest, AttributionRecordsEventsInOrder) {
    AttributionSink::Start("app");
    AttributionSink::TrackEvent("level_clear", {{"level", "7"}, {"stars", "3"}});
    // Starting the service adds no event of its own, so the tracked one is the only entry.
    ASSERT_EQ(AttributionSink::Recorder()->Events().size(), 1u);
    EXPECT_EQ(AttributionSink::Recorder()->Events()[0],
              (AttributionEvent{"level_clear", {{"level", "7"}, {"stars", "3"}}}));
    // Switching the sink off drops later events but keeps those already recorded, so the size
    // stays at 1.
    AttributionSink::Configure(nlohmann::json{{"enabled", false}});
    AttributionSink::TrackEvent("ignored");
    EXPECT_EQ(AttributionSink::Recorder()->Events().size(), 1u);
}

}  // namespace
