#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/StaticClass.h"
#include "runtime/store/Store.h"
#include "services/ServicesTestSupport.h"

using API::RemoteConfig::RemoteConfigManager;

namespace {

class RemoteConfigManagerTest : public plk::test::ServicesTest {};

TEST_F(RemoteConfigManagerTest, PublishesOnceWithHandlersInSubscriptionOrder) {
    auto m = AddRemoteConfig();
    std::vector<std::string> calls;
    for (const char* name : {"a", "b", "c"})
        m->OnFetchComplete.Add([&calls, &m, name] {
            // The flag has to be set before the handlers run, because a handler may read it.
            EXPECT_TRUE(m->IsFetchComplete);
            calls.push_back(name);
        });
    Frames(2);
    EXPECT_FALSE(m->IsFetchComplete);
    EXPECT_TRUE(calls.empty());
    // Two frames were too few and eight in total are enough, so handlers added before stepping are
    // sure to be in time.
    Frames(6);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    int late = 0;
    // A handler added after publication isn't called retroactively; the twenty extra frames would
    // expose a second round.
    m->OnFetchComplete.Add([&] { ++late; });
    Frames(20);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(late, 0);
    // The full list, compared after 28 frames, also shows that no step is repeated.
    EXPECT_EQ(Remote().Calls(), (std::vector<std::string>{"CheckDependencies", "SetDefaults (3 keys)",
                                                          "Fetch (cache 0 s)", "Activate"}));
}

TEST_F(RemoteConfigManagerTest, DefaultsComeFromTheStoreUnderTheAdvertisingKey) {
    rt::Store::SetString("AdsSetting", R"({"MaxClickBanner":3})");
    StaticClass::SetMoreGameLink("https://example.com/old");
    auto scene = SceneWith(API::Ads::AdsSetting{});
    scene.androidRemoteKey = "plinkett_android";
    // The advertising manager is added first, so that its key is available when the defaults are
    // built. That key is both a name of its own and the prefix of the other two:
    // "plinkett_android" gives "plinkett_android_more_game_link".
    AddAdManager(scene);
    AddRemoteConfig();
    Frames(3);
    const rt::RemoteConfigDefaults expected = {
        {"plinkett_android", R"({"MaxClickBanner":3})"},
        {"plinkett_android_more_game_link", "https://example.com/old"},
        {"plinkett_android_notification_setting", "O"},
    };
    EXPECT_EQ(Remote().Defaults(), expected);
}

TEST_F(RemoteConfigManagerTest, WithoutAnythingStoredTheDefaultsAreOAndEmpty) {
    rt::LogCapture log;
    AddRemoteConfig();  // no advertising manager: the key falls back to its default
    Frames(3);
    const rt::RemoteConfigDefaults expected = {
        {"test_android", "O"}, {"test_android_more_game_link", ""}, {"test_android_notification_setting", "O"}};
    EXPECT_EQ(Remote().Defaults(), expected);
    EXPECT_TRUE(log.ContainsPart("no advertising manager"));
}

TEST_F(RemoteConfigManagerTest, MoreGamesLinkIsStoredWithoutCarriageReturns) {
    // The trailing carriage return must vanish from both the stored link and the logged value.
    Remote().SetServerValue("test_android_more_game_link", "https://example.com/more\r");
    rt::LogCapture log;
    AddRemoteConfig();
    Frames(8);
    EXPECT_EQ(StaticClass::MoreGameLink(), "https://example.com/more");
    EXPECT_TRUE(log.Contains("Key test_android_more_game_link: https://example.com/more"));
}

TEST_F(RemoteConfigManagerTest, AnEmptyRemoteLinkKeepsTheStoredOne) {
    for (bool fetchSucceeds : {true, false}) {
        SCOPED_TRACE(fetchSucceeds);
        rt::Store::OpenMemory();
        rt::Engine::Reset();
        rt::ServiceStandIns::Reset();
        StaticClass::SetMoreGameLink("https://example.com/kept");
        Remote().SetServerValue("test_android_more_game_link", "");
        Remote().SetFetchSucceeds(fetchSucceeds);
        auto m = AddRemoteConfig();
        Frames(8);
        // Completion is published even when the fetch fails, so waiting code is released in both
        // passes.
        EXPECT_TRUE(m->IsFetchComplete);
        EXPECT_EQ(StaticClass::MoreGameLink(), "https://example.com/kept");
    }
}

TEST_F(RemoteConfigManagerTest, UnavailableServicePublishesNothing) {
    Remote().SetDependencyStatus(rt::DependencyStatus::UnavailableUpdaterequired);
    rt::LogCapture log;
    auto m = AddRemoteConfig();
    int calls = 0;
    m->OnFetchComplete.Add([&] { ++calls; });
    Frames(20);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(m->IsFetchComplete);
    EXPECT_TRUE(log.Contains("RemoteConfig : the service is unavailable (UnavailableUpdaterequired)"));
    // The sequence stops at the dependency check: no defaults are sent and nothing is fetched.
    EXPECT_EQ(Remote().Calls(), std::vector<std::string>{"CheckDependencies"});
}

TEST_F(RemoteConfigManagerTest, SetDefaultHasNoEffectOnceTheDefaultsAreSent) {
    auto m = AddRemoteConfig();
    m->SetDefault("extra", "1");
    Frames(3);
    m->SetDefault("late", "2");
    // Four entries are "extra" plus the three built-in defaults; "late" reaches neither the
    // manager's list nor the service. The early entry keeps its place at the front.
    ASSERT_EQ(m->defaults().size(), 4u);
    EXPECT_EQ(m->defaults()[0].first, "extra");
    EXPECT_EQ(Remote().Defaults().size(), 4u);
}

TEST_F(RemoteConfigManagerTest, AManagerDestroyedWhileWaitingIgnoresLateAnswers) {
    auto m = AddRemoteConfig();
    // No frame has run yet, so the dependency check was already requested when the component was
    // added and its answer is still outstanding.
    rt::DestroyImmediate(m->gameObjectRef());
    Frames(10);  // the dependency answer arrives for a destroyed manager
    EXPECT_EQ(Remote().Calls(), std::vector<std::string>{"CheckDependencies"});
}

}  // namespace
