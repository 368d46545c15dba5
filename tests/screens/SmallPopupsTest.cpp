/*
 * Checks the small popups: how each closes, what its callback receives, and how the toast times
 * itself with other popups above or below it. The fixture builds them all, plus a recording popup
 * as a neutral neighbour, before InitScenes. Open shows one and catches its close in closed and
 * result; Send finds a popup by name and passes it a message. The last test works without the
 * fixture and checks that registration pairs each popup with its handler.
 */
#include "screens/SmallPopups.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "runtime/store/Store.h"
#include "core/GameParts.h"
#include "scene/Scene.h"
#include "screens/SettingScreens.h"

namespace {

using plk::test::ScreensTest;

class SmallPopupsTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Screens::BuildExitPopup(popupRoot);
        Screens::BuildAlertPopup(popupRoot);
        Screens::BuildToastPopup(popupRoot);
        Screens::BuildDataSyncFailPopup(popupRoot);
        Screens::BuildDisconnectPopup(popupRoot);
        other = AddRecordingPopup("OtherPopup");
        InitScenes();
    }
    void Open(const std::string& name, const rt::Value& param = {}) {
        closed = false;
        result.reset();
        // The callback writes into the fixture, so closed and result are cleared first; otherwise
        // a close from an earlier row could pass for this one.
        ASSERT_TRUE(Scene::ShowPopup(name, param, [this](const rt::Value& r) {
            closed = true;
            result = r;
        }));
        Frames(45);
    }
    static void Send(const std::string& popup, const std::string& message) {
        Scene::FindPopupMember(popup)->SendMessage(message, {}, true);
    }

    rt::Ref<plk::test::RecordingPopup> other;
    bool closed = false;
    // Two kinds of empty: no value means the callback never ran, while a value that isNone means
    // the popup closed with nothing.
    std::optional<rt::Value> result;
};

// Only ExitPopup returns an enum: 1 for OK, 0 for close or the back key. OnClickDisconnect is left
// to the next test, because it also changes the store and raises a toast.
TEST_F(SmallPopupsTest, EachButtonAndTheBackKeyCloseWithTheirResult) {
    struct Case {
        const char* popup;
        const char* message;
        int64_t exitResult;  // -1: closes with nothing
    } cases[] = {
        {"ExitPopup", "OnClickOk", 1},          {"ExitPopup", "OnClickClose", 0},
        {"ExitPopup", "OnEscape", 0},           {"AlertPopup", "OnClickOk", -1},
        {"AlertPopup", "OnClickClose", -1},     {"AlertPopup", "OnEscape", -1},
        {"DataSyncFailPopup", "OnClickOk", -1}, {"DataSyncFailPopup", "OnClickClose", -1},
        {"DataSyncFailPopup", "OnEscape", -1},  {"DisconnectPopup", "OnClickClose", -1},
        {"DisconnectPopup", "OnEscape", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.popup) + " " + c.message);
        Open(c.popup);
        ASSERT_TRUE(Scene::IsPopupOpen(c.popup));
        Send(c.popup, c.message);
        Frames(40);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(Scene::IsPopupOpen(c.popup));
        ASSERT_TRUE(result.has_value());
        if (c.exitResult < 0) {
            EXPECT_TRUE(result->isNone()) << result->ToString();
        } else {
            ASSERT_TRUE(result->isEnum());
            EXPECT_EQ(result->asEnum().type, ExitPopupHandler::EXIT_RESULT_TYPE);
            EXPECT_EQ(result->asEnum().value, c.exitResult);
        }
    }
}

TEST_F(SmallPopupsTest, DisconnectLogsOutClosesAndSaysSo) {
    // Starts at 1 so that the 0 below proves a write. It is read before any frame runs, so the
    // popup has to clear it while handling the message.
    rt::Store::SetInt("DATA_SYNC_FIREBASE", 1);
    Open("DisconnectPopup");
    Send("DisconnectPopup", "OnClickDisconnect");
    EXPECT_EQ(rt::Store::GetInt("DATA_SYNC_FIREBASE", -1), 0);
    // Long enough for the popup to close, yet well short of the toast's three seconds, so the
    // toast is still up to be read.
    Frames(40);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Scene::IsPopupOpen("DisconnectPopup"));
    ASSERT_TRUE(Scene::IsPopupOpen("ToastPopup"));
    auto toast = Scene::FindPopupMember("ToastPopup")->GetComponent<ToastPopupHandler>();
    EXPECT_EQ(toast->messageText->text(), DisconnectPopupHandler::DONE_TOAST);
}

TEST_F(SmallPopupsTest, ToastShowsItsTextOverAnOpenPopupAndGoesAfterThreeSeconds) {
    Open("OtherPopup");
    ASSERT_TRUE(Scene::ShowPopup("ToastPopup", rt::Value(std::string("Connection Successful!"))));
    auto toast = Scene::FindPopupMember("ToastPopup")->GetComponent<ToastPopupHandler>();
    // No frame has run since ShowPopup: the text has to be set during the call.
    EXPECT_EQ(toast->messageText->text(), "Connection Successful!");
    EXPECT_TRUE(Scene::IsPopupOpen("ToastPopup"));
    // The back key is not the toast's: it stays.
    Scene::FindPopupMember("ToastPopup")->SendMessage("OnEscape", {}, true);
    Frames(170);  // 2.83 s
    EXPECT_TRUE(Scene::IsPopupOpen("ToastPopup"));
    // Brings the total to 220 frames, about 3.67 s at 60 frames a second, which leaves room for
    // the closing after the three seconds.
    Frames(50);
    EXPECT_FALSE(Scene::IsPopupOpen("ToastPopup"));
    // The popup below is still there.
    EXPECT_TRUE(Scene::IsPopupOpen("OtherPopup"));
    EXPECT_EQ(Scene::CurrentPopup().get(), &other->gameObject());
}

TEST_F(SmallPopupsTest, ToastNeverClosesAPopupOpenedAboveIt) {
    Open("ToastPopup", rt::Value(std::string("Hello")));
    ASSERT_TRUE(Scene::ShowPopup("OtherPopup"));
    // With the 45 frames in Open this makes 245, about 4.1 s since the toast was shown. Its time
    // is up, but it must wait while it is covered.
    Frames(200);  // past the toast's three seconds
    EXPECT_TRUE(Scene::IsPopupOpen("OtherPopup"));
    EXPECT_TRUE(Scene::IsPopupOpen("ToastPopup"));
    ASSERT_TRUE(other->CloseWith({}));
    Frames(60);
    // Once on top again the toast goes.
    EXPECT_FALSE(Scene::IsPopupOpen("ToastPopup"));
    // Without a name this asks whether any popup at all is open.
    EXPECT_FALSE(Scene::IsPopupOpen());
}

// Both name lists are compared in order, so changing the order of registration fails here too.
// With no fixture around it, the test resets GameParts and the engine itself, before and after.
TEST(SettingScreens, RegistersEachPopupWithItsHandler) {
    GameParts::Reset();
    Screens::RegisterSettingScreens();
    const std::vector<std::string> names{"SettingPopup", "ExitPopup", "AlertPopup", "ToastPopup", "DataSyncFailPopup",
                                         "DisconnectPopup"};
    EXPECT_EQ(GameParts::PopupNames(), names);
    rt::Engine::Reset();
    auto root = rt::GameObject::Create(Scene::kPopupWndName);
    GameParts::BuildPopups(root);
    std::vector<std::string> handlers;
    for (const auto& member : root->children()) {
        // A popup with no component whose type name ends in Handler gives "Name:" with nothing
        // behind it, and the comparison shows which one.
        std::string type;
        for (const auto& c : member->components())
            if (c->typeName().ends_with("Handler")) type = c->typeName();
        handlers.push_back(member->name() + ":" + type);
    }
    EXPECT_EQ(handlers, (std::vector<std::string>{"SettingPopup:SettingPopupHandler", "ExitPopup:ExitPopupHandler",
                                                  "AlertPopup:AlertPopupHandler", "ToastPopup:ToastPopupHandler",
                                                  "DataSyncFailPopup:DataSyncFailPopupHandler",
                                                  "DisconnectPopup:DisconnectPopupHandler"}));
    GameParts::Reset();
    rt::Engine::Reset();
}

}  // namespace
