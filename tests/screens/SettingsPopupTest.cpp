/*
 * Opens the settings popup with a parameter, sends it messages by name and checks what it shows,
 * what it stores and what its close callback receives. The fixture builds the popup before
 * InitScenes, gives it fresh user data and installs two counters as alarm hooks, so that
 * scheduling and cancelling reminders can be counted. Open and Send drive the popup; handler gives
 * access to its parts and result holds what came back. Opening and closing both take time, so
 * frames have to run before either is checked.
 */
#include "screens/SettingPopupHandler.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "audio/VHSoundHelper.h"
#include "consent/ConsentTemplates.h"
#include "consent/VHConsent.h"
#include "core/Platform.h"
#include "data/DataContainer.h"
#include "data/Root.h"
#include "runtime/services/NativeAlert.h"
#include "runtime/store/Store.h"
#include "scene/Scene.h"
#include "startup/MarrowdaleAlarm.h"

namespace {

using plk::test::ScreensTest;

class SettingsPopupTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        auto tree = std::make_shared<Data::Root>();
        tree->userdata->key = "userdata";
        DataContainer::SetData(tree);
        ConsentTemplates::Register();
        VHConsent::Reset();
        member = Screens::BuildSettingPopup(popupRoot);
        handler = member->GetComponent<SettingPopupHandler>();
        InitScenes();
        MarrowdaleAlarm::Hooks hooks;
        // Both hooks capture this fixture, so TearDown resets MarrowdaleAlarm before the fixture
        // goes away.
        hooks.registerAlarm = [this] { ++registered; };
        hooks.allUnRegister = [this] { ++cancelled; };
        MarrowdaleAlarm::Install(std::move(hooks));
    }
    void TearDown() override {
        MarrowdaleAlarm::Reset();
        rt::NativeAlert::Reset();
        DataContainer::SetData(nullptr);
        ScreensTest::TearDown();
    }
    // Opens the popup with `param` and waits for its show to end.
    void Open(const rt::Value& param) {
        // Cleared on each opening, so a value seen later belongs to this showing and not to an
        // earlier row of a loop.
        result.reset();
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        // Fatal checks also need the void return type.
        ASSERT_TRUE(Scene::ShowPopup("SettingPopup", param, [this](const rt::Value& r) { result = r; }));
        Frames(45);
        ASSERT_TRUE(member->activeSelf());
    }
    // Goes straight to the popup's member, with no click on a button, so a message arrives even
    // when its button is hidden in the current form.
    void Send(const std::string& message) { member->SendMessage(message, {}, true); }
    // A missing renderer and an unset sprite both give an empty string, so they show up as a
    // failed comparison and not as a null dereference.
    static std::string SpriteOf(const rt::Ref<rt::SpriteRenderer>& r) {
        const rt::SpriteDefinition* d = r ? r->CurrentSprite() : nullptr;
        return d ? d->name : std::string();
    }
    rt::Vec3 At(const char* path) const { return member->FindChild(path)->transform().localPosition(); }

    rt::Ref<rt::GameObject> member;
    rt::Ref<SettingPopupHandler> handler;
    // Empty means the close callback has not run since the last Open; the privacy test uses this
    // to tell that the popup stayed open.
    std::optional<rt::Value> result;
    int registered = 0;
    int cancelled = 0;
};

// The match is exact: lower case, a trailing space, no value and a number all give the settings
// form. One of the two contents is active in either form, never both.
TEST_F(SettingsPopupTest, OnlyTheWordPauseOpensThePauseForm) {
    struct Case {
        rt::Value param;
        bool pause;
    } cases[] = {
        {rt::Value(std::string("Pause")), true},
        {rt::Value(std::string("Setting")), false},
        {rt::Value(std::string("pause")), false},
        {rt::Value(std::string("Pause ")), false},
        {rt::Value(), false},
        {rt::Value(int32_t{1}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param.ToString());
        Open(c.param);
        EXPECT_EQ(handler->isPauseForm(), c.pause);
        EXPECT_EQ(handler->pauseContents->activeSelf(), c.pause);
        EXPECT_EQ(handler->settingContents->activeSelf(), !c.pause);
        EXPECT_EQ(SpriteOf(handler->title), c.pause ? "title_pause" : "title_settings");
        // Pause: sound left of music, side by side; settings: music, sound, reminders.
        EXPECT_NEAR(handler->sound->transform().localPosition().x, c.pause ? -0.8f : 0.0f, 1e-5f);
        EXPECT_NEAR(handler->music->transform().localPosition().x, c.pause ? 0.8f : -1.36f, 1e-5f);
        // The pause form has no way out of the level but its own two buttons.
        EXPECT_EQ(member->FindChild("body/settingContents/rate")->activeInHierarchy(), !c.pause);
        EXPECT_EQ(member->FindChild("body/pauseContents/quit")->activeInHierarchy(), c.pause);
        // The popup must be fully closed before the next row opens it again, hence the wait and
        // the fatal check after it.
        Send("OnClickClose");
        Frames(40);
        ASSERT_FALSE(Scene::IsPopupOpen("SettingPopup"));
    }
}

// Closing and the back key mean STAY. Rate and feedback give QUIT like the back button, even with
// the pause form open, where the rate button itself is hidden.
TEST_F(SettingsPopupTest, EachWayOutClosesWithItsResult) {
    struct Case {
        const char* message;
        PAUSE_RESULT expected;
    } cases[] = {
        {"OnClickClose", PAUSE_RESULT::STAY},  {"OnEscape", PAUSE_RESULT::STAY},
        {"OnClickRetry", PAUSE_RESULT::RETRY}, {"OnClickBack", PAUSE_RESULT::QUIT},
        {"OnClickRate", PAUSE_RESULT::QUIT},   {"OnClickFeedBack", PAUSE_RESULT::QUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Open(rt::Value(std::string("Pause")));
        Send(c.message);
        Frames(40);
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->isEnum());
        // The number alone would not tell which enum it belongs to, so the type name is checked
        // with it.
        EXPECT_EQ(result->asEnum().type, SettingPopupHandler::PAUSE_RESULT_TYPE);
        EXPECT_EQ(result->asEnum().value, static_cast<int64_t>(c.expected));
        EXPECT_FALSE(Scene::IsPopupOpen("SettingPopup"));
    }
}

TEST_F(SettingsPopupTest, RateMarksTheReviewAndTheStorePage) {
    Open(rt::Value(std::string("Setting")));
    Send("OnClickRate");
    EXPECT_EQ(rt::Store::GetInt("IsRate"), 1);
    EXPECT_TRUE(DataContainer::Data()->userdata->record().isOpendReview);
    // Looks into the saved text as well as the record in memory: the flag has to be written out by
    // the click itself, without closing the popup. The search expects no space after the colon.
    EXPECT_NE(rt::Store::GetString("userdata").find("\"isOpendReview\":true"), std::string::npos);
}

// The steps build on each other: sound off, music off, sound on, music on. Each row lists both
// icons, so a switch that also changed the other one would fail, e.g. after step three sound is on
// while music is still off.
TEST_F(SettingsPopupTest, SoundSwitchesAreStoredUnderTheirKeysAndShown) {
    Open(rt::Value(std::string("Setting")));
    EXPECT_EQ(SpriteOf(handler->soundIcon), "icon_sound_on");
    EXPECT_EQ(SpriteOf(handler->musicIcon), "icon_music_on");
    struct Step {
        const char* message;
        const char* key;
        int32_t stored;
        const char* soundIcon;
        const char* musicIcon;
    } steps[] = {
        {"OnClickSettingSfx", "Sound.enableSFX", 0, "icon_sound_off", "icon_music_on"},
        {"OnClickSettingBgm", "Sound.enableBGM", 0, "icon_sound_off", "icon_music_off"},
        {"OnClickSettingSfx", "Sound.enableSFX", 1, "icon_sound_on", "icon_music_off"},
        {"OnClickSettingBgm", "Sound.enableBGM", 1, "icon_sound_on", "icon_music_on"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.message) + " -> " + std::to_string(s.stored));
        Send(s.message);
        // The fallback of -1 keeps a key that was never written apart from a stored 0.
        EXPECT_EQ(rt::Store::GetInt(s.key, -1), s.stored);
        EXPECT_EQ(SpriteOf(handler->soundIcon), s.soundIcon);
        EXPECT_EQ(SpriteOf(handler->musicIcon), s.musicIcon);
        EXPECT_TRUE(Scene::IsPopupOpen("SettingPopup"));
    }
}

TEST_F(SettingsPopupTest, TheSoundSwitchClicksWithItsNewSetting) {
    Open(rt::Value(std::string("Setting")));
    // Silences whatever opening the popup may have started, so that only the switch's own click is
    // heard below.
    VHSoundHelper::StopAll();
    Send("OnClickSettingSfx");  // now off: silent
    EXPECT_FALSE(VHSoundHelper::IsPlaying("common_button"));
    Send("OnClickSettingSfx");  // now on: the click sounds
    EXPECT_TRUE(VHSoundHelper::IsPlaying("common_button"));
}

// Switching off cancels once and schedules nothing; switching on schedules once and leaves the
// cancel count at 1. The counters run on through the test, so the second half checks totals.
TEST_F(SettingsPopupTest, ReminderSwitchSavesTheRecordAndSchedulesOrCancels) {
    Open(rt::Value(std::string("Setting")));
    EXPECT_EQ(SpriteOf(handler->noticeIcon), "icon_notice_on");
    Send("OnClickSettingNotice");
    EXPECT_FALSE(DataContainer::Data()->userdata->record().notice);
    EXPECT_NE(rt::Store::GetString("userdata").find("\"notice\":false"), std::string::npos);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(registered, 0);
    EXPECT_EQ(SpriteOf(handler->noticeIcon), "icon_notice_off");

    Send("OnClickSettingNotice");
    EXPECT_TRUE(DataContainer::Data()->userdata->record().notice);
    EXPECT_NE(rt::Store::GetString("userdata").find("\"notice\":true"), std::string::npos);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(SpriteOf(handler->noticeIcon), "icon_notice_on");
    EXPECT_TRUE(Scene::IsPopupOpen("SettingPopup"));
}

TEST_F(SettingsPopupTest, AStoredReminderSwitchIsShownOnOpening) {
    // The record goes into the store before a new tree with the same key is set; the tree from
    // SetUp was made without it.
    rt::Store::SetString("userdata", R"({"notice":false})");
    auto tree = std::make_shared<Data::Root>();
    tree->userdata->key = "userdata";
    DataContainer::SetData(tree);
    Open(rt::Value(std::string("Setting")));
    EXPECT_EQ(SpriteOf(handler->noticeIcon), "icon_notice_off");
}

TEST_F(SettingsPopupTest, PrivacyOpensTheOptOutDialogUnderALockAndStaysOpen) {
    // The targeting answer flips with the dialog's tick and holds once saved.
    const char* stored[] = {"no", "yes"};
    // Starting from agreed, the first click on the toggle stores "no" and the second round's click
    // stores "yes". The second round also shows that the dialog can be opened again after a save.
    Vornhale::Platform::SetIsTargetingAdsAgreed(true);
    Open(rt::Value(std::string("Setting")));
    for (const char* answer : stored) {
        SCOPED_TRACE(answer);
        Send("OnClickPrivacyPolice");
        EXPECT_TRUE(Scene::IsLocked());
        ASSERT_TRUE(VHConsent::instance);
        auto dialog = VHConsent::instance->consentTargetingAds;
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->gameObject().activeInHierarchy());
        dialog->targetingAdsToggle->Click();
        // Read before OnClickSave: the toggle's click already stores the answer, while saving
        // hides the dialog and releases the lock.
        EXPECT_EQ(rt::Store::GetString("Targeting_Ads_Agreed"), answer);
        dialog->OnClickSave();
        EXPECT_FALSE(Scene::IsLocked());
        EXPECT_FALSE(dialog->gameObject().activeInHierarchy());
        EXPECT_TRUE(Scene::IsPopupOpen("SettingPopup"));
        EXPECT_FALSE(result.has_value());
    }
}

}  // namespace
