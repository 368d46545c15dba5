#pragma once
// The testers' panel: buttons that trigger the advertising and analytics services by hand and
// three status texts that say what happened. A scene places it with its buttons and texts
// (Build makes the usual layout); no game code calls into it.
//
// Each press sets its status text first and then calls the service, so the text tells what was
// tried even when the service is missing or fails.
#include "runtime/canvas/Text.h"
#include "tools/debug_panel/PanelButton.h"
#include "ui/CanvasManager.h"

class TestPanelController : public BaseUIComp {
    RT_COMPONENT(TestPanelController, BaseUIComp, "TestPanelController")
public:
    rt::Ref<rt::Text> RemoteText;
    rt::Ref<PanelButton> ShowBanner;
    rt::Ref<PanelButton> HideBanner;
    rt::Ref<PanelButton> ShowFull;
    rt::Ref<PanelButton> ShowReward;
    rt::Ref<PanelButton> ShowFullReward;
    rt::Ref<PanelButton> RemoveAds;
    rt::Ref<rt::Text> AdsText;
    rt::Ref<PanelButton> LogStartLevel;
    rt::Ref<PanelButton> LogEndLevel;
    rt::Ref<PanelButton> LogUseItem;
    rt::Ref<rt::Text> LogText;
    float levelStartTime = 0;

    // A screen-overlay canvas "TestPanel" under `parent` (a root when none) with the nine
    // buttons (objects named after their fields, each with a caption child "Text") and the
    // three texts, wired into a new controller on the canvas object.
    static rt::Ref<TestPanelController> Build(const rt::Ref<rt::GameObject>& parent = {});

    void OnRemoteConfigPublished();
    void OnClickShowBanner();
    void OnClickHideBanner();
    void OnClickShowFull();
    void OnClickShowReward();
    void OnClickShowFullReward();
    void OnClickRemoveAds();
    void OnClickLogStartLevel();
    void OnClickLogEndLevel();
    void OnClickLogUseItem();

protected:
    void Start() override;
};
