// The testers' panel: each button's status text and service call, with and without services.
#include <gmock/gmock.h>

#include "core/StaticClass.h"
#include "runtime/canvas/CanvasEvent.h"
#include "services/ServicesTestSupport.h"
#include "tools/debug_panel/TestPanelController.h"

namespace plk::test {
namespace {

using ::testing::ElementsAre;

// Presses the buttons of the testers' panel and reads the texts it shows, along with the events
// recorded and the values stored. A test that needs a service adds it before building the panel,
// then runs at least one frame before the first press. Some answers arrive within the press and
// others only frames later, so the place of each Frames call is part of what is checked.
class TestPanelControllerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        rt::AnalyticsSink::Reset();
    }
    // Presses a button the way the canvas does: a left-button pointer click on its object.
    static void Press(const rt::Ref<PanelButton>& button) {
        // Default event data stands for a left click; the last test has to set Right itself.
        rt::PointerEventData e;
        button->OnPointerClick(e);
    }
    static std::string Text(const rt::Ref<rt::Text>& t) { return t->text(); }
    static std::vector<std::string> Events() { return Recorder().Names(); }
};

TEST_F(TestPanelControllerTest, WithoutServicesTheButtonsOnlyChangeTheirTexts) {
    auto panel = TestPanelController::Build();
    Frames(1);
    // Pointers to members let one loop press different buttons of the same panel. RemoveAds comes
    // last, so its text is the one still expected after the extra frames below.
    const std::pair<rt::Ref<PanelButton> TestPanelController::*, const char*> ads[] = {
        {&TestPanelController::ShowBanner, "Click Show Banner"},
        {&TestPanelController::HideBanner, "Click Hide Banner"},
        {&TestPanelController::ShowFull, "Click Show Full"},
        {&TestPanelController::ShowReward, "Click Show Reward"},
        {&TestPanelController::ShowFullReward, "Click Show Full Reward"},
        {&TestPanelController::RemoveAds, "Ads Removed"},
    };
    for (const auto& [button, text] : ads) {
        Press((*panel).*button);
        EXPECT_EQ(Text(panel->AdsText), text);
    }
    const std::pair<rt::Ref<PanelButton> TestPanelController::*, const char*> logs[] = {
        {&TestPanelController::LogStartLevel, "Log Start Level Event"},
        {&TestPanelController::LogEndLevel, "Log End Level Event"},
        {&TestPanelController::LogUseItem, "Log Use Item Event"},
    };
    for (const auto& [button, text] : logs) {
        Press((*panel).*button);
        EXPECT_EQ(Text(panel->LogText), text);
    }
    // With an advertising manager, a later frame can replace the click's text, as "Show Full
    // Close" does in the advert test. Here nothing may.
    Frames(3);
    EXPECT_TRUE(Events().empty());
    // The text says that adverts are removed, yet nothing is stored without the manager. With it,
    // the same button stores 1.
    EXPECT_EQ(rt::Store::GetInt(StaticClass::REMOVE_ADS, 0), 0);
    EXPECT_EQ(Text(panel->AdsText), "Ads Removed");
    EXPECT_EQ(Text(panel->RemoteText), "");
}

TEST_F(TestPanelControllerTest, LogButtonsSendTheirEventsWithThePlayTime) {
    AddAnalytics();
    auto panel = TestPanelController::Build();
    Frames(30);
    Press(panel->LogEndLevel);  // before any start: the whole game time so far
    // No frame runs between the press and this reading, so both see the same time.
    const double whole = rt::Time::time();
    Press(panel->LogStartLevel);
    EXPECT_FLOAT_EQ(panel->levelStartTime, rt::Time::time());
    // At the test's frame step 60 frames last one second, which is the play time expected of the
    // second completion, events[2].
    Frames(60);
    Press(panel->LogEndLevel);
    Press(panel->LogUseItem);
    EXPECT_THAT(Events(),
                ElementsAre("level_test_complete", "level_test_start", "level_test_complete", "use_test_level_test"));
    const auto& events = Recorder().Events();
    ASSERT_EQ(events[0].parameters.size(), 1u);
    EXPECT_EQ(events[0].parameters[0].name, "play_time");
    EXPECT_NEAR(std::get<double>(events[0].parameters[0].value), whole, 1e-4);
    EXPECT_NEAR(std::get<double>(events[2].parameters[0].value), 1.0, 1e-4);
}

TEST_F(TestPanelControllerTest, AdvertButtonsCallTheAdvertisingManager) {
    auto ads =
        rt::GameObject::Create("AdManager")->AddComponent<API::Ads::AdManager>(API::Ads::AdManager::SceneSettings{});
    Frames(3);
    auto panel = TestPanelController::Build();
    Frames(1);
    // Without the mediation service a video answers "rewarded" at once.
    Press(panel->ShowReward);
    // Checked with no frame in between, so the reward answer has to come during the press itself.
    EXPECT_EQ(Text(panel->AdsText), "Show Reward Close With Reward");
    Press(panel->RemoveAds);
    EXPECT_EQ(Text(panel->AdsText), "Ads Removed");
    EXPECT_EQ(rt::Store::GetInt(StaticClass::REMOVE_ADS, 0), 1);
    Press(panel->ShowFull);
    // The full-screen advert answers later than the rewarded one: the click's text stands first,
    // and the closing text replaces it within three frames.
    EXPECT_EQ(Text(panel->AdsText), "Click Show Full");
    Frames(3);
    EXPECT_EQ(Text(panel->AdsText), "Show Full Close");
}

TEST_F(TestPanelControllerTest, APublishedRemoteConfigurationIsReported) {
    auto remote = AddRemoteConfig();
    auto panel = TestPanelController::Build();
    Frames(1);
    // One frame is too short for the fetch to finish, so the text must still be empty. This shows
    // that the panel reports the result and not the request.
    EXPECT_EQ(Text(panel->RemoteText), "");
    Frames(10);
    ASSERT_TRUE(remote->IsFetchComplete);
    EXPECT_EQ(Text(panel->RemoteText), "FetchComplete");
}

TEST_F(TestPanelControllerTest, ADisabledButtonIgnoresClicks) {
    auto panel = TestPanelController::Build();
    Frames(1);
    panel->ShowBanner->interactable = false;
    Press(panel->ShowBanner);
    rt::PointerEventData right;
    right.button = rt::PointerEventData::InputButton::Right;
    // A second button, still interactable, takes the right click, so only the mouse button can be
    // the reason that it is ignored.
    panel->HideBanner->OnPointerClick(right);
    EXPECT_EQ(Text(panel->AdsText), "");
}

}  // namespace
}  // namespace plk::test
