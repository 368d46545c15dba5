#pragma once
// "SettingPopup": one popup in two forms. Opened with "Pause" from a level in play it is the
// pause screen (music and sound switches, retry, quit); opened with anything else it is the
// settings screen (music, sound and reminder switches, rate, feedback, privacy). Every close
// hands the opener a boxed PAUSE_RESULT (enum type "SettingPopupHandler+PAUSE_RESULT").
//
// The switches keep no state here: music and sound live in VHSoundHelper ("Sound.enableBGM",
// "Sound.enableSFX"), the reminders in the user record's `notice`, each stored at once.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "scene/IHandlerBase.h"
#include "screens/PopupResults.h"

class SettingPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(SettingPopupHandler, rt::Component, "SettingPopupHandler")
public:
    using PAUSE_RESULT = ::PAUSE_RESULT;
    static constexpr const char* PAUSE_RESULT_TYPE = "SettingPopupHandler+PAUSE_RESULT";
    static constexpr const char* PAUSE_PARAM = "Pause";

    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<SettingPopupHandler>(h);
        IPopupWnd::Bind<SettingPopupHandler>(h);
        h.Add("OnEscape", &SettingPopupHandler::OnEscape);
        h.Add("OnClickSettingBgm", &SettingPopupHandler::OnClickSettingBgm);
        h.Add("OnClickSettingSfx", &SettingPopupHandler::OnClickSettingSfx);
        h.Add("OnClickSettingNotice", &SettingPopupHandler::OnClickSettingNotice);
        h.Add("OnClickRetry", &SettingPopupHandler::OnClickRetry);
        h.Add("OnClickBack", &SettingPopupHandler::OnClickBack);
        h.Add("OnClickRate", &SettingPopupHandler::OnClickRate);
        h.Add("OnClickFeedBack", &SettingPopupHandler::OnClickFeedBack);
        h.Add("OnClickPrivacyPolice", &SettingPopupHandler::OnClickPrivacyPolice);
        h.Add("OnClickClose", &SettingPopupHandler::OnClickClose);
    }

    // --- scene settings --------------------------------------------------------------------
    rt::Ref<rt::GameObject> pauseContents;
    rt::Ref<rt::GameObject> settingContents;
    rt::Ref<rt::GameObject> sound;
    rt::Ref<rt::GameObject> music;
    rt::Ref<rt::SpriteRenderer> title;
    std::array<std::string, 2> titleSprite{"title_pause", "title_settings"};
    rt::Ref<rt::SpriteRenderer> musicIcon, soundIcon, noticeIcon;
    std::array<std::string, 2> musicIcons{"icon_music_off", "icon_music_on"};
    std::array<std::string, 2> soundIcons{"icon_sound_off", "icon_sound_on"};
    std::array<std::string, 2> noticeIcons{"icon_notice_off", "icon_notice_on"};
    rt::Ref<rt::GameObject> xmasDeco;
    std::vector<rt::Ref<rt::GameObject>> items;
    // Where the two switches sit in each form, in atlas pixels (100 to a unit) from the row's
    // centre: [0] pause, [1] settings.
    std::array<rt::Vec2, 2> soundPositions{rt::Vec2{-80, 0}, rt::Vec2{0, 0}};
    std::array<rt::Vec2, 2> musicPositions{rt::Vec2{80, 0}, rt::Vec2{-136, 0}};

    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override {}
    void OnEscape();

    void OnClickSettingBgm();
    void OnClickSettingSfx();
    void OnClickSettingNotice();
    void OnClickRetry();
    void OnClickBack();
    void OnClickRate();
    void OnClickFeedBack();
    void OnClickPrivacyPolice();
    void OnClickClose();

    // The switch icons from the three switches.
    void SetBtn();
    bool isPauseForm() const { return pauseForm_; }

    // The targeting-ads opt-out dialog (VHConsent): locks the scene while it is shown, stores
    // the answer as the targeting consent, unlocks and then calls `done` (may be none).
    static void ShowOptOutAdsSetting(std::function<void()> done);

protected:
    void Awake() override;

private:
    void Close(PAUSE_RESULT result);
    bool pauseForm_ = false;
};

namespace Screens {
// The popup's member and layout under the "PopupWnd" root.
rt::Ref<rt::GameObject> BuildSettingPopup(const rt::Ref<rt::GameObject>& root);
}  // namespace Screens
