/*
 * Drives the platform facade on a headless engine, from start-up out of a template through
 * pausing, consent, links and alerts to quitting. The fixture clears the static state before each
 * test, pins the calendar to 2024-03-05 07:08:09 and selects the shipped resources, so a test that
 * needs the platform context has to run Init itself. Probe components record what the engine
 * delivers, while log captures, the key-value store and a fetch counter show the remaining
 * effects. Many expected texts contain the pinned time or the default device facts and change with
 * them.
 */
#include "core/Context.h"
#include "core/PlatformContext.h"
#include "core/PlatformTestSupport.h"
#include "core/StaticClass.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Screen.h"
#include "runtime/store/Store.h"

using Vornhale::Context;
using Vornhale::Module;
using Vornhale::Platform;

namespace {

// Keeps the argument of each OnGamePause message in arrival order, so a test can check the values
// and also that no message came twice.
class PauseProbe : public rt::Component {
    RT_COMPONENT(PauseProbe, rt::Component, "Test.PauseProbe")
public:
    // Messages are matched by this text, so a different spelling would compile and simply leave
    // the list empty.
    static void BindHandlers(rt::HandlerTable& h) { h.Add("OnGamePause", &PauseProbe::OnGamePause); }
    void OnGamePause(const rt::Value& v) { seen.push_back(v.asBool()); }
    std::vector<bool> seen;
};

// Counts the engine's quit callback. That is a virtual override, so unlike the pause probe this
// type registers no handler.
class QuitProbe : public rt::Component {
    RT_COMPONENT(QuitProbe, rt::Component, "Test.QuitProbe")
public:
    int quits = 0;

protected:
    void OnApplicationQuit() override { ++quits; }
};

class PlatformFacadeTest : public plk::test::PlatformTest {
protected:
    void InitPlatform() {
        // Installed before Init because Init already fetches once; set afterwards, the counters
        // expected below would be one short. The lambda holds the fixture's address and must not
        // run after the test object is gone.
        Platform::SetControlCenterFetch([this] { ++fetches; });
        Platform::Init();
        ASSERT_TRUE(Context::VHPlatform);
    }
    int fetches = 0;
};

// The line that opens and closes the start-up banner, kept here because the banner is compared as
// one exact text.
const std::string kRule(60, '=');

TEST_F(PlatformFacadeTest, InitCreatesOnePersistentHolderFromTheShippedTemplate) {
    rt::LogCapture log;
    InitPlatform();
    auto holder = Platform::Holder();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->name(), "__VornhalePlatform__");
    EXPECT_EQ(holder->scene(), rt::SceneManager::SurvivingScene());
    auto ctx = Platform::Info();
    EXPECT_EQ(ctx->gameObjectRef(), holder);
    EXPECT_EQ(ctx->appID, "plinkett");
    EXPECT_EQ(ctx->storeType, PlatformContext::StoreType::GoogleStore);
    // No dates were stored beforehand, so this start counts as the first run and the pinned time
    // is written as the install date.
    EXPECT_TRUE(ctx->isFirstRun);
    EXPECT_EQ(rt::Store::GetString("installed"), "2024-03-05T07:08:09Z");
    EXPECT_EQ(fetches, 1);

    // The banner is looked up from this entry onwards and has to be the very next one, so a log
    // line added between the two breaks the check.
    const int init = log.IndexOf("Initialize //Debugger");
    ASSERT_GE(init, 0);
    EXPECT_EQ(log.IndexOf(kRule + "\n\tplinkett (com.vornhale.unknown) Version: 1.0[r1/1]\n"
                                  "\tScreen - Width: 720, Height: 1280\n" + kRule, init), init + 1);

    // A repeated Init has to report itself and keep the first holder. Counting the context objects
    // catches a second one that Holder() would not reveal.
    Module::Init();
    EXPECT_TRUE(log.Contains("Multiple Module cctor() called"));
    EXPECT_EQ(Platform::Holder(), holder);
    EXPECT_EQ(rt::FindObjectsOfType<PlatformContext>().size(), 1u);
}

TEST_F(PlatformFacadeTest, MissingTemplateLeavesNoHolder) {
    auto empty = std::filesystem::temp_directory_path() / ("plk-empty-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    // Replaces the fixture's resource root before Init looks for the template. The folder name
    // carries the process id, so test processes running side by side do not share it.
    rt::Resources::SetRoots({empty.string()});
    rt::LogCapture log;
    Platform::Init();
    EXPECT_TRUE(log.Contains("No ModuleContext.json found in Resources folder!"));
    EXPECT_FALSE(Platform::Holder());
    EXPECT_FALSE(Context::VHPlatform);
    Platform::SetRecoverPoint("openurl");  // nothing to set, nothing breaks
    std::filesystem::remove_all(empty);
}

TEST_F(PlatformFacadeTest, RegisteredTemplateTakesPrecedence) {
    // The shipped template would give "plinkett" and GoogleStore, so "custom" and store type 4,
    // which reads as AmazonStore, prove which source was used. The object is created as "Built"
    // and still ends up with the holder's name, so Init renames what the factory returns.
    rt::Templates::Register("ModuleContext", [] {
        auto g = rt::GameObject::Create("Built");
        g->AddComponent<PlatformContext>(nlohmann::ordered_json{{"appID", "custom"}, {"storeType", 4}});
        return g;
    });
    Platform::Init();
    ASSERT_TRUE(Context::VHPlatform);
    EXPECT_EQ(Context::VHPlatform->appID, "custom");
    EXPECT_EQ(Context::VHPlatform->storeType, PlatformContext::StoreType::AmazonStore);
    EXPECT_EQ(Platform::Holder()->name(), "__VornhalePlatform__");
}

// A recover point silences one pause together with its resume: lastPlayed is still stored, but no
// message is sent and nothing is fetched. The resume clears the point, so the pause after it is
// announced again.
TEST_F(PlatformFacadeTest, PausesBecomeGamePausesUnlessARecoverPointIsSet) {
    InitPlatform();
    // One probe sits below the holder and one on a root of its own, which shows how far the
    // message travels.
    auto child = rt::GameObject::Create("Child", Platform::Holder());
    auto probe = child->AddComponent<PauseProbe>();
    auto outsider = rt::GameObject::Create("Outsider")->AddComponent<PauseProbe>();
    auto ctx = Platform::Info();

    rt::Engine::Pause(true);
    EXPECT_EQ(probe->seen, std::vector<bool>{true});
    EXPECT_EQ(rt::Store::GetString("lastPlayed"), "2024-03-05T07:08:09Z");
    rt::Engine::Pause(false);
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(fetches, 2) << "a resume from a game pause reads the control centre again";

    Platform::SetRecoverPoint("openurl");
    // Moving the clock makes the stored time 07:13:09, which proves that the silent pause wrote it
    // and that it is not left over from the first pause.
    rt::Calendar::Advance(std::chrono::minutes(5));
    rt::Engine::Pause(true);
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(rt::Store::GetString("lastPlayed"), "2024-03-05T07:13:09Z");
    rt::Engine::Pause(false);
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
    // Still two: one fetch from Init and one from the first resume.
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(ctx->recoverPoint, "");

    rt::Engine::Pause(true);
    EXPECT_EQ(probe->seen, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(outsider->seen.empty()) << "only the holder's tree hears it";
}

TEST_F(PlatformFacadeTest, StoredDatesAreReadBackAndUnreadableOnesAreReplaced) {
    rt::Store::SetString("lastPlayed", "2024-03-01T10:00:00Z");
    rt::Store::SetString("installed", "2024-01-02T03:04:05Z");
    InitPlatform();
    auto ctx = Platform::Info();
    EXPECT_FALSE(ctx->isFirstRun);
    EXPECT_EQ(ctx->lastPlayed, At(2024, 3, 1, 10));
    EXPECT_EQ(ctx->installed, At(2024, 1, 2, 3, 4, 5));
    EXPECT_EQ(rt::Store::GetString("installed"), "2024-01-02T03:04:05Z");

    // Texts in a culture's own form (older builds) are not dates.
    rt::Engine::Reset();
    // Clearing the statics lets the second InitPlatform run as a new start instead of being taken
    // for a repeated one.
    ResetProcess();
    rt::Store::SetString("lastPlayed", "3/1/2024 10:00:00 AM");
    rt::Store::SetString("installed", "02.01.2024 03:04:05");
    InitPlatform();
    ctx = Platform::Info();
    // Both keys exist, so this is not a first run even though neither text can be read. Each date
    // falls back to the pinned time, and the stored install date is rewritten in the readable
    // form.
    EXPECT_FALSE(ctx->isFirstRun);
    EXPECT_EQ(ctx->lastPlayed, At(2024, 3, 5, 7, 8, 9));
    EXPECT_EQ(ctx->installed, At(2024, 3, 5, 7, 8, 9));
    EXPECT_EQ(rt::Store::GetString("installed"), "2024-03-05T07:08:09Z");
}

TEST_F(PlatformFacadeTest, FrameRateIsSampledEveryTwoSeconds) {
    InitPlatform();
    // At 60 frames a second the first sample falls due after 120 frames. Five more leave room for
    // rounding and stay far from the second sample at 240.
    Frames(125);
    EXPECT_EQ(Vornhale::Profile::FPSSampleCount(), 1u);
    EXPECT_FLOAT_EQ(Vornhale::Profile::FPS(), 60.0f);
}

TEST_F(PlatformFacadeTest, EUTestComparesTheCountryCodeExactly) {
    // The codes are compared as exact two-letter upper-case texts, so "de", "DEU" and an empty
    // code are refused. GB counts as a member.
    const std::pair<const char*, bool> cases[] = {{"DE", true},  {"GB", true},  {"HR", true}, {"BE", true},
                                                  {"KR", false}, {"CH", false}, {"NO", false}, {"US", false},
                                                  {"de", false}, {"", false},   {"DEU", false}};
    for (const auto& [code, eu] : cases) {
        SetLocale(code);
        EXPECT_EQ(Platform::IsEU(), eu) << code;
    }
    // Uses the overload that takes a code, so the device locale left by the loop above does not
    // matter.
    for (const char* code : Platform::kEUCountries) EXPECT_TRUE(Platform::IsEU(code)) << code;
}

TEST_F(PlatformFacadeTest, OlderAgreementIsMigratedWhenRead) {
    for (const char* oldKey : {"GDPR_Agreed", "VH_TermsAgree"}) {
        // A new memory store for each old key, otherwise the TOS_Agreed value written in the first
        // round would answer for the second.
        rt::Store::OpenMemory();
        EXPECT_FALSE(Platform::IsTOSAgreed());
        rt::Store::SetInt(oldKey, 1);
        // The read itself migrates: it writes the new key as a word and sets both older keys to 1,
        // whichever of them was found.
        EXPECT_TRUE(Platform::IsTOSAgreed()) << oldKey;
        EXPECT_EQ(rt::Store::GetString("TOS_Agreed"), "yes");
        EXPECT_EQ(rt::Store::GetInt("GDPR_Agreed"), 1);
        EXPECT_EQ(rt::Store::GetInt("VH_TermsAgree"), 1);
        EXPECT_EQ(rt::Store::PendingChanges(), 0u) << "flushed";
    }
}

TEST_F(PlatformFacadeTest, WakingInTheEUMigratesTheOlderAgreement) {
    SetLocale("KR");
    rt::Store::SetInt("GDPR_Agreed", 1);
    InitPlatform();
    // Looks at the key directly, because asking IsTOSAgreed would carry out the migration that
    // must not have happened yet.
    EXPECT_FALSE(rt::Store::HasKey("TOS_Agreed"));

    // The old agreement outlives both resets, so the second start differs from the first in its
    // locale.
    rt::Engine::Reset();
    ResetProcess();
    SetLocale("FR");
    InitPlatform();
    EXPECT_EQ(rt::Store::GetString("TOS_Agreed"), "yes");
}

TEST_F(PlatformFacadeTest, ConsentChangesAreStoredAsWordsAndFlushed) {
    rt::LogCapture log;
    Platform::SetConsentAgree(Platform::CONSENT::Targeting_Ads_Agreed, false);
    EXPECT_EQ(rt::Store::GetString("Targeting_Ads_Agreed"), "no");
    EXPECT_FALSE(Platform::IsTargetingAdsAgreed());
    Platform::SetIsTargetingAdsAgreed(true);
    EXPECT_EQ(rt::Store::GetString("Targeting_Ads_Agreed"), "yes");
    EXPECT_TRUE(Platform::GetConsentAgree(Platform::CONSENT::Targeting_Ads_Agreed));
    // One notice for each change, whether it came through the general setter or the named one.
    EXPECT_EQ(log.Count("Platform::PlatformModulesGDPRStateChange"), 2);
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);
}

TEST_F(PlatformFacadeTest, TabletShapeIsFourByThreeUpToBelowSixteenByNine) {
    // The lower bound is included and the upper one is not: 4/3 passes while 1.3333 lies just
    // below it, and 1.7749 passes while 1.775 does not.
    const std::pair<float, bool> cases[] = {
        {4.0f / 3.0f, true}, {1.5f, true}, {1.7749f, true}, {1.775f, false}, {16.0f / 9.0f, false}, {1.3333f, false}, {0.5625f, false}};
    for (const auto& [aspect, tablet] : cases) EXPECT_EQ(StaticClass::IsIpadAspect(aspect), tablet) << aspect;
}

// The main camera's aspect decides, not the screen's: a camera with an aspect of its own, or
// drawing into part of the screen, does not share the screen's shape.
TEST_F(PlatformFacadeTest, TabletCheckReadsTheMainCamerasAspect) {
    rt::Screen::Set(720, 1280, 320);
    EXPECT_FALSE(StaticClass::IsIpad()) << "no main camera";
    auto go = rt::GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    auto cam = go->AddComponent<rt::Camera>();
    // The camera follows the 720 by 1280 screen here, and 0.5625 is below the tablet range.
    EXPECT_FALSE(StaticClass::IsIpad());
    cam->SetAspect(1.5f);
    EXPECT_TRUE(StaticClass::IsIpad());
    // Without this the camera would keep 1.5, and the next check would pass without reading the
    // new screen's 1024 / 768 = 1.33.
    cam->ResetAspect();
    rt::Screen::Set(1024, 768, 132);
    EXPECT_TRUE(StaticClass::IsIpad());
    cam->SetRect({0, 0, 1, 0.5f});  // the top half of a 4:3 screen is wider than 16:9
    EXPECT_FALSE(StaticClass::IsIpad());
}

TEST_F(PlatformFacadeTest, MoreGamesOpensOnlyWebLinksAndFallsBackToTheStorePage) {
    rt::LogCapture log;
    StaticClass::MoreGame();
    EXPECT_TRUE(log.Contains("LinkOpener: https://play.google.com/store/apps/details?id=com.vornhale.unknown"));
    EXPECT_EQ(rt::Store::GetInt("IsRate"), 1);

    // Removed so that its absence later shows that the refused link did not take the store page
    // path, which sets this key.
    rt::Store::DeleteKey("IsRate");
    log.Clear();
    StaticClass::SetMoreGameLink("file:///etc/passwd");
    StaticClass::MoreGame();
    EXPECT_TRUE(log.Contains("LinkOpener: refused file:///etc/passwd"));
    EXPECT_FALSE(rt::Store::HasKey("IsRate"));

    log.Clear();
    StaticClass::SetMoreGameLink("https://vornhale.example/more");
    StaticClass::MoreGame();
    EXPECT_TRUE(log.Contains("LinkOpener: https://vornhale.example/more"));
    EXPECT_EQ(rt::Store::GetString("MoreGame"), "https://vornhale.example/more");
}

TEST_F(PlatformFacadeTest, SystemAlertNamesItsRecoverPointAndIsAnswered) {
    InitPlatform();
    std::vector<bool> answers;
    // The recover point is set within the call, but the answer comes with the next frame, so the
    // captured list has to live until then.
    Platform::SystemAlert("Title", "Sure?", "Yes", "No", [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(Platform::Info()->recoverPoint, "alert");
    EXPECT_TRUE(answers.empty());
    Frames(1);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(PlatformFacadeTest, BroadcastReachesActiveRootsAndTheirActiveDescendants) {
    auto root = rt::GameObject::Create("Root");
    auto a = rt::GameObject::Create("A", root)->AddComponent<PauseProbe>();
    auto hiddenRoot = rt::GameObject::Create("Hidden");
    auto b = hiddenRoot->AddComponent<PauseProbe>();
    // An inactive root is passed over together with its own components, so the second probe must
    // stay empty.
    hiddenRoot->SetActive(false);
    rt::LogCapture log;
    Platform::BroadcastMessage("OnGamePause", rt::Value(true));
    Platform::BroadcastMessage("NoSuchMessage");
    EXPECT_EQ(a->seen, std::vector<bool>{true});
    EXPECT_TRUE(b->seen.empty());
    EXPECT_TRUE(log.lines().empty()) << "no receiver is required";
}

TEST_F(PlatformFacadeTest, ApplicationQuitNotifiesOnceStoresLastPlayedAndFlushes) {
    InitPlatform();
    // Sits on its own root outside the holder's tree; unlike a game pause, the quit callback
    // reaches it there.
    auto probe = rt::GameObject::Create("Q")->AddComponent<QuitProbe>();
    Vornhale::NativeInterface::ApplicationQuit();
    EXPECT_EQ(probe->quits, 1);
    EXPECT_EQ(rt::Store::GetString("lastPlayed"), "2024-03-05T07:08:09Z");
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);
    EXPECT_TRUE(rt::Engine::quitRequested());
    // A second quit request must not notify the components again.
    rt::Engine::Quit();
    EXPECT_EQ(probe->quits, 1);
}

TEST_F(PlatformFacadeTest, SafeCallbackSkipsAMissingFunction) {
    std::function<void(int, int)> none;
    // Calling an empty std::function throws, so the helper has to test it first; reaching the next
    // line is the check.
    Platform::SafeCallback(none, 1, 2);
    int sum = 0;
    std::function<void(int, int)> add = [&](int x, int y) { sum = x + y; };
    Platform::SafeCallback(add, 2, 3);
    EXPECT_EQ(sum, 5);
}

}  // namespace
