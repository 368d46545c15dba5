/*
 * Checks the profile's install ids, dates, versions, packed user-level word, frame-rate history
 * and daily counters. Most tests seed the store or the clock and then call a static accessor,
 * which may itself write defaults or corrected values back. Since the profile is static state,
 * Reset or Restart separates one case from the next. Two tests use a SQLite file to show what
 * survives a restart, and the others stay on the store the fixture provides.
 */
#include <regex>

#include "core/Profile.h"
#include "core/PlatformTestSupport.h"
#include "runtime/store/Store.h"

using Vornhale::Profile;

namespace {

// Keeps the whole message value, so a test can compare the shape of the payload as well as the
// number of messages.
class VersionProbe : public rt::Component {
    RT_COMPONENT(VersionProbe, rt::Component, "Test.VersionProbe")
public:
    static void BindHandlers(rt::HandlerTable& h) { h.Add("OnAppVersionChanged", &VersionProbe::OnAppVersionChanged); }
    void OnAppVersionChanged(const rt::Value& v) { received.push_back(v); }
    std::vector<rt::Value> received;
};

// Anchored at both ends: lower-case hex digits in groups of 8-4-4-4-12, then the suffix, with
// nothing around them.
const std::regex kGuidId("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}_GUID$");

class ProfileTest : public plk::test::PlatformTest {
protected:
    rt::Ref<VersionProbe> AddProbe() { return rt::GameObject::Create("Probe")->AddComponent<VersionProbe>(); }
    // Counts log texts that begin with the prefix. Searching backwards from position 0 can match
    // only at the start, so a text that mentions the name later is not counted.
    static int VersionLines(const rt::LogCapture& log) {
        int n = 0;
        for (const auto& t : log.texts())
            if (t.rfind("Profile.OnAppVersionChanged", 0) == 0) ++n;
        return n;
    }
};

TEST_F(ProfileTest, FirstStartThenUpdateRunOnTheSqliteStore) {
    // Comes before Init, since the ids and versions have to land in the file that Restart opens
    // again.
    OpenFileStore();
    // First start.
    {
        // The probe has to exist before Init, because the version message is sent during that
        // call.
        auto probe = AddProbe();
        rt::LogCapture log;
        Profile::Init();
        // With no earlier version stored there is nothing to compare, so a first start is not a
        // version change.
        EXPECT_FALSE(Profile::IsVersionChanged());
        EXPECT_EQ(VersionLines(log), 0);
        EXPECT_TRUE(probe->received.empty());
    }
    EXPECT_EQ(rt::Store::GetString("InstallVersion"), "1.0");
    EXPECT_EQ(rt::Store::GetString("CurrentVersion"), "1.0");
    const std::string uuid = Profile::UUID();
    EXPECT_EQ(rt::Store::PendingChanges(), 0u) << "the new install id is flushed at once";
    // Asked for after the flush check above, so that check covers the install id alone.
    const std::string adid = Profile::ADID();
    EXPECT_TRUE(std::regex_match(uuid, kGuidId)) << uuid;
    EXPECT_TRUE(std::regex_match(adid, kGuidId)) << adid;
    EXPECT_NE(uuid, adid) << "the device id is its own GUID";
    EXPECT_EQ(rt::Store::GetString("DeviceUniqueId"), adid);
    EXPECT_EQ(Profile::InstallTime(), At(2024, 3, 5, 7, 8, 9));
    // The date is stored in query-escaped form: spaces become plus signs and colons become %3a.
    EXPECT_EQ(rt::Store::GetString("InstallTime"), "2024-03-05+07%3a08%3a09+GMT");

    // The ids, the install version and time were flushed at once: they survive a crash.
    rt::Calendar::SetFixed(At(2024, 4, 1, 12));
    SetBundleVersion("1.1");
    // Closes the store without a Save, so whatever is read back below was flushed by the profile
    // itself.
    Restart();
    SetBundleVersion("1.1");
    {
        auto probe = AddProbe();
        rt::LogCapture log;
        Profile::Init();
        EXPECT_EQ(log.Count("Profile.OnAppVersionChanged 1.0 => 1.1"), 1);
        EXPECT_EQ(VersionLines(log), 1);
        ASSERT_EQ(probe->received.size(), 1u);
        // The payload is one array holding the old version and then the new one.
        EXPECT_EQ(probe->received[0], rt::Value(rt::Array{rt::Value("1.0"), rt::Value("1.1")}));
    }
    EXPECT_TRUE(Profile::IsVersionChanged());
    EXPECT_EQ(Profile::OldVersion(), "1.0");
    EXPECT_EQ(Profile::CurrentVersion(), "1.1");
    EXPECT_EQ(rt::Store::GetString("CurrentVersion"), "1.1");
    EXPECT_EQ(Profile::UUID(), uuid);
    EXPECT_EQ(Profile::ADID(), adid);
    EXPECT_EQ(Profile::InstallVersion(), "1.0");
    EXPECT_EQ(Profile::InstallTime(), At(2024, 3, 5, 7, 8, 9));
    // From 5 March to 1 April is 26 days to the end of the month and one more.
    EXPECT_EQ(Profile::DaysAfterInstall(), 27);
    // Puts the new CurrentVersion on disk. If it were lost, the next start would compare against
    // 1.0 and report the update again.
    ASSERT_TRUE(rt::Store::Save());

    // The next start on the same version reports nothing.
    Restart();
    SetBundleVersion("1.1");
    auto probe = AddProbe();
    rt::LogCapture log;
    Profile::Init();
    EXPECT_FALSE(Profile::IsVersionChanged());
    EXPECT_EQ(VersionLines(log), 0);
    EXPECT_TRUE(probe->received.empty());
}

TEST_F(ProfileTest, UnusableStoredFlagWordIsRewrittenAsTheDefault) {
    OpenFileStore();
    // Zero and a negative number stand for the unusable words. Both give way to 1024, which is 4
    // << 8, and four quarters make the frequency of 1 expected below.
    for (int stored : {0, -5}) {
        rt::Store::SetInt("Profile.userLv", stored);
        ASSERT_TRUE(rt::Store::Save());
        Restart();
        EXPECT_EQ(Profile::UserLv(), 1024) << stored;
        EXPECT_EQ(rt::Store::GetInt("Profile.userLv"), 1024) << stored;
        EXPECT_EQ(Profile::AdFrequency(), 1.0f);
        EXPECT_EQ(Profile::ToString(),
                  "SU(False) LL(False) LR(False) EC(False) AT(False) DA(False) EI(False) IW(False) FQ(1)");
    }
}

// A packed word and the exact summary text it must produce.
struct WordCase {
    int32_t word;
    const char* summary;
};

TEST_F(ProfileTest, SummaryTextShowsEachFlagAndTheFrequency) {
    // The frequency is counted in quarters and shifted above the low eight bits: 12 << 8 gives 3
    // and 1 << 8 gives 0.25. A word of flags alone therefore shows 0. BIG_MOUTH has no entry in
    // the summary, so that case looks as if no flag were set.
    const WordCase cases[] = {
        {12 << 8, "SU(False) LL(False) LR(False) EC(False) AT(False) DA(False) EI(False) IW(False) FQ(3)"},
        {Profile::SUPERUSER | (1 << 8),
         "SU(True) LL(False) LR(False) EC(False) AT(False) DA(False) EI(False) IW(False) FQ(0.25)"},
        {Profile::LOG_LOCAL | Profile::LOG_REMOTE | Profile::DUMMY_AD | (2 << 8),
         "SU(False) LL(True) LR(True) EC(False) AT(False) DA(True) EI(False) IW(False) FQ(0.5)"},
        {Profile::ENABLE_CHEAT | Profile::ECHO_INPUT | Profile::IAP_WHALE | (3 << 8),
         "SU(False) LL(False) LR(False) EC(True) AT(False) DA(False) EI(True) IW(True) FQ(0.75)"},
        {Profile::BIG_MOUTH, "SU(False) LL(False) LR(False) EC(False) AT(False) DA(False) EI(False) IW(False) FQ(0)"},
    };
    for (const auto& c : cases) {
        Profile::SetUserLv(c.word);
        EXPECT_EQ(Profile::ToString(), c.summary) << c.word;
        EXPECT_EQ(rt::Store::GetInt("Profile.userLv"), c.word);
    }
    // Relies on the BIG_MOUTH word being the last one the loop sets.
    EXPECT_TRUE(Profile::IsBigMouth());
}

TEST_F(ProfileTest, StoredInstallTimeRoundTrips) {
    // The clock is moved away from the stored date, so a result in 2024 can only come from the
    // store.
    rt::Calendar::SetFixed(At(2025, 1, 1));
    rt::Store::SetString("InstallTime", "2024-03-05+07%3a08%3a09+GMT");
    rt::LogCapture log;
    EXPECT_EQ(Profile::InstallTime(), At(2024, 3, 5, 7, 8, 9));
    EXPECT_EQ(Profile::InstallTimeStr(), "2024-03-05+07%3a08%3a09+GMT");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ProfileTest, UnreadableInstallTimeIsLoggedAndReplacedByNow) {
    // Each stored text breaks the expected form in its own way: another field order, no GMT, month
    // 13, missing leading zeros, hour 24, trailing text, and a year out of range. The second text
    // is the unescaped form that the log line quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"05%2f03%2f2024+07%3a08%3a09", "05/03/2024 07:08:09"},
        {"2024-03-05+07%3a08%3a09", "2024-03-05 07:08:09"},
        {"2024-13-05+07%3a08%3a09+GMT", "2024-13-05 07:08:09 GMT"},
        {"2024-3-5+7%3a8%3a9+GMT", "2024-3-5 7:8:9 GMT"},
        {"2024-03-05+24%3a00%3a00+GMT", "2024-03-05 24:00:00 GMT"},
        {"2024-03-05+07%3a08%3a09+GMT+x", "2024-03-05 07:08:09 GMT x"},
        {"9999-03-05+07%3a08%3a09+GMT", "9999-03-05 07:08:09 GMT"},
    };
    for (const auto& [stored, text] : cases) {
        // Drops the date accepted in the previous round, so the newly stored text is read.
        Profile::Reset();
        rt::Store::SetString("InstallTime", stored);
        rt::LogCapture log;
        EXPECT_EQ(Profile::InstallTime(), At(2024, 3, 5, 7, 8, 9)) << stored;
        EXPECT_TRUE(log.Contains(std::string("Profile.InstallTime parse Error : ") + text)) << stored;
        EXPECT_EQ(rt::Store::GetString("InstallTime"), "2024-03-05+07%3a08%3a09+GMT");
        EXPECT_EQ(rt::Store::PendingChanges(), 0u) << "flushed";
    }
}

// Stands in for the automation area's server component.
class AutomationProbe : public rt::Component {
    RT_COMPONENT(AutomationProbe, rt::Component, "AutomationProbe")
};

TEST_F(ProfileTest, TesterModeCreatesOnePersistingAutomationServer) {
    int made = 0;
    Profile::SetAutomationFactory([&made](rt::GameObject& server) {
        server.AddComponent<AutomationProbe>();
        ++made;
    });
    // The default word lacks the tester flag, so setting it must not create the server.
    Profile::SetUserLv(Profile::DEFAULT_USER_LV);
    EXPECT_FALSE(rt::GameObject::Find("AppiumServer"));

    Profile::SetUserLv(Profile::DEFAULT_USER_LV | Profile::AD_TEST);
    // The same word again has to find the existing server, which is why the factory count stays at
    // 1.
    Profile::SetUserLv(Profile::DEFAULT_USER_LV | Profile::AD_TEST);
    auto server = rt::GameObject::Find("AppiumServer");
    ASSERT_TRUE(server);
    EXPECT_TRUE(server->GetComponent<AutomationProbe>()) << "made by the automation factory";
    EXPECT_EQ(made, 1);
    // Find returns a single object and would hide a duplicate, so the roots are counted as well.
    int count = 0;
    for (auto& root : rt::AllRootObjects())
        if (root->name() == "AppiumServer") ++count;
    EXPECT_EQ(count, 1);

    rt::SceneManager::Register("Next", [] { rt::GameObject::Create("Other"); });
    // Loading a scene removes ordinary objects of the previous one, so the server must have been
    // marked to persist.
    ASSERT_TRUE(rt::SceneManager::LoadSceneNow("Next"));
    EXPECT_TRUE(server) << "survives the scene change";
}

TEST_F(ProfileTest, TesterModeWithoutAFactoryMakesTheObjectAloneAndSaysSo) {
    rt::LogCapture log;
    Profile::SetUserLv(Profile::DEFAULT_USER_LV | Profile::AD_TEST);
    auto server = rt::GameObject::Find("AppiumServer");
    ASSERT_TRUE(server);
    EXPECT_FALSE(server->GetComponent<AutomationProbe>());
    EXPECT_TRUE(log.Contains("Profile : tester mode without an automation server in this build"));
}

TEST_F(ProfileTest, StoredTesterWordStartsTheServerOnFirstUse) {
    rt::Store::SetInt("Profile.userLv", Profile::DEFAULT_USER_LV | Profile::AD_TEST);
    // This is the first access to the stored word. Loading it has the same effect as setting it,
    // so no call to SetUserLv is needed.
    EXPECT_TRUE(Profile::IsAdTest());
    EXPECT_TRUE(rt::GameObject::Find("AppiumServer"));
}

TEST_F(ProfileTest, FrameRateHistoryKeepsTheLast120Samples) {
    // An empty history yields 0 instead of a division by zero.
    EXPECT_EQ(Profile::FPS(), 0.0f);
    // One more sample than the history holds, so the value 1 drops out and the mean is (2 + 121) /
    // 2 = 61.5.
    for (int i = 1; i <= 121; ++i) Profile::UpdateFPSHistory(static_cast<float>(i));
    EXPECT_EQ(Profile::FPSSampleCount(), 120u);
    EXPECT_FLOAT_EQ(Profile::FPS(), 61.5f);  // the mean of 2..121
}

TEST_F(ProfileTest, DaysAfterInstallCountFromTheInstallDaysMidnight) {
    // Installed a minute before midnight: 30 seconds later is still day 0, while two minutes later
    // is day 1, although far less than 24 hours have passed.
    Profile::SetInstallTime(At(2024, 3, 5, 23, 59));
    rt::Calendar::SetFixed(At(2024, 3, 5, 23, 59, 30));
    EXPECT_EQ(Profile::DaysAfterInstall(), 0);
    rt::Calendar::SetFixed(At(2024, 3, 6, 0, 1));
    EXPECT_EQ(Profile::DaysAfterInstall(), 1);
}

TEST_F(ProfileTest, DailySessionCountStartsAgainEachUtcDay) {
    EXPECT_EQ(Profile::DailySessionCount(), 0);
    // Written by the read above, which stamps the current day next to the count.
    EXPECT_EQ(rt::Store::GetString("DailySessionCountDate"), "2024-03-05");
    Profile::SetDailySessionCount(3);
    EXPECT_EQ(Profile::DailySessionCount(), 3);
    rt::Calendar::SetFixed(At(2024, 3, 6, 0, 0, 1));
    // The stored day no longer matches, so the read discards the 3 and writes 0 back.
    EXPECT_EQ(Profile::DailySessionCount(), 0);
    EXPECT_EQ(rt::Store::GetInt("DailySessionCount"), 0);
}

TEST_F(ProfileTest, ServerReportIsDueWhenItsTimeIsMissingUnreadableOrPast) {
    EXPECT_TRUE(Profile::IsServerReportDate());
    rt::Store::SetString("UserStaticsReportTime", "next tuesday");
    EXPECT_TRUE(Profile::IsServerReportDate());
    // The coming midnight lies ahead of the pinned clock, so this is the one case that is not due.
    rt::Store::SetString("UserStaticsReportTime", "2024-03-06T00:00:00Z");
    EXPECT_FALSE(Profile::IsServerReportDate());
    // Lacks the T and the Z and lies eight minutes back, so the report is due whether the text is
    // refused or read as a past time.
    rt::Store::SetString("UserStaticsReportTime", "2024-03-05 07:00:00");
    EXPECT_TRUE(Profile::IsServerReportDate());
}

}  // namespace
