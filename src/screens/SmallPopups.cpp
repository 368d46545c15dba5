/*
 * Holds the behaviour and layout of the small popups: cards built from one shared template, and a
 * toast that closes itself. The card handlers get their sounds, decoration and closing from
 * SmallPopup in the header, which forwards to the functions in small_popup_detail, so the template
 * itself needs no audio or scene headers. A tapped button calls its handler by name, and the
 * handler asks Scene to close the popup with or without a result. The toast instead starts a
 * routine on each opening that waits and then closes it.
 */
#include "screens/SmallPopups.h"

#include "audio/VHSoundHelper.h"
#include "core/MultiLogin.h"
#include "runtime/time/Routine.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "startup/Director.h"
#include "ui/GlimSlicedSprite.h"
#include "util/SpriteNames.h"

namespace small_popup_detail {
void Enter() { VHSoundHelper::Play("popup_in"); }
void Leave() { VHSoundHelper::Play("popup_out"); }
// Callers pass their own object's name, so a builder must name its member exactly as the popup is
// registered. False means the scene did not close it; the button handlers ignore that, while the
// toast keeps its own retry loop.
bool Close(const std::string& name, const rt::Value& result) { return Scene::ClosePopup(name, result); }
void Click() { VHSoundHelper::Play("common_button"); }
void ShowXmas(const rt::Ref<rt::GameObject>& deco) { ScreenKit::Show(deco, Director::IsChristmas()); }
}  // namespace small_popup_detail

// Quits nothing itself: the opener receives QUIT, boxed as 1 under the enum's type name, and acts
// on it. The close button and the back key send STAY, boxed as 0.
void ExitPopupHandler::OnClickOk() {
    Click();
    Close(Boxed(EXIT_RESULT::QUIT));
}

void ExitPopupHandler::OnClickClose() {
    Click();
    Close(Boxed(EXIT_RESULT::STAY));
}

void ExitPopupHandler::OnEscape() { Close(Boxed(EXIT_RESULT::STAY)); }

void DisconnectPopupHandler::OnClickDisconnect() {
    Click();
    MultiLogin::LogOut();
    // The close must come before the toast is shown, since closing works on the top popup and the
    // toast would then be the one on top.
    Close();
    Scene::ShowPopup("ToastPopup", rt::Value(std::string(DONE_TOAST)));
}

void DisconnectPopupHandler::OnClickClose() {
    Click();
    Close();
}

void DisconnectPopupHandler::OnEscape() { Close(); }

void ToastPopupHandler::OnEnterPopup(const rt::Value& param) {
    VHSoundHelper::Play("popup_in");
    // A parameter that is not a string clears the text, so a message from an earlier opening
    // cannot remain.
    if (messageText) messageText->SetText(param.isString() ? param.asString() : std::string());
    // Ends a wait left from an earlier opening. Without this, a toast shown again two seconds into
    // the first wait would close after one more second instead of the full three.
    StopCoroutine("CoClosePopup");
    StartCoroutine(CoClosePopup(), "CoClosePopup");
}

void ToastPopupHandler::OnLeavePopup() { VHSoundHelper::Play("popup_out"); }

rt::Task ToastPopupHandler::CoClosePopup() {
    co_await rt::WaitSeconds{SHOW_SECONDS};
    // The scene manager closes whatever popup is on top: a popup opened over the toast in the
    // meantime must not be the one that goes. While another popup is still moving the close is
    // refused, so the toast asks again on the next frame until it is gone (its routine ends
    // with it).
    while (true) {
        if (Scene::CurrentPopup().get() == &gameObject() && Scene::ClosePopup(name())) co_return;
        // Gives control back between tries; without this wait the loop would never let the frame
        // finish.
        co_await rt::NextFrame{};
    }
}

// --- layouts ---------------------------------------------------------------------------------

namespace Screens {

namespace {

// What differs between the cards. The defaults suit a plain notice with one green button;
// okMessage has to name a method that the card's handler registers.
struct NoticeLook {
    std::string title;
    std::string message;
    std::string okCaption;
    std::string okSprite = "btn_green";
    std::string okMessage = "OnClickOk";
    std::string noCaption{};  // a second button beside ok that closes, when not empty
};

// A cream card with a ribbon title, a message, its buttons, the close corner and the Christmas
// stars; the handler gets its decoration.
template <class Handler>
rt::Ref<rt::GameObject> BuildNotice(const rt::Ref<rt::GameObject>& root, const std::string& name,
                                    const NoticeLook& look) {
    rt::Ref<rt::GameObject> member = BuildMemberObject(root, name, kPopupDepth);
    ScreenKit::PopupFrame frame = ScreenKit::MakePopupFrame(member);
    const rt::Ref<rt::GameObject>& body = frame.body;
    constexpr float kTop = 1.9f;
    // The panel hangs from kTop: 3.9 high and centred at -0.05, it runs from 1.9 down to -2.0.
    ScreenKit::Panel(body, "panel", "panel", {4.7f, 3.9f}, {0, kTop - 1.95f, 0.02f}, ScreenKit::kOrderPanel);
    ScreenKit::Panel(body, "ribbon", "ribbon", {3.9f, 1.05f}, {0, kTop, 0}, ScreenKit::kOrderItem);
    ScreenKit::Label(body, "title", look.title, {0, kTop + 0.05f, -0.01f}, 0.48f, ScreenKit::kWhite);
    ScreenKit::Button(body, "close", {2.15f, kTop - 0.3f, -0.02f},
                      {.sprite = "icon_close", .size = {0.9f, 0.9f}, .sliced = false}, member, "OnClickClose");
    ScreenKit::Label(body, "message", look.message, {0, kTop - 1.55f, 0}, 0.32f, ScreenKit::kInk);
    // A single button is 2.6 wide and centred. Two are 1.85 wide at x = 1.05 and -1.05, so they
    // cover 0.125 to 1.975 on each side with 0.25 between them, inside the panel's half width of
    // 2.35.
    const bool two = !look.noCaption.empty();
    const float w = two ? 1.85f : 2.6f;
    ScreenKit::Button(body, "ok", {two ? 1.05f : 0.0f, kTop - 3.05f, 0},
                      {.sprite = look.okSprite, .size = {w, 0.9f}, .caption = look.okCaption, .captionHeight = 0.38f},
                      member, look.okMessage);
    // The second button sends the same message as the close corner, so both give the same result.
    if (two)
        ScreenKit::Button(body, "no", {-1.05f, kTop - 3.05f, 0},
                          {.sprite = "btn_blue", .size = {w, 0.9f}, .caption = look.noCaption, .captionHeight = 0.38f},
                          member, "OnClickClose");
    auto deco = ScreenKit::Node("xmasDeco", body, {0, kTop, -0.03f});
    for (float x : {-2.0f, 2.0f})
        ScreenKit::Image(deco, x < 0 ? "starL" : "starR", plk::SpriteNames::STAR[0], {x, 0, 0}, 0.45f,
                         ScreenKit::kOrderText + 2);
    // Handler needs an xmasDeco field and a registered OnClickClose, since each card has the close
    // corner.
    auto h = member->AddComponent<Handler>();
    h->xmasDeco = deco;
    // The handler woke inside AddComponent when the member was already live.
    ScreenKit::Show(deco, Director::IsChristmas());
    return member;
}

}  // namespace

// The one card here with a second button: STAY runs OnClickClose, which returns the STAY result.
rt::Ref<rt::GameObject> BuildExitPopup(const rt::Ref<rt::GameObject>& root) {
    return BuildNotice<ExitPopupHandler>(root, "ExitPopup",
                                         {.title = "QUIT",
                                          .message = "Do you really want to\nquit the game?",
                                          .okCaption = "QUIT",
                                          .okSprite = "btn_red",
                                          .noCaption = "STAY"});
}

// okMessage keeps its default, OnClickOk, which NoticePopup registers for this handler and for the
// sync failure card.
rt::Ref<rt::GameObject> BuildAlertPopup(const rt::Ref<rt::GameObject>& root) {
    return BuildNotice<AlertPopupHandler>(
        root, "AlertPopup",
        {.title = "NOTICE",
         .message = "No internet connection.\nPlease check your network\nand try again.",
         .okCaption = "OK"});
}

rt::Ref<rt::GameObject> BuildDataSyncFailPopup(const rt::Ref<rt::GameObject>& root) {
    return BuildNotice<DataSyncFailPopupHandler>(
        root, "DataSyncFailPopup",
        {.title = "SYNC FAILED",
         .message = "Your progress could not be\nsaved to the cloud.\nPlease try again later.",
         .okCaption = "OK"});
}

// The ok button needs its own message here, because DisconnectPopupHandler registers
// OnClickDisconnect and has no OnClickOk.
rt::Ref<rt::GameObject> BuildDisconnectPopup(const rt::Ref<rt::GameObject>& root) {
    return BuildNotice<DisconnectPopupHandler>(
        root, "DisconnectPopup",
        {.title = "CLOUD SAVE",
         .message = "Disconnect your account?\nProgress on this device stays,\nbut is no longer synced.",
         .okCaption = "DISCONNECT",
         .okSprite = "btn_red",
         .okMessage = "OnClickDisconnect"});
}

rt::Ref<rt::GameObject> BuildToastPopup(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMemberObject(root, "ToastPopup", kPopupDepth);
    // No backdrop: the screen below stays in view; the curtain keeps taps off it meanwhile.
    ScreenKit::PopupFrame frame = ScreenKit::MakePopupFrame(member, false);
    // The toast gets no buttons and its back key does nothing, so within its own code only
    // CoClosePopup closes it.
    ScreenKit::Panel(frame.body, "bg", "panel_dark", {5.1f, 0.95f}, {0, -2.6f, 0.01f}, ScreenKit::kOrderPanel);
    // The label starts empty and is filled by OnEnterPopup through messageText.
    auto text = ScreenKit::Label(frame.body, "message", "", {0, -2.58f, 0}, 0.3f, ScreenKit::kWhite);
    auto h = member->AddComponent<ToastPopupHandler>();
    h->messageText = text;
    return member;
}

}  // namespace Screens
