/*
 * Exercises the calls the game makes to the device: fixed facts, stored ids, screen density,
 * dialogs, sharing, photos and permissions. A request that wants an answer leaves its callback in
 * a slot. The answer comes back from a dialog as frames run, from a test that answers a held
 * dialog, or from a listener event, and it empties the slot before the callback is run. Much of
 * what is checked here is about that slot: who may take it, who may answer it, and that no
 * callback is answered twice.
 */
#include <regex>

#include "core/Context.h"
#include "core/NativeInterfaceManager.h"
#include "core/PlatformContext.h"
#include "core/PlatformTestSupport.h"
#include "runtime/store/Store.h"

using Vornhale::NativeInterface;
using Vornhale::Native::LinuxExt;

namespace {

class NativeInterfaceTest : public plk::test::PlatformTest {
protected:
    // The callback holds a reference, so the vector must outlive the request. Collecting every
    // answer lets a test tell no answer from a false one, and one answer from two.
    NativeInterface::BoolCallback Record(std::vector<bool>& into) {
        return [&into](bool v) { into.push_back(v); };
    }
};

constexpr const char* kIgnored = "alertCallBack is not null!! 2nd call is ignored..";

TEST_F(NativeInterfaceTest, DeviceFactsAreTheFixedAnswersOfTheAndroidBuild) {
    EXPECT_EQ(NativeInterface::GetCurrentLocaleID(), "KR");
    EXPECT_EQ(NativeInterface::GetBundleVersion(), "1.0");
    EXPECT_EQ(NativeInterface::GetBundleIdentifier(), "com.vornhale.unknown");
    EXPECT_EQ(NativeInterface::GetUsedMemoryByMegabytes(), 1.0f);
    // The profile gives the same figure as the interface.
    EXPECT_EQ(Vornhale::Profile::UsedMemory(), 1.0f);
    EXPECT_FALSE(NativeInterface::IsMusicPlaying());
    EXPECT_FALSE(NativeInterface::IsCloudAvailable());
    EXPECT_FALSE(NativeInterface::IsTablet());
    EXPECT_TRUE(NativeInterface::HasCamera());
    EXPECT_EQ(NativeInterface::HasPermission("camera"), 0);
    EXPECT_EQ(NativeInterface::GetContentSize(), rt::Vec2(1, 1));
    EXPECT_TRUE(NativeInterface::CanOpenURL("https://example.com"));
    // A web address can be opened, while a file path is refused.
    EXPECT_FALSE(NativeInterface::CanOpenURL("file:///etc/passwd"));
}

TEST_F(NativeInterfaceTest, StableDeviceIdIsAStoredGuidWhenTheDeviceHasNone) {
    const std::string id = NativeInterface::StaticAdvertiserIdentifier();
    // The suffix marks an id made up here, as opposed to one supplied by the device.
    EXPECT_TRUE(std::regex_match(id, std::regex("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}_GUID$"))) << id;
    EXPECT_EQ(rt::Store::GetString("DeviceUniqueId"), id);
    // Nothing is left unsaved, so the new id is already written when the call returns. If it were
    // not, a restart could produce another id.
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);
    // Asking again returns the stored id and does not make a new one.
    EXPECT_EQ(NativeInterface::StaticAdvertiserIdentifier(), id);
    EXPECT_EQ(Vornhale::Profile::ADID(), id);
    // The advertiser id falls back to the install id, which is another GUID.
    EXPECT_EQ(NativeInterface::AdvertiserIdentifier(), Vornhale::Profile::UUID());
    // Two fallbacks exist side by side: the stable id and the install id must not be mixed up.
    EXPECT_NE(NativeInterface::AdvertiserIdentifier(), id);
}

TEST_F(NativeInterfaceTest, DeviceAdvertiserIdIsKeptWhenTheDeviceHasOne) {
    auto facts = LinuxExt::Facts();
    facts.advertiserId = "38400000-8cf0-11bd-b23e-10b96e40000d";
    LinuxExt::SetFacts(facts);
    // A device id is returned as it is, without the suffix, and both calls agree on it.
    EXPECT_EQ(NativeInterface::StaticAdvertiserIdentifier(), facts.advertiserId);
    EXPECT_EQ(NativeInterface::AdvertiserIdentifier(), facts.advertiserId);
}

TEST_F(NativeInterfaceTest, ScreenDensityIsCachedFromTheFirstNonZeroReading) {
    rt::Screen::Set(720, 1280, 0);
    // Zero means no reading yet, so it must not be cached, or the density would stay 0 for good.
    EXPECT_EQ(NativeInterface::ScreenDPI(), 0.0f);
    rt::Screen::Set(720, 1280, 240);
    EXPECT_EQ(NativeInterface::ScreenDPI(), 240.0f);
    rt::Screen::Set(720, 1280, 320);
    // The 240 from before is kept although the screen now says 320; the other call below reads the
    // current value.
    EXPECT_EQ(NativeInterface::ScreenDPI(), 240.0f);
    EXPECT_EQ(NativeInterface::GetScreenDPI(), 320.0f);
}

TEST_F(NativeInterfaceTest, SecondAlertWhileOneIsPendingIsIgnoredAndTheAnswerFreesTheSlot) {
    std::vector<bool> first, second, third;
    rt::LogCapture log;
    NativeInterface::ShowAlert("T", "one", "OK", "Cancel", Record(first));
    NativeInterface::ShowAlert("T", "two", "OK", Record(second));
    EXPECT_EQ(log.Count(kIgnored), 1);
    // The slot still belongs to the first alert, as the second was turned away.
    EXPECT_TRUE(LinuxExt::IsAlertPending());
    Frames(1);
    // Left to itself, the dialog is answered with its positive button within one frame.
    EXPECT_EQ(first, std::vector<bool>{true});
    EXPECT_TRUE(log.Contains("alertButtonClickedEvent: OK"));
    EXPECT_FALSE(LinuxExt::IsAlertPending());

    NativeInterface::ShowAlert("T", "three", "OK", Record(third));
    // The count stays at 1, so the third alert found the slot free.
    EXPECT_EQ(log.Count(kIgnored), 1);
    Frames(3);
    // Three frames are run to show that the answer comes once and is not repeated.
    EXPECT_EQ(third, std::vector<bool>{true});
    EXPECT_TRUE(second.empty()) << "an ignored alert is never answered";
    EXPECT_EQ(first.size(), 1u);
}

// An alert nobody waits on holds no slot: the next alert is shown, and the first one's answer,
// whenever it comes, does not reach the second.
TEST_F(NativeInterfaceTest, AlertWithoutACallbackDoesNotBlockTheNext) {
    // Dialogs now stay open until the test answers them, which lets two be open together.
    rt::NativeAlert::SetAutoAnswer(rt::AlertAutoAnswer::Hold);
    std::vector<bool> second;
    rt::LogCapture log;
    NativeInterface::ShowAlert("T", "fire and forget", "OK", nullptr);
    EXPECT_FALSE(LinuxExt::IsAlertPending());
    NativeInterface::ShowAlert("T", "second", "OK", "Cancel", Record(second));
    EXPECT_EQ(log.Count(kIgnored), 0);
    EXPECT_TRUE(LinuxExt::IsAlertPending());
    // Both dialogs are open although only one holds the slot.
    EXPECT_EQ(rt::NativeAlert::HeldCount(), 2u);
    // Held dialogs are answered oldest first, so this goes to the one without a callback and the
    // slot must stay taken.
    EXPECT_TRUE(rt::NativeAlert::AnswerHeld({false, "OK"}));  // the first dialog
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(rt::NativeAlert::AnswerHeld({false, "Cancel"}));
    EXPECT_EQ(second, std::vector<bool>{false});
    EXPECT_FALSE(LinuxExt::IsAlertPending());
}

TEST_F(NativeInterfaceTest, AutomaticAnswersReachTheCallback) {
    const struct {
        rt::AlertAutoAnswer mode;
        bool expected;
        const char* logLine;
    } cases[] = {
        {rt::AlertAutoAnswer::Positive, true, "alertButtonClickedEvent: Yes"},
        {rt::AlertAutoAnswer::Negative, false, "alertButtonClickedEvent: No"},
        {rt::AlertAutoAnswer::Cancel, false, "alertCanceledEvent"},
    };
    for (const auto& c : cases) {
        // Each case has its own answers and log, so a line from an earlier case cannot satisfy a
        // later one.
        rt::NativeAlert::SetAutoAnswer(c.mode);
        std::vector<bool> answers;
        rt::LogCapture log;
        NativeInterface::SystemAlert("T", "M", "Yes", "No", Record(answers));
        // The frame also frees the slot; without it the next case's alert would be ignored.
        Frames(1);
        EXPECT_EQ(answers, std::vector<bool>{c.expected});
        EXPECT_TRUE(log.Contains(c.logLine)) << c.logLine;
    }
}

TEST_F(NativeInterfaceTest, ConfirmationMayOpenTheNextAlertFromItsCallback) {
    std::vector<bool> second;
    // The slot has to be empty before this callback runs. If it were cleared afterwards, the
    // second alert would be ignored, or its callback wiped.
    NativeInterface::ShowAlert("T", "first", "OK", [&](bool) {
        NativeInterface::ShowAlert("T", "second", "OK", Record(second));
    });
    rt::LogCapture log;
    // Two frames leave time for the first answer and then for the alert it opens.
    Frames(2);
    EXPECT_EQ(second, std::vector<bool>{true});
    EXPECT_EQ(log.Count(kIgnored), 0);
}

TEST_F(NativeInterfaceTest, ListenerAnswerTakesTheSlotAndALateDialogAnswerIsDropped) {
    rt::NativeAlert::SetAutoAnswer(rt::AlertAutoAnswer::Hold);
    std::vector<bool> first, second;
    NativeInterface::ShowAlert("T", "first", "OK", "Cancel", Record(first));
    Frames(3);
    EXPECT_TRUE(first.empty());
    rt::LogCapture log;
    LinuxExt::alertButtonClickedEvent("Something else");
    // The answer is true only when the button text equals the alert's positive one, here OK.
    EXPECT_EQ(first, std::vector<bool>{false}) << "a button other than the positive one";
    EXPECT_TRUE(log.Contains("alertButtonClickedEvent: Something else"));

    // The first dialog is still open, but its slot was freed by the listener's answer, so this
    // alert is accepted.
    NativeInterface::ShowAlert("T", "second", "OK", Record(second));
    EXPECT_TRUE(rt::NativeAlert::AnswerHeld({false, "OK"}));  // the first dialog, answered late
    // An answer counts only for the alert its dialog was opened for. Otherwise this late OK would
    // be taken as the second alert's.
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(LinuxExt::IsAlertPending());
    // This is a cancel with no button text, and it reaches the callback as false.
    EXPECT_TRUE(rt::NativeAlert::AnswerHeld({true, ""}));
    EXPECT_EQ(second, std::vector<bool>{false});
    EXPECT_EQ(first.size(), 1u);
}

TEST_F(NativeInterfaceTest, ActionsNameTheirRecoverPoints) {
    // The recover point is written to the platform context, which must exist before the actions
    // run.
    Vornhale::Platform::Init();
    auto ctx = Vornhale::Context::VHPlatform;
    ASSERT_TRUE(ctx);
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { NativeInterface::OpenURL("https://example.com"); }, "openurl"},
        {[] { NativeInterface::OpenReviewPage("id"); }, "openReviewPage"},
        {[] { NativeInterface::SystemAlert("t", "m", "OK", "", nullptr); }, "alert"},
        {[] { NativeInterface::ShowAlert("t", "m", "OK", nullptr); }, "showalert"},
        {[] { NativeInterface::ShowWebPage("https://example.com"); }, "webpage"},
        {[] { NativeInterface::ChoosePhotoAlbum(nullptr); }, "photoalbum"},
        {[] { NativeInterface::ShowShare("t", "m"); }, "showshare"},
        {[] { NativeInterface::TakePhoto(1, 1, "f", nullptr); }, "takephoto"},
        {[] { NativeInterface::SelectAlbum(1, 1, "f", nullptr); }, "selectalbum"},
    };
    for (const auto& [action, point] : cases) {
        // Clearing first makes sure the name was written by this action and not left by the one
        // before.
        ctx->recoverPoint.clear();
        action();
        EXPECT_EQ(ctx->recoverPoint, point);
        Frames(1);  // lets a shown alert be answered
    }
    ctx->recoverPoint.clear();
    NativeInterface::OpenStore("id");
    NativeInterface::GrantPermission("camera", nullptr);
    // These two actions leave the recover point untouched, so it stays empty.
    EXPECT_EQ(ctx->recoverPoint, "");
}

TEST_F(NativeInterfaceTest, ListenerCallbacksForwardTheirArgumentsOnlyWhenAHandlerIsSet) {
    NativeInterfaceManager manager;
    // The same calls run with and without handlers, so both halves cover the same events.
    const auto fireAll = [&manager] {
        manager.alertButtonClicked("OK");
        manager.alertButtonCanceled();
        manager.showShareClosed(true);
        manager.takePhotoCanceled();
        manager.takePhotoSucceeded("/p");
        manager.selectAlbumCanceled();
        manager.selectAlbumSucceeded("/a");
        manager.OnPermissionGranted(2);
    };
    // Without handlers nothing happens.
    fireAll();

    std::vector<std::string> calls;
    manager.onAlertButtonClicked = [&](const std::string& s) { calls.push_back("clicked " + s); };
    manager.onAlertButtonCanceled = [&] { calls.push_back("canceled"); };
    manager.onShareClosed = [&](bool c) { calls.push_back(std::string("share ") + (c ? "1" : "0")); };
    manager.onTakePhotoCanceled = [&] { calls.push_back("photo canceled"); };
    manager.onTakePhotoSucceeded = [&](const std::string& s) { calls.push_back("photo " + s); };
    manager.onSelectAlbumCanceled = [&] { calls.push_back("album canceled"); };
    manager.onSelectAlbumSucceeded = [&](const std::string& s) { calls.push_back("album " + s); };
    manager.onPermissionGranted = [&](int g) { calls.push_back("permission " + std::to_string(g)); };
    fireAll();
    // The order matches the order of firing, which shows that each event reaches its own handler
    // and no other.
    EXPECT_EQ(calls, (std::vector<std::string>{"clicked OK", "canceled", "share 1", "photo canceled", "photo /p",
                                               "album canceled", "album /a", "permission 2"}));
}

TEST_F(NativeInterfaceTest, BoundListenerHandsAnswersToTheMainThread) {
    NativeInterfaceManager manager;
    // Binding connects the listener's events to the waiting callbacks; the previous test used a
    // manager that was left unbound.
    manager.BindToBridge();
    std::vector<std::string> photos;
    std::vector<int> grants;
    NativeInterface::TakePhoto(64, 64, "shot", [&](const std::string& p) { photos.push_back(p); });
    NativeInterface::GrantPermission("camera", [&](int g) { grants.push_back(g); });

    rt::LogCapture log;
    // A cancel is logged but does not empty the photo slot, so the success that follows still
    // finds its callback.
    manager.takePhotoCanceled();
    manager.takePhotoSucceeded("/photos/1.png");
    manager.OnPermissionGranted(2);
    // Answers are queued and delivered in the next frame, so a callback runs on the main thread
    // wherever the event came from.
    EXPECT_TRUE(photos.empty()) << "not before the main-thread queue runs";
    Frames(1);
    EXPECT_EQ(photos, std::vector<std::string>{"/photos/1.png"}) << "a cancel keeps the callback waiting";
    EXPECT_EQ(grants, std::vector<int>{2});
    EXPECT_EQ(log.IndexOf("takePhotoCanceledEvent: "), 0);
    // The log positions 0 and 1 show that the events are handled in the order they were fired.
    EXPECT_EQ(log.IndexOf("takePhotoSucceededEvent: /photos/1.png"), 1);

    manager.takePhotoSucceeded("/photos/2.png");
    Frames(1);
    EXPECT_EQ(photos.size(), 1u) << "the slot was cleared by the first answer";
}

TEST_F(NativeInterfaceTest, ShareSlotHoldsOnlyTheLatestRequest) {
    std::vector<bool> first, second;
    NativeInterface::ShowShare("t", "m", Record(first));
    // The picture is 2 by 2 with four bytes to a pixel, hence 16 bytes. Unlike a second alert, a
    // second share replaces the waiting callback, so the first is never answered.
    NativeInterface::ShowShare("t", "m", Vornhale::NativePicture{2, 2, std::vector<uint8_t>(16)}, Record(second));
    rt::LogCapture log;
    LinuxExt::shareClosedEvent(true);
    // The slot is already empty, so this event is logged but answers nobody.
    LinuxExt::shareClosedEvent(false);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<bool>{true});
    EXPECT_EQ(log.Count("shareClosedEvent"), 2);
}

}  // namespace
