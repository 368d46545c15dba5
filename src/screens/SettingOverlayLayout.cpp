// The map overlay's scene: a top bar over the map's own (counters, store and settings), the
// developer label under it, and the two columns of side icons.
//
// The columns are nodes at the top corners' height, scaled to 0.55, so that the column's own
// units (x = +/-4.12, a step of 3.3 between icons) put the icons 2.27 world units off the
// centre (close to the edges, clear of most of the path's eggs), 1.82 apart, the first one
// just under the top bar. Every icon is a button with its
// picture and, under it, the countdown on a dark pill.
#include <string>

#include "core/GameParts.h"
#include "runtime/kernel/Object.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "screens/SettingOverlayHandler.h"
#include "ui/GlimUIBuilders.h"
#include "ui/GlimUIItem.h"
#include "util/SpriteNames.h"

namespace {

using namespace ScreenKit;
namespace Sprites = plk::SpriteNames;

constexpr float kOverlayDepth = 5;  // over the map (1), under every popup
constexpr float kColumnTop = 4.9f;
constexpr float kColumnScale = 0.55f;
constexpr float kIconScale = 1.2f;  // a 128 pixel icon is 0.86 world units
// The countdown's pill, under the icon's picture (so as not to cover a pack's name) and wide
// enough for three-figure hours.
constexpr float kPillY = -0.84f;
constexpr float kPillWidth = 1.36f;

struct Icon {
    rt::Ref<rt::GameObject> go;
    rt::Ref<rt::SpriteRenderer> picture;
    rt::Ref<rt::TextMesh> timer;  // none for an icon without a countdown
};

// An icon of a column at its place in the column, sending `message` when tapped.
Icon MakeIcon(const rt::Ref<rt::GameObject>& column, const std::string& name, std::string_view sprite, int slot,
              float x, const rt::Ref<rt::GameObject>& target, const std::string& message, bool withTimer = true) {
    Icon icon;
    const rt::Vec3 at{x, SettingOverlayHandler::kFirstY - SettingOverlayHandler::kStepY * static_cast<float>(slot), -1};
    icon.go = Button(column, name, at, {.sprite = std::string(sprite), .size = {1.3f, 1.45f}, .sliced = false}, target,
                     message);
    icon.go->transform().SetLocalScale({kIconScale, kIconScale, 1});
    if (rt::Ref<rt::GameObject> bg = icon.go->FindChild("bg")) icon.picture = bg->GetComponent<rt::SpriteRenderer>();
    if (withTimer) {
        Panel(icon.go, "timerBg", "panel_dark", {kPillWidth, 0.34f}, {0, kPillY, -0.01f}, kOrderItem + 2);
        icon.timer = Label(icon.go, "timer", "00:00:00", {0, kPillY, -0.02f}, 0.23f, kGold,
                           rt::TextAnchor::MiddleCenter, kOrderText + 2);
    }
    return icon;
}

void MakeTopBar(const rt::Ref<rt::GameObject>& member, SettingOverlayHandler& h) {
    // The map's bar lies under this one at the same place, so the player sees one bar.
    auto bar = Node("topBar", member, {0, 4.5f, 0});
    Panel(bar, "bg", "panel_dark", {5.9f, 1.2f}, {0, 0.06f, 0}, kOrderPanel);
    auto target = rt::RefOf(h.gameObject());

    Panel(bar, "coinPlate", "panel_inner", {1.75f, 0.6f}, {-1.72f, 0, 0}, kOrderPanel + 1);
    Image(bar, "coinIcon", "coin", {-2.5f, 0, 0}, 0.62f, kOrderItem);
    h.coincount = Label(bar, "coincount", "0", {-1.62f, 0, 0}, 0.34f, kInk, rt::TextAnchor::MiddleCenter);
    auto store = Button(bar, "storeButton", {-0.86f, 0, 0},
                        {.sprite = "icon_plus", .size = {0.64f, 0.64f}, .sliced = false}, target, "OnClickStore");
    store->transform().SetLocalScale({0.78f, 0.78f, 1});

    Panel(bar, "starPlate", "panel_inner", {1.4f, 0.6f}, {0.5f, 0, 0}, kOrderPanel + 1);
    Image(bar, "starIcon", "star_small_full", {-0.08f, 0.01f, 0}, 1.2f, kOrderItem);
    h.starcount = Label(bar, "starcount", "0", {0.62f, 0, 0}, 0.34f, kInk, rt::TextAnchor::MiddleCenter);

    auto setting =
        Button(bar, "settingButton", {2.34f, 0, 0},
               {.sprite = "icon_settings", .size = {0.96f, 0.96f}, .sliced = false}, target, "OnClickSetting");
    setting->transform().SetLocalScale({0.8f, 0.8f, 1});

    // The account button has no place on this map; it stays hidden.
    h.connectButton = Node("connectButton", bar, {1.6f, 0, 0});
    h.connectButton->SetActive(false);

    // The developer label: the active data set; a tap switches to the next one.
    auto label = Node("dataSetButton", member, {0, 3.62f, -1});
    h.dataSet =
        Label(label, "dataSet", "DataSet : ", {0, 0, 0}, 0.26f, kWhite, rt::TextAnchor::MiddleCenter, kOrderText);
    ui::AddTouchItem(rt::RefOf(h.dataSet->gameObject()),
                     {.size = {2.6f, 0.4f, 0.2f}, .target = target, .onClick = "OnClickDataSet"});
    h.dataSet->gameObject().SetActive(false);
}

void MakeColumns(const rt::Ref<rt::GameObject>& member, SettingOverlayHandler& h) {
    auto target = rt::RefOf(h.gameObject());
    auto left = Node("leftItems", member, {0, kColumnTop, -1});
    auto right = Node("rightItems", member, {0, kColumnTop, -1});
    left->transform().SetLocalScale({kColumnScale, kColumnScale, 1});
    right->transform().SetLocalScale({kColumnScale, kColumnScale, 1});
    const float lx = SettingOverlayHandler::kLeftX, rx = SettingOverlayHandler::kRightX;

    // Left: the offers. The special offer, the holiday pack and a bundle never show together.
    Icon offer = MakeIcon(left, "specialOffer", Sprites::OVERLAY_SPECIAL_OFFER, 0, lx, target, "OnClickSpecialOffer");
    h.specialOffer = offer.go;
    h.specialOfferText = offer.timer;
    Icon holiday = MakeIcon(left, "holidayPack", Sprites::OVERLAY_HOLIDAY_PACK, 1, lx, target, "OnClickHolidayPack");
    h.holidayPack = holiday.go;
    h.holidayPackText = holiday.timer;
    Icon bundle = MakeIcon(left, "bundlePack", "icon_rookiepack", 2, lx, target, "OnClickBundlePack", false);
    h.bundleIcon = bundle.go;
    h.bundlePack = bundle.picture;
    Icon sale = MakeIcon(left, "weekendSale", Sprites::OVERLAY_WEEKEND_SALE, 3, lx, target, "OnClickWeekendSale");
    h.weekendSale = sale.go;
    h.weekendSaleTime = sale.timer;
    h.leftItem = {h.specialOffer, h.holidayPack, h.bundleIcon, h.weekendSale};

    // Right: the events, and the lucky spin.
    Icon quest = MakeIcon(right, "weekendQuest", Sprites::OVERLAY_WEEKEND_QUEST, 0, rx, target, "OnClickWeekendQuest");
    h.weekendQuest = quest.go;
    h.weekendQuestText = quest.timer;
    h.collectIcon = Image(quest.go, "collectIcon", "bbl_red", {-0.46f, -0.36f, -0.03f}, 0.36f, kOrderItem + 4);
    Panel(quest.go, "collectBg", "panel_inner", {0.8f, 0.32f}, {0.2f, -0.36f, -0.02f}, kOrderItem + 3);
    h.weekendCollect = Label(quest.go, "weekendCollect", "0/0", {0.22f, -0.36f, -0.03f}, 0.24f, kInk,
                             rt::TextAnchor::MiddleCenter, kOrderText + 3);
    Icon challenge = MakeIcon(right, "challenge", Sprites::OVERLAY_CHALLENGE, 1, rx, target, "OnClickChallenge");
    h.challenge = challenge.go;
    h.challengeTime = challenge.timer;
    Icon spin = MakeIcon(right, "luckySpin", Sprites::OVERLAY_LUCKY_SPIN, 2, rx, target, "OnClickLuckySpin", false);
    h.luckySpin = spin.go;
    Panel(spin.go, "spinBg", "panel_dark", {kPillWidth, 0.34f}, {0, kPillY, -0.01f}, kOrderItem + 2);
    Label(spin.go, "spinText", "SPIN", {0, kPillY, -0.02f}, 0.23f, kWhite, rt::TextAnchor::MiddleCenter,
          kOrderText + 2);
    h.rightItem = {h.weekendQuest, h.challenge, h.luckySpin};

    // Until the first entry decides, no feature icon shows.
    for (const auto& item : {h.specialOffer, h.holidayPack, h.bundleIcon, h.weekendSale, h.weekendQuest, h.challenge})
        item->SetActive(false);
}

}  // namespace

rt::Ref<rt::GameObject> SettingOverlayHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMemberObject(root, "SettingOverlay", kOverlayDepth);
    ui::Configure(member, [&] {
        auto handler = member->AddComponent<SettingOverlayHandler>();
        MakeTopBar(member, *handler);
        MakeColumns(member, *handler);
    });
    return member;
}

namespace Screens {

// The first scene makes the "UIOverlay" root after the popups, so the overlay is built among the
// objects placed after the roots.
void RegisterSettingOverlay() {
    GameParts::AddObject(
        "SettingOverlay",
        [] {
            rt::Ref<rt::GameObject> root = rt::FindFirstInScenes(
                false, [](const rt::GameObject& g) { return g.name() == Scene::kUIOverlayName && !g.parentPtr(); });
            if (root) SettingOverlayHandler::Build(root);
        },
        GameParts::Place::AfterRoots);
}

}  // namespace Screens
