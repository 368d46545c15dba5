/*
 * Checks what the analytics manager sends by comparing recorded events with whole expected lists,
 * so a changed name, parameter or order fails. It also covers the debug switch that the manager
 * applies to the global log when it wakes, and the reading of its scene settings. The templates at
 * the end apply one rule to three services: the first component stays the instance, and a later
 * one removes itself at the next engine step.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/ServicesTestSupport.h"

using API::LogEvent::LogEventManager;

namespace {

class LogEventManagerTest : public plk::test::ServicesTest {};

TEST_F(LogEventManagerTest, WakingSwitchesTheWholeGameLogBySetting) {
    for (bool debug : {false, true}) {
        // Starts from the opposite value, so the check fails if waking leaves the log switch
        // alone.
        rt::Log::SetEnabled(!debug);
        rt::LogCapture log;
        auto go = rt::GameObject::Create("Analytics");
        // The object stays inactive while the component is added, so IsUseDebug is set before
        // waking reads it.
        go->SetActive(false);
        auto m = go->AddComponent<LogEventManager>();
        m->IsUseDebug = debug;
        go->SetActive(true);
        EXPECT_EQ(rt::Log::Enabled(), debug);
        rt::Log::Info("a line of another part");
        EXPECT_EQ(log.Contains("a line of another part"), debug);
        // Without this the second round's component would be a duplicate of the living instance.
        rt::DestroyImmediate(go);
    }
}

TEST_F(LogEventManagerTest, EventNamesAndParameters) {
    auto m = AddAnalytics();
    m->LogAnalyticsEvent("tutorial_done");
    // An empty place is still appended, which leaves the name ending in an underscore.
    m->OnAdShowLogEvent("", "full");
    m->OnAdShowLogEvent("continue_popup", "reward");
    m->OnAdClickLogEvent("Banner", "Admob", 12);
    m->OnLevelStartLogEvent("7");
    m->OnLevelCompleteLogEvent("7", 93.5);
    m->OnUseItemLog("fire", "12");
    const std::vector<rt::AnalyticsEvent> expected = {
        {"tutorial_done", {}},
        {"show_applovin_full_ads_at_", {}},
        {"show_applovin_reward_ads_at_continue_popup", {}},
        {"click_Admob_Banner_ads_click_time_12", {}},
        {"level_7_start", {}},
        {"level_7_complete", {{"play_time", 93.5}}},
        {"use_fire_level_12", {}},
    };
    EXPECT_EQ(Recorder().Events(), expected);
}

TEST_F(LogEventManagerTest, PaidImpressionCarriesSixParametersInOrder) {
    auto m = AddAnalytics();
    // The revenue 0.25 arrives as the number "value"; the currency and platform are fixed texts.
    m->OnMediationAdsRevenuePaid(rt::AdInfo{"unit-7", "SomeNetwork", 0.25}, "Banner");
    ASSERT_EQ(Recorder().Events().size(), 1u);
    const auto& e = Recorder().Events()[0];
    EXPECT_EQ(e.name, "ad_impression");
    const std::vector<rt::AnalyticsParameter> expected = {
        {"ad_platform", std::string("AppLovin")}, {"ad_source", std::string("SomeNetwork")},
        {"ad_unit_name", std::string("unit-7")},  {"ad_format", std::string("Banner")},
        {"currency", std::string("USD")},         {"value", 0.25},
    };
    EXPECT_EQ(e.parameters, expected);
    EXPECT_EQ(e.ToJsonLine(),
              R"({"name":"ad_impression","parameters":{"ad_platform":"AppLovin","ad_source":"SomeNetwork",)"
              R"("ad_unit_name":"unit-7","ad_format":"Banner","currency":"USD","value":0.25}})");
}

TEST_F(LogEventManagerTest, SceneSettingsAreReadByName) {
    auto s = LogEventManager::SceneSettings::FromJson(nlohmann::ordered_json::parse(R"({"IsUseDebug": true, "IsUseSocial": 1})"));
    EXPECT_TRUE(s.IsUseDebug);
    EXPECT_TRUE(s.IsUseSocial);  // a non-boolean keeps the default
    // A null document gives the defaults instead of failing.
    EXPECT_FALSE(LogEventManager::SceneSettings::FromJson(nlohmann::ordered_json()).IsUseDebug);
}

// --- the single service objects ----------------------------------------------------------------

template <class T>
rt::Ref<T> AddTo(const char* rootName, const char* childName = nullptr, const rt::Ref<rt::GameObject>& parent = {}) {
    // With a parent given, rootName is unused and may be null.
    rt::Ref<rt::GameObject> root = parent ? parent : rt::GameObject::Create(rootName);
    rt::Ref<rt::GameObject> holder = childName ? rt::GameObject::Create(childName, root) : root;
    return holder->AddComponent<T>();
}

template <class T>
void ExpectDuplicatesRemoveTheirOwnRoot() {
    // The instance sits directly on the root "First", so a sibling that removed its root would
    // destroy the instance as well.
    auto first = AddTo<T>("First");
    ASSERT_TRUE(T::Ins == first);
    auto dupRoot = rt::GameObject::Create("DuplicateRoot");
    auto dupChild = rt::GameObject::Create("Holder", dupRoot);
    auto dup = dupChild->AddComponent<T>();
    // A duplicate under the instance's own root removes only its own object.
    auto sibling = AddTo<T>(nullptr, "Sibling", first->gameObjectRef());
    // The duplicates are checked after a step, which gives their removal time to happen. A
    // reference to a destroyed object then tests false.
    rt::Engine::Step();
    EXPECT_FALSE(dupRoot);
    EXPECT_FALSE(sibling);
    EXPECT_TRUE(first);
    EXPECT_TRUE(T::Ins == first);
}

TEST_F(LogEventManagerTest, LaterDuplicatesOfEveryServiceRemoveTheirOwnRoot) {
    ExpectDuplicatesRemoveTheirOwnRoot<LogEventManager>();
    ExpectDuplicatesRemoveTheirOwnRoot<API::Ads::AdManager>();
    ExpectDuplicatesRemoveTheirOwnRoot<API::RemoteConfig::RemoteConfigManager>();
}

}  // namespace
