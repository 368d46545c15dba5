#include <fstream>

#include "core/Context.h"
#include "core/MultiLogin.h"
#include "core/PlatformContext.h"
#include "core/PlatformTestSupport.h"
#include "core/Share.h"
#include "runtime/store/Store.h"

using VHCommon::Share;

namespace {

class ShareTest : public plk::test::PlatformTest {
protected:
    // Changes one field of a copy and sets the whole record again, so the other device facts keep
    // their values.
    void SetBundleIdentifier(std::string id) {
        auto f = Vornhale::Native::LinuxExt::Facts();
        f.bundleIdentifier = std::move(id);
        Vornhale::Native::LinuxExt::SetFacts(f);
    }
};

TEST_F(ShareTest, FeedbackLinkCarriesTheInstallFacts) {
    Vornhale::Platform::Init();
    // Needs the context that Init creates. The spaces are removed from the id and not escaped,
    // giving PlinkettApp in the link.
    Vornhale::Context::VHPlatform->appID = "Plink ett App";
    rt::Store::SetString("DeviceUniqueId", "0a1b2c3d-0000-4000-8000-00000000abcd_GUID");
    SetBundleIdentifier("kr.co.vornhale");
    rt::LogCapture log;
    Share::SendFeedback();
    EXPECT_TRUE(log.Contains("bundleId"));
    EXPECT_TRUE(log.Contains("pubid : vornhale"));
    EXPECT_TRUE(log.Contains("LinkOpener: https://support.vornhale.example/faq/"
                             "?adid=0a1b2c3d-0000-4000-8000-00000000abcd_GUID&appid=PlinkettApp"
                             "&app_version=1.0&os=Android&pubid=vornhale"));
    EXPECT_EQ(Vornhale::Context::VHPlatform->recoverPoint, "support");
}

// The values contain characters with a meaning in a query. Unescaped, the app id would add a
// second os parameter, and the # in the device id would cut off everything after it.
TEST_F(ShareTest, QueryValuesAreEscaped) {
    Vornhale::Platform::Init();
    Vornhale::Context::VHPlatform->appID = "a&os=iOS";
    rt::Store::SetString("DeviceUniqueId", "x y&z=1#");
    auto f = Vornhale::Native::LinuxExt::Facts();
    f.bundleVersion = "1.0?beta";
    Vornhale::Native::LinuxExt::SetFacts(f);
    EXPECT_EQ(Share::FeedbackLink(), "https://support.vornhale.example/faq/?adid=x+y%26z%3d1%23&appid=a%26os%3diOS"
                                     "&app_version=1.0%3fbeta&os=Android&pubid=vornhale");
}

// Init is not called, so there is no context; the link is still built and keeps its appid
// parameter with no value.
TEST_F(ShareTest, WithoutAPlatformContextTheAppIdIsEmpty) {
    rt::Store::SetString("DeviceUniqueId", "id");
    EXPECT_EQ(Share::FeedbackLink(),
              "https://support.vornhale.example/faq/?adid=id&appid=&app_version=1.0&os=Android&pubid=vornhale");
}

TEST_F(ShareTest, PublisherIdComesFromTheIdentifiersParts) {
    // After com the second part is taken, and after kr.co the third. Other beginnings, missing
    // parts and the empty part in "com..x" give an empty id.
    const std::pair<const char*, const char*> cases[] = {
        {"com.vornhale.unknown", "vornhale"}, {"kr.co.vornhale.game", "vornhale"}, {"kr.co", ""},
        {"com", ""}, {"org.vornhale.game", ""}, {"", ""}, {"com..x", ""}};
    for (const auto& [id, pub] : cases) EXPECT_EQ(Share::GetPubId(id), pub) << id;
}

TEST_F(ShareTest, TermsPageUsesTheConfiguredSupportSite) {
    auto dir = std::filesystem::temp_directory_path() / ("plk-links-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(dir / "PlatformLinks.json") << R"({"supportSite": "https://help.example.org/"})";
    // The folder with the configured site comes first and wins over the shipped settings; the
    // shipped root stays in the list because Init needs its template.
    rt::Resources::SetRoots({dir.string(), std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
    Vornhale::Platform::Init();
    rt::LogCapture log;
    Share::ShowPrivacyPolicyNotice();
    EXPECT_TRUE(log.Contains("LinkOpener: https://help.example.org/faq/terms_private?os=Android"));
    EXPECT_EQ(Vornhale::Context::VHPlatform->recoverPoint, "privacypolicynotice");
    std::filesystem::remove_all(dir);
}

// --- login state ---------------------------------------------------------------------------------

TEST_F(ShareTest, LogOutWritesOnlyTheSentinelsAndFlushes) {
    OpenFileStore();
    rt::Store::SetString("GOOGLE_ID_TOKEN", "stale");
    rt::Store::SetString("FB_TOKEN", "stale");
    rt::Store::SetInt("DATA_SYNC_FIREBASE", 1);
    // Both tokens are stored, and Google takes precedence.
    EXPECT_EQ(MultiLogin::GetWhereLogin(), "google");
    MultiLogin::LogOut();
    Restart();  // nothing else saved: the sign-out itself was flushed
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(rt::Store::GetInt("DATA_SYNC_FIREBASE", -1), 0);
    EXPECT_EQ(rt::Store::GetString("GOOGLE_ID_TOKEN"), "NONE");
    EXPECT_EQ(rt::Store::GetString("GOOGLE_ACCESS_TOKEN"), "NONE");
    EXPECT_EQ(rt::Store::GetString("FB_TOKEN"), "NONE");
    EXPECT_EQ(rt::Store::GetString("DATASYNC_FB_USERID"), "none");
    EXPECT_EQ(rt::Store::GetString("PICTURE", "x"), "");
    EXPECT_EQ(rt::Store::GetString("FB_EMAIL", "x"), "");
    // The sentinel words are present as text but do not count as a login.
    EXPECT_EQ(MultiLogin::GetWhereLogin(), "none");
}

TEST_F(ShareTest, WhereLoginReadsTheStoredTokens) {
    EXPECT_EQ(MultiLogin::GetWhereLogin(), "none");
    rt::Store::SetString("FB_TOKEN", "t");
    EXPECT_EQ(MultiLogin::GetWhereLogin(), "fb");
    rt::Store::SetString("GOOGLE_ID_TOKEN", "t");
    EXPECT_EQ(MultiLogin::GetWhereLogin(), "google");
}

TEST_F(ShareTest, SignInIsAnsweredOnceOnTheNextFrameAndStoresNothing) {
    std::vector<bool> answers;
    // Compared again after the answer, to show that a failed sign-in adds no key.
    const size_t keys = rt::Store::KeyCount();
    MultiLogin::LoginFaceBook(true, [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(MultiLogin::isDataSync);
    EXPECT_TRUE(answers.empty());
    // More frames than the answer needs, so a repeated answer would show up in the list.
    Frames(3);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(rt::Store::KeyCount(), keys);
    ASSERT_EQ(rt::SocialLogin::Requests().size(), 1u);
    EXPECT_EQ(rt::SocialLogin::Requests()[0].provider, "fb");
    EXPECT_EQ(rt::SocialLogin::Requests()[0].permissions, (std::vector<std::string>{"public_profile", "email"}));
}

TEST_F(ShareTest, DataSyncLoginAnswersOnceWhateverTheStoredProvider) {
    std::vector<bool> answers;
    MultiLogin::LoginDataSync([&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty());
    Frames(3);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(rt::SocialLogin::Requests().empty()) << "no provider to sign in again with";

    rt::Store::SetString("FB_TOKEN", "t");
    MultiLogin::LoginDataSync([&](bool ok) { answers.push_back(ok); });
    Frames(3);
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    // The first call made no request, so this one belongs to the renewal with the stored token.
    ASSERT_EQ(rt::SocialLogin::Requests().size(), 1u);
    EXPECT_TRUE(rt::SocialLogin::Requests()[0].permissions.empty()) << "a stored session is renewed as it is";
}

}  // namespace
