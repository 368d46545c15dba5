/*
 * Asks the player for a rating, feedback or an account connection through small one-card popups,
 * and builds those cards. The question leads to the rating prompt, and both the rating and the
 * feedback button end at the thanks popup, whose entry records the review flag in the user record.
 * The save prompt goes through two waits, login and then cloud sync, and accepts an answer only in
 * the stage that asked for it. One table registers the builders under the names that the handlers
 * pass to Scene::ShowPopup, and one template lays out the cards, whose buttons reach the handler
 * by method name.
 */
#include "liveops/PromptPopups.h"

#include <utility>
#include <vector>

#include "audio/VHSoundHelper.h"
#include "core/GameParts.h"
#include "core/MultiLogin.h"
#include "core/Share.h"
#include "core/StaticClass.h"
#include "data/DataContainer.h"
#include "data/DataSetLoader.h"
#include "data/Root.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Store.h"
#include "runtime/time/Routine.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "startup/Director.h"
#include "util/SpriteNames.h"

namespace {

// A function-local static is built on first use, so the service can be reached whatever order the
// static initialisers run in.
Liveops::CloudSync::Service& SyncService() {
    static Liveops::CloudSync::Service service;
    return service;
}

// Both arguments are taken by value because the coroutine outlives the call that started it: the
// callback lives in its frame until the next frame comes.
rt::Task AnswerNextFrame(Liveops::CloudSync::Done done, bool result) {
    co_await rt::NextFrame{};
    if (done) done(result);
}

// Only the side effect of the initialiser matters: it registers a reset that drops the installed
// service.
[[maybe_unused]] const bool kReset = rt::Resets::Add("Liveops.CloudSync", [] { SyncService() = nullptr; });

const char* BoolText(bool b) { return b ? "True" : "False"; }

// Gives null when there is no data set or no user data in it. The pointer leads into the current
// data set, so look it up again after a reload instead of keeping it.
Data::UserDataRecord* UserRecord() {
    auto root = DataContainer::HasData() ? DataContainer::Data() : nullptr;
    if (!root || !root->userdata) return nullptr;
    return &root->userdata->record();
}

void SaveUserRecord() {
    auto root = DataContainer::HasData() ? DataContainer::Data() : nullptr;
    if (!root || !root->userdata) return;
    // The record has to be written before the store is saved, or the save would miss the change
    // just made.
    root->userdata->SaveContext();
    // Like the settings switches: a flag the player earned must survive a crash.
    rt::Store::Save();
}

}  // namespace

namespace Liveops {

// Replaces an earlier service. Installing an empty one brings back the built-in answer of false.
void CloudSync::Install(Service service) { SyncService() = std::move(service); }

// With a service installed, the callback is handed over and the service decides when to answer.
// Without one the answer is false, given a frame later, so the caller has returned before its
// callback runs.
void CloudSync::Start(Done done) {
    if (SyncService()) {
        SyncService()(std::move(done));
        return;
    }
    rt::Routines::Start(AnswerNextFrame(std::move(done), false));
}

void CloudSync::Reset() { SyncService() = nullptr; }

}  // namespace Liveops

// --- having fun -------------------------------------------------------------------------------

void HavingFunPopupHandler::OnClickReview() {
    Click();
    // This popup closes before the next one is asked for, so the two do not stack.
    Close();
    Scene::ShowPopup("RatePopup");
}

void HavingFunPopupHandler::OnClickMail() {
    Click();
    Close();
}

void HavingFunPopupHandler::OnClickClose() {
    Click();
    Close();
}

void HavingFunPopupHandler::OnEscape() { Close(); }

// --- rate -------------------------------------------------------------------------------------

void RatePopupHandler::OnClickOk() {
    Click();
    Close();
    // The thanks popup is requested before the store is opened and does not depend on what RateApp
    // achieves. The review flag therefore means that the prompt was followed, not that a rating
    // was given.
    Scene::ShowPopup("HavingFunCompletePopup");
    StaticClass::RateApp();
}

void RatePopupHandler::OnClickClose() {
    Click();
    Close();
}

void RatePopupHandler::OnEscape() { Close(); }

// --- thanks -----------------------------------------------------------------------------------

void HavingFunCompletePopupHandler::OnEnterPopup(const rt::Value& param) {
    SmallPopup::OnEnterPopup(param);
    if (Data::UserDataRecord* rec = UserRecord()) {
        // Set on entry rather than on a button, so it holds however the player leaves the popup,
        // and for the rating and feedback paths alike.
        rec->isOpendReview = true;
        SaveUserRecord();
    } else {
        rt::Log::Warning("HavingFunCompletePopupHandler.OnEnterPopup : no user data, the review flag stays.");
    }
}

void HavingFunCompletePopupHandler::OnClickClose() {
    Click();
    Close();
}

void HavingFunCompletePopupHandler::OnEscape() { Close(); }

// --- feedback ---------------------------------------------------------------------------------

void FeedBackPopupHandler::OnClickMail() {
    Click();
    VHCommon::Share::SendFeedback();
    Close();
    Scene::ShowPopup("HavingFunCompletePopup");
}

void FeedBackPopupHandler::OnClickClose() {
    Click();
    Close();
}

void FeedBackPopupHandler::OnEscape() { Close(); }

// --- save your progress -----------------------------------------------------------------------

void SaveYourProgressPopupHandler::OnClickConnect() {
    Click();
    // A second tap during login or sync stops here, so only one login runs and the scene is locked
    // once.
    if (waiting_ != Wait::Nothing) return;
    // Set before the login starts, because OnCloseLogin drops any answer that finds another stage,
    // even one given inside the call.
    waiting_ = Wait::Login;
    // This lock stays through both stages. It is released in OnFinishSync on success, or in Fail
    // from either stage.
    Scene::Lock("loading");
    MultiLogin::LoginDataSync([self = rt::RefOf(this)](bool result) {
        if (self) self->OnCloseLogin(result);
    });
}

void SaveYourProgressPopupHandler::OnClickClose() {
    Click();
    // Until the account service answers the popup stays: its answer closes it.
    if (waiting_ == Wait::Nothing) Close();
}

void SaveYourProgressPopupHandler::OnEscape() {
    // Same rule as the close button: while an answer is pending, escape does nothing.
    if (waiting_ == Wait::Nothing) Close();
}

void SaveYourProgressPopupHandler::OnCloseLogin(bool result) {
    rt::Log::Info(std::string("<color=cyan>OnCloseLogin: ") + BoolText(result) + "</color>");
    // Drops a late or repeated login answer. For example, a second true arriving when the stage is
    // already Sync would otherwise start a second sync.
    if (waiting_ != Wait::Login) return;
    if (!result) {
        Fail();
        return;
    }
    // The stage moves on before Start, since an installed service may answer within the call, and
    // OnFinishSync accepts only Wait::Sync. The lock is kept.
    waiting_ = Wait::Sync;
    Liveops::CloudSync::Start([self = rt::RefOf(this)](bool ok) {
        if (self) self->OnFinishSync(ok);
    });
}

void SaveYourProgressPopupHandler::OnFinishSync(bool result) {
    rt::Log::Info(std::string("<color=cyan>OnFinishSync: ") + BoolText(result) + "</color>");
    if (waiting_ != Wait::Sync) return;
    if (!result) {
        Fail();
        return;
    }
    waiting_ = Wait::Nothing;
    Scene::Unlock();
    // The synced progress may have brought another data set: load it and number it again.
    if (!DataSetLoader::Load())
        rt::Log::Warning("SaveYourProgressPopupHandler.OnFinishSync : the data set could not be loaded again.");
    // Runs even when the load failed, which is only logged: the sync itself succeeded, so it is
    // still recorded and the toast still shown.
    Director::InitLevelNumber();
    rt::Store::SetInt(SYNC_KEY, 1);
    // Saved here on its own because SaveUserRecord, further down, is reached only when a user
    // record exists.
    rt::Store::Save();
    // Fetched after the reload, so the flags land in the data set now in use and not in the one it
    // replaced.
    if (Data::UserDataRecord* rec = UserRecord()) {
        rec->showDataSyncPopupAfterRate = true;
        rec->showDataSyncPopupAfterFirstPurchase = true;
        rec->showDataSyncPopupAfterSecondPurchase = true;
        SaveUserRecord();
    }
    Close();
    Scene::ShowPopup("ToastPopup", rt::Value(std::string(DONE_TOAST)));
}

// The shared way out for a failed login and a failed sync. Clearing the stage first makes any
// further answer a no-op, so the lock is released once.
void SaveYourProgressPopupHandler::Fail() {
    waiting_ = Wait::Nothing;
    Scene::Unlock();
    Close();
    Scene::ShowPopup("DataSyncFailPopup");
}

// --- layouts ----------------------------------------------------------------------------------

namespace Liveops {

namespace {

struct PromptButton {
    std::string caption;
    std::string sprite;
    // The name of the handler method the button calls, such as "OnClickOk"; it has to match a name
    // the handler binds.
    std::string message;
};

struct PromptLook {
    std::string title;
    std::string message;
    std::vector<PromptButton> buttons;  // one or two, left to right
    std::string icon{};                 // a picture above the message
    float iconScale = 0.9f;
    int stars = 0;                      // a row of stars instead of the icon
};

// A cream card with a ribbon title, an icon or a row of stars, the message, the buttons, the
// close corner and the Christmas stars; the handler gets its decoration.
template <class Handler>
rt::Ref<rt::GameObject> BuildPrompt(const rt::Ref<rt::GameObject>& root, const std::string& name,
                                    const PromptLook& look) {
    using namespace ScreenKit;
    rt::Ref<rt::GameObject> member = BuildMemberObject(root, name, Screens::kPopupDepth);
    PopupFrame frame = MakePopupFrame(member);
    const rt::Ref<rt::GameObject>& body = frame.body;
    // The card's upper edge, from which the other heights are measured. With a height of 4.8 the
    // panel is centred at -0.1 and reaches from 2.3 down to -2.5.
    constexpr float kTop = 2.3f;
    constexpr float kHeight = 4.8f;
    Panel(body, "panel", "panel", {4.8f, kHeight}, {0, kTop - kHeight / 2, 0.02f}, kOrderPanel);
    Panel(body, "ribbon", "ribbon", {3.9f, 1.05f}, {0, kTop, 0}, kOrderItem);
    Label(body, "title", look.title, {0, kTop + 0.05f, -0.01f}, 0.46f, kWhite);
    Button(body, "close", {2.2f, kTop - 0.3f, -0.02f}, {.sprite = "icon_close", .size = {0.9f, 0.9f}, .sliced = false},
           member, "OnClickClose");
    if (look.stars > 0) {
        const float step = 0.78f;
        // Centres the row on x = 0. Five stars give -0.78 * 4 / 2 = -1.56, so they stand at -1.56,
        // -0.78, 0, 0.78 and 1.56.
        const float left = -step * static_cast<float>(look.stars - 1) / 2;
        auto row = Node("stars", body, {0, kTop - 1.25f, -0.01f});
        for (int i = 0; i < look.stars; ++i)
            Image(row, "star" + std::to_string(i), plk::SpriteNames::STAR[0],
                  {left + step * static_cast<float>(i), 0, 0}, 0.6f, kOrderItem + 1);
    } else if (!look.icon.empty()) {
        Image(body, "icon", look.icon, {0, kTop - 1.4f, -0.01f}, look.iconScale, kOrderItem + 1);
    }
    Label(body, "message", look.message, {0, kTop - 2.55f, 0}, 0.3f, kInk);
    // Two buttons of width 1.95 at -1.08 and 1.08 leave a gap of 0.21 and span -2.055 to 2.055,
    // inside the panel's half width of 2.4. A single button is wider and centred.
    const bool two = look.buttons.size() > 1;
    const float w = two ? 1.95f : 2.6f;
    // Buttons past the second are left out, as the row has places for two only.
    for (size_t i = 0; i < look.buttons.size() && i < 2; ++i) {
        const PromptButton& b = look.buttons[i];
        const float x = two ? (i == 0 ? -1.08f : 1.08f) : 0.0f;
        Button(body, "btn" + std::to_string(i), {x, kTop - 3.85f, 0},
               {.sprite = b.sprite, .size = {w, 0.9f}, .caption = b.caption, .captionHeight = 0.36f}, member,
               b.message);
    }
    auto deco = Node("xmasDeco", body, {0, kTop, -0.03f});
    for (float x : {-2.0f, 2.0f})
        Image(deco, x < 0 ? "starL" : "starR", plk::SpriteNames::STAR[0], {x, 0, 0}, 0.45f, kOrderText + 2);
    auto h = member->AddComponent<Handler>();
    h->xmasDeco = deco;
    // The handler woke inside AddComponent when the member was already live.
    Show(deco, Director::IsChristmas());
    return member;
}

}  // namespace

rt::Ref<rt::GameObject> BuildHavingFunPopup(const rt::Ref<rt::GameObject>& root) {
    return BuildPrompt<HavingFunPopupHandler>(
        root, "HavingFunPopup",
        {.title = "HAVING FUN?",
         .message = "Are you enjoying Plinkett?\nTell us what you think!",
         .buttons = {{"NO", "btn_blue", "OnClickMail"}, {"YES!", "btn_green", "OnClickReview"}},
         .icon = "heart"});
}

rt::Ref<rt::GameObject> BuildRatePopup(const rt::Ref<rt::GameObject>& root) {
    return BuildPrompt<RatePopupHandler>(root, "RatePopup",
                                         {.title = "RATE US",
                                          .message = "Glad you like it!\nWould you rate Plinkett\nin the store?",
                                          .buttons = {{"RATE", "btn_green", "OnClickOk"}},
                                          .stars = 5});
}

// The OK button and the close corner call the same method, so both leave the popup the same way.
rt::Ref<rt::GameObject> BuildHavingFunCompletePopup(const rt::Ref<rt::GameObject>& root) {
    return BuildPrompt<HavingFunCompletePopupHandler>(root, "HavingFunCompletePopup",
                                                      {.title = "THANK YOU!",
                                                       .message = "Thanks for your support!\nEnjoy the bubbles.",
                                                       .buttons = {{"OK", "btn_green", "OnClickClose"}},
                                                       .icon = "heart"});
}

rt::Ref<rt::GameObject> BuildFeedBackPopup(const rt::Ref<rt::GameObject>& root) {
    return BuildPrompt<FeedBackPopupHandler>(
        root, "FeedBackPopup",
        {.title = "FEEDBACK",
         .message = "How can we make\nPlinkett better?\nSend us a note!",
         .buttons = {{"LATER", "btn_blue", "OnClickClose"}, {"SEND", "btn_green", "OnClickMail"}},
         .icon = "mascot",
         .iconScale = 0.45f});
}

rt::Ref<rt::GameObject> BuildSaveYourProgressPopup(const rt::Ref<rt::GameObject>& root) {
    return BuildPrompt<SaveYourProgressPopupHandler>(
        root, "SaveYourProgressPopup",
        {.title = "CLOUD SAVE",
         .message = "Connect your account to keep\nyour progress safe in the cloud\nand play on any device.",
         .buttons = {{"CONNECT", "btn_green", "OnClickConnect"}},
         .icon = "star_full"});
}

void RegisterPrompts() {
    using Build = rt::Ref<rt::GameObject> (*)(const rt::Ref<rt::GameObject>&);
    // Each name must equal the string given to Scene::ShowPopup, for instance "RatePopup" in
    // HavingFunPopupHandler::OnClickReview.
    const std::pair<const char*, Build> popups[] = {
        {"HavingFunPopup", &BuildHavingFunPopup},
        {"RatePopup", &BuildRatePopup},
        {"HavingFunCompletePopup", &BuildHavingFunCompletePopup},
        {"FeedBackPopup", &BuildFeedBackPopup},
        {"SaveYourProgressPopup", &BuildSaveYourProgressPopup},
    };
    // The lambda copies the function pointer, since the table is local and gone once this function
    // returns.
    for (const auto& [name, build] : popups)
        GameParts::AddPopup(name, [build](const rt::Ref<rt::GameObject>& root) { build(root); });
}

}  // namespace Liveops
