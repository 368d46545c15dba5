#pragma once
// The small popups other screens open by name: the quit question, the fixed notices, the toast
// that closes itself, and the cloud-save disconnect. Each plays "popup_in" when it opens and
// "popup_out" when it closes; each button clicks first; the back key does what the close button
// does, without the click (the toast has no back-key operation).
#include <string>

#include "runtime/kernel/Object.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"

// What the small popups share: the popup messages, the Christmas decoration and the close.
// Each popup is its own class in the registry (a base of the template's own would mix their
// handler tables).
namespace small_popup_detail {
void Enter();
void Leave();
bool Close(const std::string& name, const rt::Value& result);
void Click();
void ShowXmas(const rt::Ref<rt::GameObject>& deco);
// Sizes a popup's backdrop to the screen with a margin: the kit's far larger one is not drawn
// by the window's renderer.
}  // namespace small_popup_detail

template <class Self>
class SmallPopup : public rt::Component, public IHandlerBase, public IPopupWnd {
public:
    rt::Ref<rt::GameObject> xmasDeco;

    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value&) override { small_popup_detail::Enter(); }
    void OnLeavePopup() override { small_popup_detail::Leave(); }

protected:
    template <class T>
    static void BindPopup(rt::HandlerTable& h) {
        IHandlerBase::Bind<T>(h);
        IPopupWnd::Bind<T>(h);
    }
    void Awake() override { small_popup_detail::ShowXmas(xmasDeco); }
    // Closes this popup (the top one) with `result`.
    bool Close(const rt::Value& result = {}) { return small_popup_detail::Close(name(), result); }
    static void Click() { small_popup_detail::Click(); }
};

class ExitPopupHandler : public SmallPopup<ExitPopupHandler> {
    RT_COMPONENT(ExitPopupHandler, rt::Component, "ExitPopupHandler")
public:
    enum class EXIT_RESULT : int32_t { STAY = 0, QUIT = 1 };
    static constexpr const char* EXIT_RESULT_TYPE = "ExitPopupHandler+EXIT_RESULT";

    static void BindHandlers(rt::HandlerTable& h) {
        BindPopup<ExitPopupHandler>(h);
        h.Add("OnClickOk", &ExitPopupHandler::OnClickOk);
        h.Add("OnClickClose", &ExitPopupHandler::OnClickClose);
        h.Add("OnEscape", &ExitPopupHandler::OnEscape);
    }
    void OnClickOk();
    void OnClickClose();
    void OnEscape();
    static rt::Value Boxed(EXIT_RESULT r) { return rt::Value::Enum(EXIT_RESULT_TYPE, static_cast<int64_t>(r)); }
};

// A fixed notice: ok and close both close it without a result.
template <class Self>
class NoticePopup : public SmallPopup<Self> {
public:
    void OnClickOk() {
        this->Click();
        this->Close();
    }
    void OnClickClose() {
        this->Click();
        this->Close();
    }
    void OnEscape() { this->Close(); }

protected:
    static void BindNotice(rt::HandlerTable& h) {
        SmallPopup<Self>::template BindPopup<Self>(h);
        h.Add("OnClickOk", &Self::OnClickOk);
        h.Add("OnClickClose", &Self::OnClickClose);
        h.Add("OnEscape", &Self::OnEscape);
    }
};

// Asked for a rewarded video without an internet connection.
class AlertPopupHandler : public NoticePopup<AlertPopupHandler> {
    RT_COMPONENT(AlertPopupHandler, rt::Component, "AlertPopupHandler")
public:
    static void BindHandlers(rt::HandlerTable& h) { BindNotice(h); }
};

// The cloud save failed.
class DataSyncFailPopupHandler : public NoticePopup<DataSyncFailPopupHandler> {
    RT_COMPONENT(DataSyncFailPopupHandler, rt::Component, "DataSyncFailPopupHandler")
public:
    static void BindHandlers(rt::HandlerTable& h) { BindNotice(h); }
};

class DisconnectPopupHandler : public SmallPopup<DisconnectPopupHandler> {
    RT_COMPONENT(DisconnectPopupHandler, rt::Component, "DisconnectPopupHandler")
public:
    static constexpr const char* DONE_TOAST = "Successfully Disconnected.";

    static void BindHandlers(rt::HandlerTable& h) {
        BindPopup<DisconnectPopupHandler>(h);
        h.Add("OnClickDisconnect", &DisconnectPopupHandler::OnClickDisconnect);
        h.Add("OnClickClose", &DisconnectPopupHandler::OnClickClose);
        h.Add("OnEscape", &DisconnectPopupHandler::OnEscape);
    }
    // Signs the player out of the cloud save, closes, and says so in a toast.
    void OnClickDisconnect();
    void OnClickClose();
    void OnEscape();
};

class ToastPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(ToastPopupHandler, rt::Component, "ToastPopupHandler")
public:
    static constexpr float SHOW_SECONDS = 3;

    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<ToastPopupHandler>(h);
        IPopupWnd::Bind<ToastPopupHandler>(h);
        h.Add("OnEscape", &ToastPopupHandler::OnEscape);
    }
    rt::Ref<rt::TextMesh> messageText;

    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override;
    // The back key leaves the toast alone.
    void OnEscape() {}
    rt::Task CoClosePopup();
};

namespace Screens {
rt::Ref<rt::GameObject> BuildExitPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildAlertPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildToastPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildDataSyncFailPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildDisconnectPopup(const rt::Ref<rt::GameObject>& root);
}  // namespace Screens
