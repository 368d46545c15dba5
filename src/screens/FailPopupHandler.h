#pragma once
// "FailPopup": ends a level the player gave up. It shows the level number and offers a retry or
// the way back to the map, each after the advertising service's chance of an interstitial. The
// retry with a starting beam (after a rewarded video) has its button hidden whenever it opens.
#include <memory>

#include "runtime/kernel/Object.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"
#include "screens/PopupResults.h"
#include "screens/ScreenKit.h"

namespace Data {
class Level;
}

class FailPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(FailPopupHandler, rt::Component, "FailPopupHandler")
public:
    using FAILPOPUP_RESULT = ::FAILPOPUP_RESULT;

    static void BindHandlers(rt::HandlerTable& h);

    void DoDataExchange() override {}
    // The parameter: the failed Data::Level (shared).
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override;

    void OnClickRetry();
    void OnClickRetry2();
    void OnClickClose();
    void OnEscape();

    ScreenKit::LevelDigits levelNumber;
    rt::Ref<rt::GameObject> btnRetry;
    rt::Ref<rt::GameObject> btnRetry2;
    rt::Ref<rt::TextMesh> title;
    rt::Ref<rt::GameObject> xmasDeco;

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

protected:
    void Awake() override;

private:
    // The interstitial's chance first, then the close with `result`.
    void Choose(FAILPOPUP_RESULT result);
    void CloseIfOpen(FAILPOPUP_RESULT result);
    rt::Task CoCloseAfterVideo(bool rewarded);
};
