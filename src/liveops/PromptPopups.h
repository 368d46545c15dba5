#pragma once
// The prompts: the having-fun question after a few early clears, the store-rating ask and its
// thanks, the feedback ask, and the offer to connect the game to a cloud save. None closes with
// a result; each plays "popup_in" / "popup_out", every button clicks first, and the back key
// closes without the click.
#include <functional>
#include <string>

#include "screens/SmallPopups.h"

namespace Liveops {

// The cloud save that follows a sign-in with data sync: an outside service that answers each
// request exactly once (the connect flow keeps the scene locked until it does). No cloud is
// linked into the game, so by default every request answers false on the next frame. Tests
// install a fake (reset by rt::Resets / Reset()).
class CloudSync {
public:
    using Done = std::function<void(bool success)>;
    using Service = std::function<void(Done done)>;

    static void Install(Service service);
    static void Start(Done done);
    static void Reset();
};

// Adds "HavingFunPopup", "RatePopup", "HavingFunCompletePopup", "FeedBackPopup" and
// "SaveYourProgressPopup" to the main scene's popups.
void RegisterPrompts();

rt::Ref<rt::GameObject> BuildHavingFunPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildRatePopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildHavingFunCompletePopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildFeedBackPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildSaveYourProgressPopup(const rt::Ref<rt::GameObject>& root);

}  // namespace Liveops

// "Having fun?": review leads to the rating ask; mail and close only close, so the question may
// come again after a later clear.
class HavingFunPopupHandler : public SmallPopup<HavingFunPopupHandler> {
    RT_COMPONENT(HavingFunPopupHandler, rt::Component, "HavingFunPopupHandler")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        BindPopup<HavingFunPopupHandler>(h);
        h.Add("OnClickReview", &HavingFunPopupHandler::OnClickReview);
        h.Add("OnClickMail", &HavingFunPopupHandler::OnClickMail);
        h.Add("OnClickClose", &HavingFunPopupHandler::OnClickClose);
        h.Add("OnEscape", &HavingFunPopupHandler::OnEscape);
    }
    void OnClickReview();
    void OnClickMail();
    void OnClickClose();
    void OnEscape();
};

// The rating ask: ok opens the store page and thanks the player.
class RatePopupHandler : public SmallPopup<RatePopupHandler> {
    RT_COMPONENT(RatePopupHandler, rt::Component, "RatePopupHandler")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        BindPopup<RatePopupHandler>(h);
        h.Add("OnClickOk", &RatePopupHandler::OnClickOk);
        h.Add("OnClickClose", &RatePopupHandler::OnClickClose);
        h.Add("OnEscape", &RatePopupHandler::OnEscape);
    }
    void OnClickOk();
    void OnClickClose();
    void OnEscape();
};

// The thanks: once shown, the having-fun question is never asked again.
class HavingFunCompletePopupHandler : public SmallPopup<HavingFunCompletePopupHandler> {
    RT_COMPONENT(HavingFunCompletePopupHandler, rt::Component, "HavingFunCompletePopupHandler")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        BindPopup<HavingFunCompletePopupHandler>(h);
        h.Add("OnClickClose", &HavingFunCompletePopupHandler::OnClickClose);
        h.Add("OnEscape", &HavingFunCompletePopupHandler::OnEscape);
    }
    void OnEnterPopup(const rt::Value& param) override;
    void OnClickClose();
    void OnEscape();
};

// The feedback ask: mail opens the support page with the install's facts, then thanks.
class FeedBackPopupHandler : public SmallPopup<FeedBackPopupHandler> {
    RT_COMPONENT(FeedBackPopupHandler, rt::Component, "FeedBackPopupHandler")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        BindPopup<FeedBackPopupHandler>(h);
        h.Add("OnClickMail", &FeedBackPopupHandler::OnClickMail);
        h.Add("OnClickClose", &FeedBackPopupHandler::OnClickClose);
        h.Add("OnEscape", &FeedBackPopupHandler::OnEscape);
    }
    void OnClickMail();
    void OnClickClose();
    void OnEscape();
};

// The cloud-save offer: connect signs in with data sync and waits, the scene locked, for the
// sign-in and then the sync to answer.
class SaveYourProgressPopupHandler : public SmallPopup<SaveYourProgressPopupHandler> {
    RT_COMPONENT(SaveYourProgressPopupHandler, rt::Component, "SaveYourProgressPopupHandler")
public:
    static constexpr const char* DONE_TOAST = "Connection Successful!";
    static constexpr const char* SYNC_KEY = "DATA_SYNC_FIREBASE";

    static void BindHandlers(rt::HandlerTable& h) {
        BindPopup<SaveYourProgressPopupHandler>(h);
        h.Add("OnClickConnect", &SaveYourProgressPopupHandler::OnClickConnect);
        h.Add("OnClickClose", &SaveYourProgressPopupHandler::OnClickClose);
        h.Add("OnEscape", &SaveYourProgressPopupHandler::OnEscape);
    }
    void OnClickConnect();
    void OnClickClose();
    void OnEscape();
    void OnCloseLogin(bool result);
    void OnFinishSync(bool result);

private:
    enum class Wait { Nothing, Login, Sync };
    // What the connect flow waits for: an answer that comes when nothing is awaited (a second
    // answer of a misbehaving service) is ignored, so it cannot close or unlock twice.
    Wait waiting_ = Wait::Nothing;
    void Fail();
};
