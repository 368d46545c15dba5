/*
 * Drives the prompt popups through the scene: each test shows a popup by name, sends it the
 * message its button would send, runs frames until the animations end, and then checks what is
 * open, which sounds played and what was stored. The shared fixture builds the popups under one
 * root, catches outgoing links in a vector and supplies the user record that the handlers mark. A
 * derived fixture adds a stored sign-in and a scripted cloud, so that the connect flow can be
 * followed through login and sync to its toast or its failure popup. The closing test needs no
 * fixture and checks registration alone.
 */
#include "liveops/PromptPopups.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Context.h"
#include "core/GameParts.h"
#include "core/LinuxExt.h"
#include "core/NativeInterface.h"
#include "core/Platform.h"
#include "core/PlatformContext.h"
#include "core/Profile.h"
#include "data/DataContainer.h"
#include "data/Root.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/services/LinkOpener.h"
#include "runtime/services/SocialLogin.h"
#include "runtime/store/Store.h"
#include "scene/Scene.h"
#include "screens/ScreensFixture.h"
#include "screens/SmallPopups.h"
#include "ui/RecordingAudio.h"

namespace {

using plk::test::ScreensTest;

class PromptPopupsTest : public ScreensTest {
protected:
    // The static state is cleared before the base fixture runs and again after its teardown, so a
    // test neither inherits nor leaves any. All popups hang under popupRoot before InitScenes, and
    // from then on the tests reach them by name only.
    void SetUp() override {
        rt::Resets::Reset();
        ScreensTest::SetUp();
        audio = &plk::test::RecordingAudio::Install();
        tree = std::make_shared<Data::Root>();
        // StoredReviewed looks up the saved record under this same key, so the two must change
        // together.
        tree->userdata->key = "userdata";
        DataContainer::SetData(tree);
        Liveops::BuildHavingFunPopup(popupRoot);
        Liveops::BuildRatePopup(popupRoot);
        Liveops::BuildHavingFunCompletePopup(popupRoot);
        Liveops::BuildFeedBackPopup(popupRoot);
        Liveops::BuildSaveYourProgressPopup(popupRoot);
        Screens::BuildToastPopup(popupRoot);
        Screens::BuildDataSyncFailPopup(popupRoot);
        InitScenes();
        rt::LinkOpener::SetMode(rt::LinkOpener::Mode::Launch);
        // Takes the place of launching a browser. Only the last argument is kept, because that is
        // where the address stands, and returning true reports the launch as done. The lambda
        // holds this, so it must not run after the fixture is gone.
        rt::LinkOpener::SetSpawner([this](const std::vector<std::string>& argv) {
            links.push_back(argv.back());
            return true;
        });
    }
    void TearDown() override {
        plk::test::RecordingAudio::Uninstall();
        // The container is static and would otherwise carry this test's data into the next one.
        DataContainer::SetData(nullptr);
        ScreensTest::TearDown();
        rt::Resets::Reset();
    }
    // Opens `name` and waits for its show to end.
    void Open(const std::string& name) {
        // Cleared first because one test may open several popups in turn; a true left over from
        // the previous one would let a check for the close pass without any callback.
        closed = false;
        result.reset();
        // A failed ASSERT in a helper returns from the helper only, so the calling test would run
        // on.
        ASSERT_TRUE(Scene::ShowPopup(name, {}, [this](const rt::Value& r) {
            closed = true;
            result = r;
        }));
        Frames(45);
        // The sounds of the opening are dropped here, so that Played reports just what the message
        // sent afterwards caused.
        audio->played.clear();
    }
    // Goes to the popup object by method name, without any pointer input. The popup must already
    // be built, as the lookup is dereferenced at once.
    static void Send(const std::string& popup, const std::string& message) {
        Scene::FindPopupMember(popup)->SendMessage(message, {}, true);
    }
    // Filters the recorded sounds but keeps their order and their repeats, so a sound played twice
    // makes the comparison fail.
    std::vector<std::string> Played(const std::vector<std::string>& keep) const {
        std::vector<std::string> out;
        for (const auto& c : audio->played)
            if (std::find(keep.begin(), keep.end(), c) != keep.end()) out.push_back(c);
        return out;
    }
    static std::string Toast() {
        auto toast = Scene::FindPopupMember("ToastPopup")->GetComponent<ToastPopupHandler>();
        return toast->messageText->text();
    }
    bool Reviewed() const { return tree->userdata->record().isOpendReview; }
    static bool StoredReviewed() {
        // Matches the serialised text exactly, with no space after the colon; a change in how the
        // record is written out would show up here as a missing mark.
        return rt::Store::GetString("userdata").find("\"isOpendReview\":true") != std::string::npos;
    }

    plk::test::RecordingAudio* audio = nullptr;
    std::shared_ptr<Data::Root> tree;
    std::vector<std::string> links;
    bool closed = false;
    // Being optional, it tells a callback that never ran (no value) from one that ran and
    // delivered a none value.
    std::optional<rt::Value> result;
};

TEST_F(PromptPopupsTest, EachButtonClosesWithoutAResultAndOpensWhatFollows) {
    struct Case {
        const char* popup;
        const char* message;
        const char* next;  // the popup shown after the close, or empty
        bool click;        // the back key closes without the click
    } cases[] = {
        {"HavingFunPopup", "OnClickReview", "RatePopup", true},
        {"HavingFunPopup", "OnClickMail", "", true},
        {"HavingFunPopup", "OnClickClose", "", true},
        {"HavingFunPopup", "OnEscape", "", false},
        {"RatePopup", "OnClickOk", "HavingFunCompletePopup", true},
        {"RatePopup", "OnClickClose", "", true},
        {"RatePopup", "OnEscape", "", false},
        {"HavingFunCompletePopup", "OnClickClose", "", true},
        {"HavingFunCompletePopup", "OnEscape", "", false},
        {"FeedBackPopup", "OnClickMail", "HavingFunCompletePopup", true},
        {"FeedBackPopup", "OnClickClose", "", true},
        {"FeedBackPopup", "OnEscape", "", false},
        {"SaveYourProgressPopup", "OnClickClose", "", true},
        {"SaveYourProgressPopup", "OnEscape", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.popup) + " " + c.message);
        Open(c.popup);
        ASSERT_TRUE(Scene::IsPopupOpen(c.popup));
        Send(c.popup, c.message);
        Frames(40);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(Scene::IsPopupOpen(c.popup));
        // Two separate facts: the callback ran at all, and what it handed over was none.
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->isNone()) << result->ToString();
        const std::vector<std::string> sounds = Played({"common_button", "popup_out"});
        // Whole vectors are compared, so the click has to come before the closing sound, and
        // neither may be doubled.
        if (c.click)
            EXPECT_EQ(sounds, (std::vector<std::string>{"common_button", "popup_out"}));
        else
            EXPECT_EQ(sounds, (std::vector<std::string>{"popup_out"}));
        // The entry is a string literal and never null, so looking at its first character is
        // enough to tell whether a popup should follow.
        if (*c.next) {
            Frames(30);  // the next one's show
            EXPECT_TRUE(Scene::IsPopupOpen(c.next));
            EXPECT_EQ(Scene::CurrentPopup().get(), Scene::FindPopupMember(c.next).get());
            // Exactly one, since the first popup's own opening sound was cleared in Open.
            EXPECT_EQ(Played({"popup_in"}), std::vector<std::string>{"popup_in"});
            // Closes the follow-up too, so that the next case starts from a scene with no popup
            // open.
            Send(c.next, "OnEscape");
            Frames(40);
        }
        EXPECT_FALSE(Scene::IsPopupOpen());
    }
}

TEST_F(PromptPopupsTest, TheRatingRoadOpensTheEscapedStorePageAndMarksTheReview) {
    auto facts = Vornhale::Native::LinuxExt::Facts();
    // Holds a space, an ampersand and an equals sign, which must arrive in the link as +, %26 and
    // %3d. Unescaped, the tail would read as a second query parameter.
    facts.bundleIdentifier = "com.vornhale.plink ett&x=1";
    Vornhale::Native::LinuxExt::SetFacts(facts);
    Open("HavingFunPopup");
    Send("HavingFunPopup", "OnClickReview");
    Frames(45);
    ASSERT_TRUE(Scene::IsPopupOpen("RatePopup"));
    EXPECT_TRUE(links.empty());
    EXPECT_FALSE(Reviewed());

    Send("RatePopup", "OnClickOk");
    // Checked before any frame runs: the link opens within the click itself and does not wait for
    // the closing animation.
    EXPECT_EQ(
        links,
        (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.vornhale.plink+ett%26x%3d1"}));
    EXPECT_EQ(rt::Store::GetInt("IsRate", 0), 1);
    Frames(45);
    ASSERT_TRUE(Scene::IsPopupOpen("HavingFunCompletePopup"));
    // Asserted only now, because it is the thanks popup that sets the mark, not the click on the
    // store button.
    EXPECT_TRUE(Reviewed());
    EXPECT_TRUE(StoredReviewed());
}

TEST_F(PromptPopupsTest, MailOnTheHavingFunQuestionOnlyClosesIt) {
    Open("HavingFunPopup");
    Send("HavingFunPopup", "OnClickMail");
    Frames(45);
    EXPECT_FALSE(Scene::IsPopupOpen());
    EXPECT_TRUE(links.empty());
    EXPECT_FALSE(Reviewed());
    EXPECT_EQ(rt::Store::GetInt("IsRate", 0), 0);
}

TEST_F(PromptPopupsTest, FeedbackOpensTheSupportPageWithEscapedFactsThenThanks) {
    // Has to come before the next statement, which writes through the platform object, and is
    // undone at the end of the test.
    Vornhale::Platform::Init();
    // Spaces, the query's own separators and non-ASCII letters in every value that carries text.
    Vornhale::Context::VHPlatform->appID = "Plïnk & Co=1";
    rt::Store::SetString("DeviceUniqueId", "ad id&os=iOS");
    auto facts = Vornhale::Native::LinuxExt::Facts();
    facts.bundleVersion = "2.0 β=?";
    facts.bundleIdentifier = "com.vornhale.plinkett";
    Vornhale::Native::LinuxExt::SetFacts(facts);

    Open("FeedBackPopup");
    Send("FeedBackPopup", "OnClickMail");
    // Non-ASCII letters are escaped byte by byte from their UTF-8 form, in lower-case hex: ï
    // becomes %c3%af and β becomes %ce%b2. The bundle identifier set above does not appear in this
    // link.
    EXPECT_EQ(links, (std::vector<std::string>{"https://support.vornhale.example/faq/?adid=ad+id%26os%3diOS"
                                               "&appid=Pl%c3%afnk%26Co%3d1&app_version=2.0+%ce%b2%3d%3f"
                                               "&os=Android&pubid=vornhale"}));
    Frames(45);
    EXPECT_FALSE(Scene::IsPopupOpen("FeedBackPopup"));
    ASSERT_TRUE(Scene::IsPopupOpen("HavingFunCompletePopup"));
    // The thanks marks the review whoever opened it.
    EXPECT_TRUE(Reviewed());
    EXPECT_TRUE(StoredReviewed());
    Vornhale::Platform::Reset();
}

TEST_F(PromptPopupsTest, ThanksWithoutUserDataWarnsAndStillShows) {
    // Taken away after the popups were built, so the handler meets the missing data while it is
    // being shown. It has to log and carry on.
    DataContainer::SetData(nullptr);
    rt::LogCapture log;
    Open("HavingFunCompletePopup");
    EXPECT_TRUE(Scene::IsPopupOpen("HavingFunCompletePopup"));
    EXPECT_TRUE(log.ContainsPart("no user data"));
}

// Adds the two outside parties of the connect flow, the sign-in and the cloud, each with an answer
// chosen by the test.
class SaveYourProgressTest : public PromptPopupsTest {
protected:
    // A stored sign-in of the second provider, which the data-sync sign-in renews.
    static void SignedInWithFb(bool answer) {
        rt::Store::SetString("FB_TOKEN", "stored");
        rt::SocialLogin::SetAnswer(answer);
    }
    // A cloud that answers each request with `answer`, `times` times.
    void FakeCloud(bool answer, int times = 1) {
        // Answers synchronously, inside the request. The counter goes up once per request, not per
        // answer, so two answers to one request still leave it at 1.
        Liveops::CloudSync::Install([this, answer, times](Liveops::CloudSync::Done done) {
            ++syncs;
            for (int i = 0; i < times; ++i) done(answer);
        });
    }
    // Runs no frames after the click, which lets a caller look at the lock and the click sound
    // before the flow moves on.
    void Connect() {
        Open("SaveYourProgressPopup");
        Send("SaveYourProgressPopup", "OnClickConnect");
    }
    // The end state shared by a failed login and a failed sync: the lock is released, the failure
    // popup has replaced the prompt, and nothing is marked as synced.
    void ExpectFailed() {
        EXPECT_FALSE(Scene::IsLocked());
        EXPECT_FALSE(Scene::IsPopupOpen("SaveYourProgressPopup"));
        EXPECT_TRUE(Scene::IsPopupOpen("DataSyncFailPopup"));
        EXPECT_FALSE(Scene::IsPopupOpen("ToastPopup"));
        EXPECT_EQ(rt::Store::GetInt("DATA_SYNC_FIREBASE", 0), 0);
        // Compares pointers: the very same root must still be in place, whereas a successful sync
        // swaps it for a newly loaded one.
        EXPECT_EQ(DataContainer::Data(), tree);
        EXPECT_FALSE(tree->userdata->record().showDataSyncPopupAfterRate);
    }
    int syncs = 0;
};

TEST_F(SaveYourProgressTest, WithoutAStoredSignInTheLoginFailsAndSaysSo) {
    rt::LogCapture log;
    Connect();
    EXPECT_TRUE(Scene::IsLocked());
    EXPECT_EQ(Played({"common_button"}), std::vector<std::string>{"common_button"});
    Frames(45);
    EXPECT_TRUE(log.Contains("<color=cyan>OnCloseLogin: False</color>"));
    EXPECT_EQ(syncs, 0);
    ExpectFailed();
}

TEST_F(SaveYourProgressTest, ASyncFailureLeavesEverythingAsItWas) {
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "failing cloud" : "no cloud linked");
        // Removes the cloud installed by the first pass, so the second really runs without one.
        // The flow must then still finish, with False, instead of staying locked.
        Liveops::CloudSync::Reset();
        if (installed) FakeCloud(false);
        SignedInWithFb(true);
        rt::LogCapture log;
        Connect();
        Frames(45);
        EXPECT_TRUE(log.Contains("<color=cyan>OnCloseLogin: True</color>"));
        EXPECT_TRUE(log.Contains("<color=cyan>OnFinishSync: False</color>"));
        ExpectFailed();
        // Dismisses the failure popup, since the second pass has to start from an empty scene.
        Send("DataSyncFailPopup", "OnClickOk");
        Frames(45);
        ASSERT_FALSE(Scene::IsPopupOpen());
    }
}

TEST_F(SaveYourProgressTest, TheSceneStaysLockedAndThePopupStaysUntilTheCloudAnswers) {
    SignedInWithFb(true);
    Liveops::CloudSync::Done pending;
    // Stores the callback instead of calling it, which holds the flow open for as long as the test
    // wants.
    Liveops::CloudSync::Install([&pending](Liveops::CloudSync::Done done) { pending = std::move(done); });
    Connect();
    Frames(45);
    ASSERT_TRUE(pending);
    EXPECT_TRUE(Scene::IsLocked());
    // Neither close nor the back key leaves a flow the cloud still has to answer.
    Send("SaveYourProgressPopup", "OnClickClose");
    Send("SaveYourProgressPopup", "OnEscape");
    Send("SaveYourProgressPopup", "OnClickConnect");
    Frames(45);
    EXPECT_TRUE(Scene::IsPopupOpen("SaveYourProgressPopup"));
    // The second connect message must not start another login while the first flow is waiting.
    EXPECT_EQ(rt::SocialLogin::Requests().size(), 1u);
    pending(true);
    // The lock is released inside the answer itself, before another frame runs.
    EXPECT_FALSE(Scene::IsLocked());
    Frames(45);
    EXPECT_TRUE(Scene::IsPopupOpen("ToastPopup"));
}

TEST_F(SaveYourProgressTest, ASuccessfulSyncMarksItSavesAndSaysSo) {
    SignedInWithFb(true);
    FakeCloud(true, 2);  // a second answer must change nothing
    rt::LogCapture log;
    Connect();
    Frames(45);
    EXPECT_EQ(syncs, 1);
    EXPECT_TRUE(log.Contains("<color=cyan>OnFinishSync: True</color>"));
    EXPECT_FALSE(Scene::IsLocked());
    EXPECT_FALSE(Scene::IsPopupOpen("SaveYourProgressPopup"));
    EXPECT_FALSE(Scene::IsPopupOpen("DataSyncFailPopup"));
    ASSERT_TRUE(Scene::IsPopupOpen("ToastPopup"));
    EXPECT_EQ(Toast(), "Connection Successful!");
    EXPECT_EQ(rt::Store::GetInt("DATA_SYNC_FIREBASE", 0), 1);
    // The synced progress is read with a fresh load of the data set, numbered again.
    ASSERT_TRUE(DataContainer::HasData());
    EXPECT_NE(DataContainer::Data(), tree);
    const auto& rec = DataContainer::Data()->userdata->record();
    EXPECT_TRUE(rec.showDataSyncPopupAfterRate);
    EXPECT_TRUE(rec.showDataSyncPopupAfterFirstPurchase);
    EXPECT_TRUE(rec.showDataSyncPopupAfterSecondPurchase);
    // Checked in the store as well as in memory, because flags set only on the loaded record would
    // be lost at the next start.
    const std::string stored = rt::Store::GetString("userdata");
    for (const char* flag : {"\"showDataSyncPopupAfterRate\":true", "\"showDataSyncPopupAfterFirstPurchase\":true",
                             "\"showDataSyncPopupAfterSecondPurchase\":true"})
        EXPECT_NE(stored.find(flag), std::string::npos) << flag;
}

TEST(PromptPopups, RegistersEachPromptWithItsHandler) {
    // There is no fixture here, so the test clears the static registries itself, before and after.
    rt::Resets::Reset();
    GameParts::Reset();
    Liveops::RegisterPrompts();
    const std::vector<std::string> names{"HavingFunPopup", "RatePopup", "HavingFunCompletePopup", "FeedBackPopup",
                                         "SaveYourProgressPopup"};
    // Compares the order as well as the names, so registering the prompts in another sequence
    // fails.
    EXPECT_EQ(GameParts::PopupNames(), names);
    rt::Engine::Reset();
    auto root = rt::GameObject::Create(Scene::kPopupWndName);
    GameParts::BuildPopups(root);
    std::vector<std::string> handlers;
    for (const auto& member : root->children())
        for (const auto& c : member->components())
            if (c->typeName().ends_with("Handler")) handlers.push_back(member->name() + ":" + c->typeName());
    EXPECT_EQ(handlers, (std::vector<std::string>{"HavingFunPopup:HavingFunPopupHandler", "RatePopup:RatePopupHandler",
                                                  "HavingFunCompletePopup:HavingFunCompletePopupHandler",
                                                  "FeedBackPopup:FeedBackPopupHandler",
                                                  "SaveYourProgressPopup:SaveYourProgressPopupHandler"}));
    rt::Engine::Reset();
    GameParts::Reset();
    rt::Resets::Reset();
}

}  // namespace
