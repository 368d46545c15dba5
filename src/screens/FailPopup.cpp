/*
 * Runs the popup shown after a failed level and turns the player's choice into a FAILPOPUP_RESULT
 * for the opener. Retry and close go through Choose, which lets the advertising service act first
 * and closes from its callback. The escape key skips that step, and the rewarded-video retry has
 * its own path with a short wait before closing. All of them end in CloseIfOpen, which checks the
 * popup's state at that moment, since time may have passed since the tap.
 */
#include <memory>
#include <string>

#include "audio/VHSoundHelper.h"
#include "data/Level.h"
#include "runtime/kernel/Log.h"
#include "runtime/services/Reachability.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/FailPopupHandler.h"
#include "screens/ScreensArea.h"
#include "services/AdManager.h"
#include "startup/Director.h"
#include "ui/GlimSlicedSprite.h"

namespace {

constexpr const char* kName = "FailPopup";


}  // namespace

// The strings must match the handler names given to the buttons in Build; OnEscape has no button
// there.
void FailPopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<FailPopupHandler>(h);
    IPopupWnd::Bind<FailPopupHandler>(h);
    h.Add("OnClickRetry", &FailPopupHandler::OnClickRetry);
    h.Add("OnClickRetry2", &FailPopupHandler::OnClickRetry2);
    h.Add("OnClickClose", &FailPopupHandler::OnClickClose);
    h.Add("OnEscape", &FailPopupHandler::OnEscape);
}

void FailPopupHandler::Awake() { ScreenKit::Show(xmasDeco, Director::IsChristmas()); }

void FailPopupHandler::OnEnterPopup(const rt::Value& param) {
    VHSoundHelper::Play("level_fail");
    std::shared_ptr<Data::Level> level = param.asShared<Data::Level>();
    if (!level) rt::Log::Error("FailPopup : the parameter is not a level (" + std::string(param.kindName()) + ")");
    // Level numbers are stored from zero and shown from one, so a stored 4 appears as 5. If the
    // parameter holds no level, the error is logged and the popup still opens, showing 1.
    ScreenKit::SetLevelImage(levelNumber, level ? level->levelNumber + 1 : 1);
    // Both buttons are reset on every opening. They share one position, so exactly one of them
    // should be visible.
    ScreenKit::Show(btnRetry, true);
    ScreenKit::Show(btnRetry2, false);
}

void FailPopupHandler::OnLeavePopup() { VHSoundHelper::Play("popup_out"); }

// A second choice arriving after the popup has closed ends at the first test, so a late callback
// does no harm.
void FailPopupHandler::CloseIfOpen(FAILPOPUP_RESULT result) {
    if (!Scene::IsPopupOpen(kName)) return;
    // The scene manager closes whatever is on top; a popup answers only for itself.
    if (Scene::CurrentPopup().get() != &gameObject()) {
        rt::Log::Warning("FailPopup : not the top popup, the choice is dropped");
        return;
    }
    // The result travels as a plain integer, so the opener has to convert it back to the enum.
    Scene::ClosePopup(kName, rt::Value(static_cast<int32_t>(result)));
}

// The close is packed into a lambda so that the same steps run with or without an advertising
// service. The button sound is inside it and therefore plays when the close happens, not at the
// tap. Self is tested because the callback may come after the popup is destroyed.
void FailPopupHandler::Choose(FAILPOPUP_RESULT result) {
    rt::Ref<FailPopupHandler> self = rt::RefOf(this);
    auto close = [self, result] {
        VHSoundHelper::Play("common_button");
        if (self) self->CloseIfOpen(result);
    };
    if (auto ads = API::Ads::AdManager::Ins) {
        ads->ShowFull("", close);
        // Returning here leaves the close to the service's callback; falling through would close
        // at once and then a second time.
        return;
    }
    close();
}

void FailPopupHandler::OnClickRetry() { Choose(FAILPOPUP_RESULT::RETRY); }
void FailPopupHandler::OnClickClose() { Choose(FAILPOPUP_RESULT::STOP); }

void FailPopupHandler::OnClickRetry2() {
    VHSoundHelper::Play("common_button");
    // Offline, the player still gets a plain retry, without the beam and without a video.
    if (!rt::Reachability::IsReachable()) {
        CloseIfOpen(FAILPOPUP_RESULT::RETRY);
        return;
    }
    auto ads = API::Ads::AdManager::Ins;
    if (!ads) return;
    // The lock is released only in the callback below, so it is taken after the check for a
    // service: returning with it held would leave input blocked.
    Scene::Lock();
    rt::Ref<FailPopupHandler> self = rt::RefOf(this);
    ads->ShowRewardedVideo("", [self](bool rewarded) {
        Scene::Unlock();
        // A coroutine needs a live, active component to run on, so a popup that was hidden or
        // destroyed during the video skips the close.
        if (self && self->isActiveAndEnabled()) self->StartCoroutine(self->CoCloseAfterVideo(rewarded));
    });
}

// Waits 0.2 seconds after the video before closing. A watched video gives ADDBEAM, while one cut
// short still gives RETRY, so the player is not sent back to the map for skipping it.
rt::Task FailPopupHandler::CoCloseAfterVideo(bool rewarded) {
    co_await rt::WaitSeconds{0.2f};
    CloseIfOpen(rewarded ? FAILPOPUP_RESULT::ADDBEAM : FAILPOPUP_RESULT::RETRY);
}

// Stops without the interstitial or the button sound, unlike OnClickClose, which gives the same
// result.
void FailPopupHandler::OnEscape() { CloseIfOpen(FAILPOPUP_RESULT::STOP); }

// --- layout ------------------------------------------------------------------------------------

rt::Ref<rt::GameObject> FailPopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    using namespace ScreenKit;
    rt::Ref<rt::GameObject> member = BuildMember<FailPopupHandler>(root, kName, Screens::kPopupDepth);
    auto handler = member->GetComponent<FailPopupHandler>();
    PopupFrame frame = MakePopupFrame(member);
    rt::Ref<rt::GameObject> body = frame.body;

    Panel(body, "panel", "panel", {5.0f, 5.4f}, {0, 0.1f, 0});
    Panel(body, "ribbon", "ribbon", {4.0f, 1.0f}, {0, 2.75f, -0.01f}, kOrderItem);
    handler->title = Label(body, "title", "LEVEL FAILED", {0, 2.8f, -0.02f}, 0.42f, kWhite);
    handler->title->SetUseGradient(true);
    handler->title->SetColor2(rt::Color{0.75f, 0.85f, 1, 1});
    Button(body, "btnClose", {2.2f, 2.5f, -0.02f}, {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false},
           member, "OnClickClose");

    Label(body, "levelLabel", "LEVEL", {0, 1.75f, -0.02f}, 0.34f, kInk);
    // Only the digit objects are made here; OnEnterPopup sets the number for the level that
    // failed.
    handler->levelNumber = MakeLevelDigits(body, {0, 1.0f, -0.02f}, 1.0f);

    Panel(body, "message", "panel_inner", {4.2f, 1.3f}, {0, -0.35f, -0.01f}, kOrderItem);
    Image(body, "heart", "heart", {-1.55f, -0.35f, -0.02f}, 0.75f, kOrderItem + 1);
    Label(body, "messageText", "Out of moves!\nTry again?", {0.35f, -0.35f, -0.03f}, 0.3f, kInk);

    handler->btnRetry =
        Button(body, "btnRetry", {0, -1.7f, -0.02f}, {.sprite = "btn_green", .size = {3.4f, 1.0f}, .caption = "RETRY"},
               member, "OnClickRetry");
    // It sits exactly on btnRetry and starts hidden. Anything that shows it must hide btnRetry as
    // well.
    handler->btnRetry2 =
        Button(body, "btnRetry2", {0, -1.7f, -0.02f},
               {.sprite = "btn_purple", .size = {3.4f, 1.0f}, .caption = "RETRY +"}, member, "OnClickRetry2");
    Image(handler->btnRetry2, "beamIcon", "icon_beam", {1.1f, 0, -0.02f}, 0.55f, kOrderText);
    handler->btnRetry2->SetActive(false);

    handler->xmasDeco = Image(body, "xmasDeco", "red_gift", {-2.15f, 2.45f, -0.03f}, 0.6f, kOrderText)->gameObjectRef();
    // Set at build time too, because this image is created after the handler component.
    handler->xmasDeco->SetActive(Director::IsChristmas());
    return member;
}

namespace Screens {

rt::Ref<rt::GameObject> BuildFailPopup(const rt::Ref<rt::GameObject>& root) { return FailPopupHandler::Build(root); }

}  // namespace Screens
