/*
 * Builds and drives one popup that serves as both the pause screen and the settings screen.
 * BuildSettingPopup lays out both forms once, then adds the handler and gives it references to the
 * parts that change. On each opening OnEnterPopup picks the form from its parameter, moves the
 * shared switches and shows that form's contents. Buttons reach the handler by method name, so the
 * names in the layout must match those in BindHandlers. A switch flips a value stored elsewhere
 * and SetBtn redraws the icons from it; the closing buttons go through Close, which passes a boxed
 * result to Scene.
 */
#include "screens/SettingPopupHandler.h"

#include "audio/VHSoundHelper.h"
#include "consent/VHConsent.h"
#include "core/Platform.h"
#include "core/StaticClass.h"
#include "data/DataContainer.h"
#include "data/Root.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Store.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "screens/SmallPopups.h"
#include "startup/Director.h"
#include "startup/MarrowdaleAlarm.h"
#include "util/SpriteNames.h"

namespace {

// Names the built member and is also what Close passes to Scene; RegisterSettingScreens registers
// the popup under the same text, so all of these must change together.
constexpr const char* kName = "SettingPopup";
// The anchored positions of the switches are in atlas pixels.
constexpr float kPixel = 0.01f;

// Gives a pointer into the loaded record, so a write through it takes effect at once but is stored
// only by SaveUserRecord. Null means there is no user data, and callers must test for it.
Data::UserDataRecord* UserRecord() {
    auto root = DataContainer::Data();
    if (!root || !root->userdata) return nullptr;
    return &root->userdata->record();
}

// SaveContext runs before the store is saved, so that the save covers the record's new values.
// Without user data this does nothing.
void SaveUserRecord() {
    auto root = DataContainer::Data();
    if (!root || !root->userdata) return;
    root->userdata->SaveContext();
    // The switch must hold after a crash too, like the sound switches that save at once.
    rt::Store::Save();
}

void Click() { VHSoundHelper::Play("common_button"); }

}  // namespace

void SettingPopupHandler::ShowOptOutAdsSetting(std::function<void()> done) {
    VHConsent::ShowOptOutAdsSetting(std::move(done));
}

void SettingPopupHandler::Awake() { ScreenKit::Show(xmasDeco, Director::IsChristmas()); }

void SettingPopupHandler::OnEnterPopup(const rt::Value& param) {
    VHSoundHelper::Play("popup_in");
    // The type is tested before the text is read, so an empty or non-string parameter falls
    // through to the settings form.
    pauseForm_ = param.isString() && param.asString() == PAUSE_PARAM;
    // Indexes titleSprite, soundPositions and musicPositions, which all keep pause at 0 and
    // settings at 1.
    const size_t form = pauseForm_ ? 0 : 1;
    auto place = [](const rt::Ref<rt::GameObject>& go, rt::Vec2 at) {
        if (!go) return;
        // Only x and y come from the tables; the depth given by the layout is kept.
        const rt::Vec3 p = go->transform().localPosition();
        go->transform().SetLocalPosition({at.x * kPixel, at.y * kPixel, p.z});
    };
    // Both forms share these two switches, so they are placed again on each opening. Pause puts
    // sound at -80 pixels, which is x = -0.8, and music at 0.8. Settings puts music at -1.36 and
    // sound at 0, leaving 1.36 to the alarm switch.
    place(sound, soundPositions[form]);
    place(music, musicPositions[form]);
    ScreenKit::Show(pauseContents, pauseForm_);
    ScreenKit::Show(settingContents, !pauseForm_);
    // The sprite's native size: the picture is drawn at the atlas's own scale.
    if (title) {
        title->SetSprite(titleSprite[form]);
        title->transform().SetLocalScale({1, 1, 1});
    }
    // The values live outside the popup and may have changed since it was last open.
    SetBtn();
}

void SettingPopupHandler::SetBtn() {
    // In each icon pair index 0 is the off picture and 1 the on picture. A missing renderer is
    // skipped.
    auto set = [](const rt::Ref<rt::SpriteRenderer>& icon, const std::array<std::string, 2>& sprites, bool on) {
        if (icon) icon->SetSprite(sprites[on ? 1 : 0]);
    };
    set(musicIcon, musicIcons, VHSoundHelper::EnableBGM());
    set(soundIcon, soundIcons, VHSoundHelper::EnableSFX());
    // Without a user record the reminder shows as on, and OnClickSettingNotice then refuses to
    // change it.
    const Data::UserDataRecord* rec = UserRecord();
    set(noticeIcon, noticeIcons, rec ? rec->notice : true);
}

void SettingPopupHandler::OnEscape() { Close(PAUSE_RESULT::STAY); }

void SettingPopupHandler::OnClickSettingBgm() {
    // The flag is flipped before the director is told, so BGMSetting runs with the new value in
    // place.
    VHSoundHelper::SetEnableBGM(!VHSoundHelper::EnableBGM());
    // Only the director of the running game: asking for the instance would start a new game.
    if (auto director = rt::FindObjectOfType<Director>()) director->BGMSetting();
    Click();
    SetBtn();
}

void SettingPopupHandler::OnClickSettingSfx() {
    VHSoundHelper::SetEnableSFX(!VHSoundHelper::EnableSFX());
    // With effects now off this plays nothing: the click answers with the new setting.
    Click();
    SetBtn();
}

void SettingPopupHandler::OnClickSettingNotice() {
    // The click comes before the record is looked up, so the tap is answered even when the switch
    // cannot change.
    Click();
    Data::UserDataRecord* rec = UserRecord();
    if (!rec) {
        rt::Log::Warning("SettingPopupHandler.OnClickSettingNotice : no user data, the reminder switch stays.");
        return;
    }
    // The new value is saved before the alarms are touched. Turning the switch on registers the
    // alarm, turning it off removes the registrations, and the icon is redrawn last from the same
    // record.
    rec->notice = !rec->notice;
    SaveUserRecord();
    if (rec->notice)
        MarrowdaleAlarm::RegisterAlarm();
    else
        MarrowdaleAlarm::AllUnRegister();
    SetBtn();
}

// The popup restarts nothing itself: it reports RETRY and leaves the rest to its opener.
void SettingPopupHandler::OnClickRetry() {
    Click();
    Close(PAUSE_RESULT::RETRY);
}

void SettingPopupHandler::OnClickBack() {
    Click();
    Close(PAUSE_RESULT::QUIT);
}

void SettingPopupHandler::OnClickRate() {
    Click();
    // The flag is stored before RateApp is called. A missing record skips only the flag; the
    // rating call and the close still happen.
    if (Data::UserDataRecord* rec = UserRecord()) {
        rec->isOpendReview = true;
        SaveUserRecord();
    }
    StaticClass::RateApp();
    // This is the same value the pause form's quit button sends, so an opener cannot tell the two
    // apart by the result alone.
    Close(PAUSE_RESULT::QUIT);
}

void SettingPopupHandler::OnClickFeedBack() {
    Click();
    StaticClass::RateApp();
    Close(PAUSE_RESULT::QUIT);
}

// Leaves the popup open beneath the dialog and passes an empty callback, as nothing here has to
// wait for the answer.
void SettingPopupHandler::OnClickPrivacyPolice() { ShowOptOutAdsSetting({}); }

void SettingPopupHandler::OnClickClose() {
    Click();
    Close(PAUSE_RESULT::STAY);
}

// The closing sound plays only if the scene accepts the close. It belongs here because
// OnLeavePopup is empty in this class.
void SettingPopupHandler::Close(PAUSE_RESULT result) {
    if (Scene::ClosePopup(kName, rt::Value::Enum(PAUSE_RESULT_TYPE, static_cast<int64_t>(result))))
        VHSoundHelper::Play("popup_out");
}

// --- layout ----------------------------------------------------------------------------------

namespace Screens {

namespace {

// OnEnterPopup moves the button, while SetBtn changes only the icon's sprite.
struct Switch {
    rt::Ref<rt::GameObject> button;
    rt::Ref<rt::SpriteRenderer> icon;
};

// A round switch: its icon badge is the button, with its name under it.
Switch MakeSwitch(const rt::Ref<rt::GameObject>& parent, const std::string& name, const std::string& caption,
                  std::string_view sprite, rt::Vec3 at, const rt::Ref<rt::GameObject>& target,
                  const std::string& message) {
    Switch s;
    s.button =
        ScreenKit::Button(parent, name, at, {.sprite = "", .size = {1.15f, 1.15f}, .sliced = false}, target, message);
    // Icon and caption are children of the button, so both follow when OnEnterPopup moves it.
    s.icon = ScreenKit::Image(s.button, "icon", sprite, {0, 0, 0}, 1.1f, ScreenKit::kOrderItem);
    ScreenKit::Label(s.button, "caption", caption, {0, -0.78f, 0}, 0.3f, ScreenKit::kInk);
    return s;
}

// A centred button at height y. The message is the name of a handler method and must be one that
// BindHandlers adds.
rt::Ref<rt::GameObject> Wide(const rt::Ref<rt::GameObject>& parent, const std::string& name, float y,
                             const std::string& sprite, const std::string& caption,
                             const rt::Ref<rt::GameObject>& target, const std::string& message, float width = 3.4f) {
    return ScreenKit::Button(parent, name, {0, y, 0},
                             {.sprite = sprite, .size = {width, 0.95f}, .caption = caption, .captionHeight = 0.4f},
                             target, message);
}

void AddXmasDeco(const rt::Ref<rt::GameObject>& deco) {
    // Gold stars hung from the title ribbon.
    for (float x : {-2.0f, 2.0f}) {
        // The sign of x picks the name. The second star of each side sits further in and lower:
        // for x = -2 it lands at -1.72, 0.42 below the first.
        ScreenKit::Image(deco, x < 0 ? "starL" : "starR", plk::SpriteNames::STAR[0], {x, 0, 0}, 0.45f,
                         ScreenKit::kOrderText + 2);
        ScreenKit::Image(deco, x < 0 ? "starL2" : "starR2", plk::SpriteNames::STAR[2], {x * 0.86f, -0.42f, 0}, 0.8f,
                         ScreenKit::kOrderText + 2);
    }
}

}  // namespace

rt::Ref<rt::GameObject> BuildSettingPopup(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMemberObject(root, kName, kPopupDepth);
    ScreenKit::PopupFrame frame = ScreenKit::MakePopupFrame(member);
    const rt::Ref<rt::GameObject>& body = frame.body;

    // Both forms hang from the title: the panels grow downwards from one top edge.
    constexpr float kTop = 3.0f;
    constexpr float kRow = 1.55f;  // the switches' row
    auto pauseContents = ScreenKit::Node("pauseContents", body);
    auto settingContents = ScreenKit::Node("settingContents", body);
    // Each panel's centre is half its height below kTop. The pause panel, 5.1 high, is centred at
    // 0.45 and ends at -2.1; the settings panel, 6.6 high, is centred at -0.3 and ends at -3.6.
    ScreenKit::Panel(pauseContents, "panel", "panel", {4.7f, 5.1f}, {0, kTop - 2.55f, 0.02f}, ScreenKit::kOrderPanel);
    ScreenKit::Panel(settingContents, "panel", "panel", {4.7f, 6.6f}, {0, kTop - 3.3f, 0.02f}, ScreenKit::kOrderPanel);

    ScreenKit::Panel(body, "ribbon", "ribbon", {3.9f, 1.05f}, {0, kTop, 0}, ScreenKit::kOrderItem);
    // The settings title is only a starting picture; OnEnterPopup sets the one for the form being
    // opened.
    auto title = ScreenKit::Image(body, "title", plk::SpriteNames::SETTINGS_TITLE[1], {0, kTop + 0.04f, -0.01f}, 1,
                                  ScreenKit::kOrderText);
    ScreenKit::Button(body, "close", {2.15f, kTop - 0.3f, -0.02f},
                      {.sprite = "icon_close", .size = {0.9f, 0.9f}, .sliced = false}, member, "OnClickClose");
    auto deco = ScreenKit::Node("xmasDeco", body, {0, kTop, -0.03f});
    AddXmasDeco(deco);

    // This row hangs from the body rather than from either form's contents, so sound and music
    // stay visible in both.
    auto row = ScreenKit::Node("switches", body, {0, kRow, 0});
    Switch sound = MakeSwitch(row, "sound", "Sound", plk::SpriteNames::SOUND_ICON[1], {}, member, "OnClickSettingSfx");
    Switch music =
        MakeSwitch(row, "music", "Music", plk::SpriteNames::MUSIC_ICON[1], {-1.36f, 0, 0}, member, "OnClickSettingBgm");
    // The reminder switch is the settings form's own.
    auto settingRow = ScreenKit::Node("switches", settingContents, {0, kRow, 0});
    // Being under settingContents, this switch is hidden with it in the pause form. Its row has
    // the same height as the shared one, which keeps the three switches in line.
    Switch notice = MakeSwitch(settingRow, "notice", "Alarm", plk::SpriteNames::NOTICE_ICON[1], {1.36f, 0, 0}, member,
                               "OnClickSettingNotice");

    // Rows are 1.15 apart and buttons 0.95 high, which leaves a gap of 0.2. The settings form
    // repeats the first two heights and adds a third at -2.42.
    Wide(pauseContents, "retry", -0.12f, "btn_orange", "RETRY", member, "OnClickRetry");
    Wide(pauseContents, "quit", -1.27f, "btn_red", "QUIT LEVEL", member, "OnClickBack");

    Wide(settingContents, "rate", -0.12f, "btn_green", "RATE US", member, "OnClickRate");
    Wide(settingContents, "feedback", -1.27f, "btn_blue", "FEEDBACK", member, "OnClickFeedBack");
    Wide(settingContents, "privacy", -2.42f, "btn_gray", "Ad privacy", member, "OnClickPrivacyPolice", 2.6f);

    // The references below must be filled in before the popup is first opened, because
    // OnEnterPopup and SetBtn pass over the ones that are empty.
    auto h = member->AddComponent<SettingPopupHandler>();
    h->pauseContents = pauseContents;
    h->settingContents = settingContents;
    h->sound = sound.button;
    h->music = music.button;
    h->title = title;
    h->soundIcon = sound.icon;
    h->musicIcon = music.icon;
    h->noticeIcon = notice.icon;
    h->xmasDeco = deco;
    // Replaces the default sprite names in the header. Index i means the form for the title, but
    // off or on for the icons.
    for (size_t i = 0; i < 2; ++i) {
        h->titleSprite[i] = std::string(plk::SpriteNames::SETTINGS_TITLE[i]);
        h->musicIcons[i] = std::string(plk::SpriteNames::MUSIC_ICON[i]);
        h->soundIcons[i] = std::string(plk::SpriteNames::SOUND_ICON[i]);
        h->noticeIcons[i] = std::string(plk::SpriteNames::NOTICE_ICON[i]);
    }
    // The handler woke inside AddComponent, before its decoration was set.
    ScreenKit::Show(deco, Director::IsChristmas());
    return member;
}

}  // namespace Screens
