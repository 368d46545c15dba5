/*
 * Builds the panel's canvas, connects its buttons and turns each press into a status text and, for
 * most buttons, a call on a service singleton. Build lays out the rows and fills the fields; Start
 * then reads those fields to attach the handlers, so they must be set before it runs. Handlers
 * look the service up through Ins at each press, so a missing one leaves just the text. Ad results
 * come back later through callbacks that write the same AdsText. The two level buttons share
 * levelStartTime.
 */
#include "tools/debug_panel/TestPanelController.h"

#include <string>
#include <utility>

#include "runtime/canvas/Image.h"
#include "runtime/canvas/RectTransform.h"
#include "runtime/time/Time.h"
#include "services/AdManager.h"
#include "services/LogEventManager.h"
#include "services/RemoteConfigManager.h"

namespace {

// Passed for the full-screen and the rewarded ad alike, so the location does not tell the two
// apart.
constexpr const char* kLocation = "show_full_button";
// Stands in for the level name in both level events and for both arguments of the item event.
constexpr const char* kTestName = "test";

// A panel placed by a scene may have a text field unset; skipping it lets the service call that
// follows still run.
void SetText(const rt::Ref<rt::Text>& text, std::string value) {
    if (text) text->SetText(std::move(value));
}

// One row of the panel, `row` rows down from the top of the canvas.
rt::Ref<rt::GameObject> Row(const rt::Ref<rt::GameObject>& canvas, const std::string& name, int row) {
    auto go = rt::GameObject::Create(name, canvas);
    auto rect = rt::RectTransform::Of(*go);
    // Anchors and pivot all sit at the top centre, so the y offset below is the row's top edge and
    // grows more negative downwards.
    rect->SetAnchors({0.5f, 1}, {0.5f, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({560, 70});
    // Row 0 starts 40 below the top, row 1 at 124, and Build's last row, 11, at 964. With a height
    // of 70, a step of 84 leaves 14 between rows.
    rect->SetAnchoredPosition({0, -40.0f - 84.0f * static_cast<float>(row)});
    return go;
}

rt::Ref<rt::Text> StatusText(const rt::Ref<rt::GameObject>& canvas, const std::string& name, int row) {
    auto text = Row(canvas, name, row)->AddComponent<rt::Text>();
    text->SetFontSize(30);
    text->SetAlignment(rt::TextAnchor::MiddleCenter);
    return text;
}

rt::Ref<PanelButton> Button(const rt::Ref<rt::GameObject>& canvas, const std::string& name, int row) {
    auto go = Row(canvas, name, row);
    go->AddComponent<rt::Image>()->SetColor({0.2f, 0.45f, 0.8f, 1});
    auto button = go->AddComponent<PanelButton>();
    auto caption = rt::GameObject::Create("Text", go);
    auto rect = rt::RectTransform::Of(*caption);
    // Anchors in opposite corners with a zero size delta stretch the caption over its whole
    // button.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    auto text = caption->AddComponent<rt::Text>();
    text->SetText(name);
    text->SetFontSize(28);
    text->SetAlignment(rt::TextAnchor::MiddleCenter);
    // The caption covers the button, so it must not take the pointer hit itself; the Image on the
    // object that holds the PanelButton is the click target.
    text->SetRaycastTarget(false);
    return button;
}

}  // namespace

rt::Ref<TestPanelController> TestPanelController::Build(const rt::Ref<rt::GameObject>& parent) {
    auto canvasObject = rt::GameObject::Create("TestPanel", parent);
    canvasObject->AddComponent<rt::Canvas>();
    // The order of the calls below is the order on screen: a row inserted here pushes down those
    // after it.
    int row = 0;
    auto remoteText = StatusText(canvasObject, "RemoteText", row++);
    auto showBanner = Button(canvasObject, "ShowBanner", row++);
    auto hideBanner = Button(canvasObject, "HideBanner", row++);
    auto showFull = Button(canvasObject, "ShowFull", row++);
    auto showReward = Button(canvasObject, "ShowReward", row++);
    auto showFullReward = Button(canvasObject, "ShowFullReward", row++);
    auto removeAds = Button(canvasObject, "RemoveAds", row++);
    auto adsText = StatusText(canvasObject, "AdsText", row++);
    auto logStart = Button(canvasObject, "LogStartLevel", row++);
    auto logEnd = Button(canvasObject, "LogEndLevel", row++);
    auto logItem = Button(canvasObject, "LogUseItem", row++);
    auto logText = StatusText(canvasObject, "LogText", row++);
    // The controller goes on last, when its buttons and texts exist, and gets its fields before it
    // is returned.
    auto panel = canvasObject->AddComponent<TestPanelController>();
    panel->RemoteText = remoteText;
    panel->ShowBanner = showBanner;
    panel->HideBanner = hideBanner;
    panel->ShowFull = showFull;
    panel->ShowReward = showReward;
    panel->ShowFullReward = showFullReward;
    panel->RemoveAds = removeAds;
    panel->AdsText = adsText;
    panel->LogStartLevel = logStart;
    panel->LogEndLevel = logEnd;
    panel->LogUseItem = logItem;
    panel->LogText = logText;
    return panel;
}

void TestPanelController::Start() {
    // The panel never unsubscribes: the handlers hold a weak handle and do nothing once it is
    // gone.
    rt::Ref<TestPanelController> self = rt::RefOf(*this);
    // Looked up once, so the manager has to exist by the time Start runs for the panel to hear of
    // a fetch.
    if (auto& remote = API::RemoteConfig::RemoteConfigManager::Ins)
        remote->OnFetchComplete.Add([self] {
            if (self) self->OnRemoteConfigPublished();
        });
    // The helper may capture self by reference because it is used only inside Start; the listener
    // it adds outlives Start and therefore copies the handle and the method pointer. An unset
    // button is skipped.
    auto hook = [&self](const rt::Ref<PanelButton>& button, void (TestPanelController::*fn)()) {
        if (button)
            button->onClick.AddListener([self, fn] {
                if (self) (self.get()->*fn)();
            });
    };
    hook(ShowBanner, &TestPanelController::OnClickShowBanner);
    hook(HideBanner, &TestPanelController::OnClickHideBanner);
    hook(ShowFull, &TestPanelController::OnClickShowFull);
    hook(ShowReward, &TestPanelController::OnClickShowReward);
    hook(ShowFullReward, &TestPanelController::OnClickShowFullReward);
    hook(RemoveAds, &TestPanelController::OnClickRemoveAds);
    hook(LogStartLevel, &TestPanelController::OnClickLogStartLevel);
    hook(LogEndLevel, &TestPanelController::OnClickLogEndLevel);
    hook(LogUseItem, &TestPanelController::OnClickLogUseItem);
}

void TestPanelController::OnRemoteConfigPublished() { SetText(RemoteText, "FetchComplete"); }

void TestPanelController::OnClickShowBanner() {
    SetText(AdsText, "Click Show Banner");
    if (auto& ads = API::Ads::AdManager::Ins) ads->ShowBanner();
}

void TestPanelController::OnClickHideBanner() {
    SetText(AdsText, "Click Hide Banner");
    if (auto& ads = API::Ads::AdManager::Ins) ads->HideBanner();
}

void TestPanelController::OnClickShowFull() {
    SetText(AdsText, "Click Show Full");
    // The ad may close after the panel is gone, so the callback tests this handle before touching
    // AdsText.
    rt::Ref<TestPanelController> self = rt::RefOf(*this);
    if (auto& ads = API::Ads::AdManager::Ins)
        ads->ShowFull(kLocation, [self] {
            if (self) SetText(self->AdsText, "Show Full Close");
        });
}

void TestPanelController::OnClickShowReward() {
    SetText(AdsText, "Click Show Reward");
    rt::Ref<TestPanelController> self = rt::RefOf(*this);
    if (auto& ads = API::Ads::AdManager::Ins)
        ads->ShowRewardedVideo(kLocation, [self](bool rewarded) {
            // False covers both an ad that failed and one closed early, hence the joint text.
            if (self) SetText(self->AdsText, rewarded ? "Show Reward Close With Reward" : "Show Reward Fail Or Close");
        });
}

void TestPanelController::OnClickShowFullReward() { SetText(AdsText, "Click Show Full Reward"); }

void TestPanelController::OnClickRemoveAds() {
    SetText(AdsText, "Ads Removed");
    if (auto& ads = API::Ads::AdManager::Ins) ads->RemoveAds();
}

void TestPanelController::OnClickLogStartLevel() {
    SetText(LogText, "Log Start Level Event");
    // Taken whether or not a log manager exists, and overwritten by each press, so the end event
    // measures from the latest start.
    levelStartTime = rt::Time::time();
    if (auto& log = API::LogEvent::LogEventManager::Ins) log->OnLevelStartLogEvent(kTestName);
}

void TestPanelController::OnClickLogEndLevel() {
    SetText(LogText, "Log End Level Event");
    // A start at 12.5 and an end at 20 send 7.5. The start time is not reset, so a second end
    // press measures from the same start; with no start press it is 0 and the clock's own reading
    // is sent.
    if (auto& log = API::LogEvent::LogEventManager::Ins)
        log->OnLevelCompleteLogEvent(kTestName, static_cast<double>(rt::Time::time() - levelStartTime));
}

void TestPanelController::OnClickLogUseItem() {
    SetText(LogText, "Log Use Item Event");
    if (auto& log = API::LogEvent::LogEventManager::Ins) log->OnUseItemLog(kTestName, kTestName);
}
