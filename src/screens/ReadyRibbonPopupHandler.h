#pragma once
// "ReadyRibbonPopup": the banner across the board when its intro is over. It closes itself,
// without a result, one second after it opens; the play screen starts play when it has closed.
#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "runtime/render/Camera.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"

class ReadyRibbonPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(ReadyRibbonPopupHandler, rt::Component, "ReadyRibbonPopupHandler")
public:
    static void BindHandlers(rt::HandlerTable& h);

    static constexpr float kShowSeconds = 1.0f;
    // The banner's words: the first while it comes in, the second just before it leaves.
    static constexpr const char* kReadyText = "READY?";
    static constexpr const char* kGoText = "GO!";
    static constexpr float kGoAfterSeconds = 0.6f;
    static constexpr float kPopSeconds = 0.3f;  // the banner's pop-in, which is the show animation

    // --- the scene's objects (set by the builder) ------------------------------------------------
    rt::Ref<rt::Camera> cam;
    rt::Ref<rt::GameObject> curtain;
    rt::Ref<rt::GameObject> banner;  // the ribbon and its caption
    rt::Ref<rt::TextMesh> caption;

    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override {}

    rt::Task CoClose();

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);
};
