// The two popups before play: the ready card of a level and the ready ribbon over the board.
#include <array>
#include <string>
#include <utility>

#include "audio/VHSoundHelper.h"
#include "data/Level.h"
#include "runtime/kernel/Log.h"
#include "runtime/services/AttributionSink.h"
#include "runtime/tween/Tween.h"
#include "scene/PopupAnimation.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ReadyPopupHandler.h"
#include "screens/ReadyRibbonPopupHandler.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "startup/Director.h"
#include "ui/GlimSlicedSprite.h"
#include "ui/GlimUIBuilders.h"
#include "util/SpriteNames.h"

namespace {

// The attribution service's event type for level progress (its level-complete type); the level
// start goes out under it.
constexpr const char* kLevelCompleteEventType = "4";

// Builds a member under `root` with its layout and handler while the member is switched off:
// the handler and the popup animation wake only once every reference they read is in place,
// whether the member is built inside an engine scene's load (which wakes objects afterwards) or
// on its own (tests, tools).
template <class Handler, class Layout>
rt::Ref<rt::GameObject> BuildPopupMember(const rt::Ref<rt::GameObject>& root, const std::string& name, Layout&& layout) {
    rt::Ref<rt::GameObject> member = BuildMemberObject(root, name, Screens::kPopupDepth);
    ui::Configure(member, [&] {
        rt::Ref<Handler> handler = member->AddComponent<Handler>();
        handler->cam = Scene::GetCamera(member);
        handler->curtain = Scene::GetCurtain(member);
        layout(member, handler);
    });
    return member;
}

}  // namespace

// --- ReadyPopup ----------------------------------------------------------------------------------

void ReadyPopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<ReadyPopupHandler>(h);
    IPopupWnd::Bind<ReadyPopupHandler>(h);
    h.Add("OnDidEnterPopup", &ReadyPopupHandler::OnDidEnterPopup);
    h.Add("OnClickPlay", &ReadyPopupHandler::OnClickPlay);
    h.Add("OnClickClose", &ReadyPopupHandler::OnClickClose);
    h.Add("OnEscape", &ReadyPopupHandler::OnEscape);
}

void ReadyPopupHandler::Awake() { ScreenKit::Show(xmasDeco, Director::IsChristmas()); }

std::string ReadyPopupHandler::MissionText(int32_t moveCount) {
    std::string text = kMissionFormat;
    const std::string::size_type at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(moveCount));
    return text;
}

void ReadyPopupHandler::OnEnterPopup(const rt::Value& param) {
    VHSoundHelper::Play("popup_in");
    level = param.asShared<Data::Level>();
    isClickable = false;
    hasChosen_ = false;
    pendingResult_.reset();
    if (!level) {
        // The card still opens and closes normally; it just has nothing to show.
        rt::Log::Error("ReadyPopup : the parameter is not a level (" + std::string(param.kindName()) + ")");
        return;
    }
    SetLevelImage(level->levelNumber + 1);
    SetLevelBackground(level->levelNumber + 1);
    if (mission) mission->SetText(MissionText(level->boardCondition ? level->boardCondition->moveCount : 0));
    const int32_t starCount = level->record().starCount;
    for (size_t i = 0; i < stars.size(); ++i) ScreenKit::Show(stars[i], static_cast<int32_t>(i) < starCount);
}

void ReadyPopupHandler::OnDidEnterPopup() {
    isClickable = true;
    if (pendingResult_) {
        rt::Value result = std::move(*pendingResult_);
        pendingResult_.reset();
        Scene::ClosePopup(name(), result);
    }
}

void ReadyPopupHandler::OnLeavePopup() { VHSoundHelper::Play("popup_out"); }

void ReadyPopupHandler::OnClickPlay() {
    if (!isClickable || hasChosen_) return;
    if (level) {
        // The attribution sink takes an event name and text parameters only; the service's event
        // type travels as the parameter "eventType", which an adaptor of a typed service reads
        // back into its own enumeration.
        rt::AttributionSink::TrackEvent("StartLevel" + std::to_string(level->levelNumber + 1),
                                        {{"eventType", kLevelCompleteEventType}});
    }
    VHSoundHelper::Play("common_button");
    Finish(rt::Dict{{"isPlay", true}, {"addMoveCount", int32_t{0}}});
}

void ReadyPopupHandler::OnClickClose() {
    if (hasChosen_) return;
    VHSoundHelper::Play("common_button");
    Finish(rt::Dict{{"isPlay", false}});
}

void ReadyPopupHandler::OnEscape() {
    if (hasChosen_) return;
    Finish(rt::Dict{{"isPlay", false}});
}

void ReadyPopupHandler::Finish(rt::Value result) {
    hasChosen_ = true;
    // Clickable means this card's own show is over.
    if (!isClickable) {
        pendingResult_ = std::move(result);
        return;
    }
    Scene::ClosePopup(name(), result);
}

void ReadyPopupHandler::SetLevelImage(int32_t realLevel) { ScreenKit::SetLevelImage(levelNumber, realLevel); }

int ReadyPopupHandler::BackgroundIndex(int32_t realLevel) {
    struct Range {
        int32_t from, to;
        int index;
    };
    // Shown level 20 is left out of the second background on purpose.
    static constexpr std::array<Range, 6> kRanges{{
        {11, 19, 1}, {41, 50, 1}, {71, 80, 1},
        {21, 30, 2}, {51, 60, 2}, {81, 90, 2},
    }};
    for (const Range& r : kRanges)
        if (realLevel >= r.from && realLevel <= r.to) return r.index;
    return 0;
}

void ReadyPopupHandler::SetLevelBackground(int32_t realLevel) {
    const size_t index = static_cast<size_t>(BackgroundIndex(realLevel));
    if (!background || index >= bgSprites.size()) return;
    background->SetSprite(bgSprites[index]);
}

rt::Ref<rt::GameObject> ReadyPopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    using namespace ScreenKit;
    return BuildPopupMember<ReadyPopupHandler>(root, "ReadyPopup", [](const rt::Ref<rt::GameObject>& member,
                                                                      const rt::Ref<ReadyPopupHandler>& h) {
        const PopupFrame frame = MakePopupFrame(member);
        // The card with its header reaches higher above its middle than below it: lowered a
        // little, the whole stands in the middle of the screen.
        const rt::Ref<rt::GameObject> body = Node("card", frame.body, {0, -0.25f, 0});
        const rt::Ref<rt::GameObject> target = member;

        // The card: 5 units wide, from y = 3.4 down to y = -3.0.
        Panel(body, "panel", "panel", {5.0f, 6.4f}, {0, 0.2f, 0}, kOrderPanel);

        // Header: "LEVEL" on a ribbon over the card's top edge, the number in big digits below it.
        Panel(body, "titleRibbon", "ribbon", {3.6f, 0.95f}, {0, 3.4f, 0}, kOrderPanel + 4);
        Label(body, "title", "LEVEL", {0, 3.42f, 0}, 0.5f, kWhite);
        h->levelNumber = MakeLevelDigits(body, {0, 2.35f, 0}, 1.0f);

        // The scene picture of the level's stage, with the star record on it.
        h->background = Image(body, "background", plk::SpriteNames::POPUP_BACKGROUND[0], {0, 0.62f, 0}, 0.9f,
                              kOrderPanel + 2);
        for (std::string_view s : plk::SpriteNames::POPUP_BACKGROUND) h->bgSprites.emplace_back(s);
        rt::Ref<rt::GameObject> starRow = Node("stars", body, {0, 0.55f, 0});
        const std::array<rt::Vec3, 3> starAt{{{-1.25f, -0.12f, 0}, {0, 0.12f, 0}, {1.25f, -0.12f, 0}}};
        for (size_t i = 0; i < starAt.size(); ++i) {
            const float scale = i == 1 ? 0.95f : 0.8f;
            Image(starRow, "slot" + std::to_string(i), plk::SpriteNames::STAR[1], starAt[i], scale, kOrderItem);
            auto full = Image(starRow, "star" + std::to_string(i), plk::SpriteNames::STAR[0], starAt[i], scale,
                              kOrderItem + 1);
            h->stars.push_back(rt::RefOf(&full->gameObject()));
        }

        // The mission on an inset strip.
        Panel(body, "missionBg", "panel_inner", {4.6f, 0.8f}, {0, -1.05f, 0}, kOrderPanel + 2);
        h->mission = Label(body, "mission", ReadyPopupHandler::MissionText(0), {0, -1.05f, 0}, 0.24f, kInk);

        Button(body, "play", {0, -2.2f, 0}, {.sprite = "btn_green", .size = {3.0f, 1.1f}, .caption = "PLAY",
                                             .captionHeight = 0.55f},
               target, "OnClickPlay");
        Button(body, "close", {2.25f, 3.15f, 0},
               {.sprite = "icon_close", .size = {0.96f, 0.96f}, .sliced = false}, target, "OnClickClose");

        auto deco = Image(body, "xmasDeco", plk::SpriteNames::XMAS_DECO, {-1.95f, 3.25f, 0}, 1.0f, kOrderItem + 2);
        h->xmasDeco = rt::RefOf(&deco->gameObject());
    });
}

// --- ReadyRibbonPopup ------------------------------------------------------------------------------

void ReadyRibbonPopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<ReadyRibbonPopupHandler>(h);
    IPopupWnd::Bind<ReadyRibbonPopupHandler>(h);
}

void ReadyRibbonPopupHandler::OnEnterPopup(const rt::Value&) {
    VHSoundHelper::Play("play_ready");
    if (caption) caption->SetText(kReadyText);
    if (banner) {
        // The banner pops open in place; a slide from off screen would eat most of its second.
        banner->transform().SetLocalScale({0.2f, 0.2f, 1});
        rt::Tweens::Scale(banner->transform(), rt::Vec3{1, 1, 1}, kPopSeconds)
            .SetEase(rt::Ease::OutBack)
            .SetLink(rt::RefOf<rt::Component>(this));
    }
    StartCoroutine(CoClose());
}

rt::Task ReadyRibbonPopupHandler::CoClose() {
    co_await rt::WaitSeconds{kGoAfterSeconds};
    if (caption) caption->SetText(kGoText);
    co_await rt::WaitSeconds{kShowSeconds - kGoAfterSeconds};
    // The manager closes whatever popup is on top: never close another one in the ribbon's place.
    const rt::Ref<rt::GameObject> self = rt::RefOf(&gameObject());
    const rt::WaitUntil onTop{[self] {
        return Scene::CurrentPopup() == self && !Scene::IsPopupShowing() && !Scene::IsPopupClosing();
    }};
    co_await onTop;  // a named awaiter: g++ 12 mishandles a temporary one that captures
    Scene::ClosePopup(name());
}

rt::Ref<rt::GameObject> ReadyRibbonPopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    using namespace ScreenKit;
    return BuildPopupMember<ReadyRibbonPopupHandler>(root, "ReadyRibbonPopup", [](const rt::Ref<rt::GameObject>& member,
                                                                                  const rt::Ref<ReadyRibbonPopupHandler>& h) {
        // No backdrop: the board stays in sight under the banner.
        const PopupFrame frame = MakePopupFrame(member, false);
        frame.animation->showDirection = DIRECTION::NONE;
        frame.animation->closeDirection = DIRECTION::NONE;
        frame.animation->showDuration = ReadyRibbonPopupHandler::kPopSeconds;
        h->banner = Node("banner", frame.body, {0, 0.5f, 0});
        Panel(h->banner, "ribbon", "ribbon", {6.4f, 1.6f}, {}, kOrderPanel);
        h->caption = Label(h->banner, "caption", kReadyText, {0, 0.02f, 0}, 0.85f, kGold);
    });
}

namespace Screens {

rt::Ref<rt::GameObject> BuildReadyPopup(const rt::Ref<rt::GameObject>& root) { return ReadyPopupHandler::Build(root); }

rt::Ref<rt::GameObject> BuildReadyRibbonPopup(const rt::Ref<rt::GameObject>& root) {
    return ReadyRibbonPopupHandler::Build(root);
}

}  // namespace Screens
