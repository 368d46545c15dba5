/*
 * Shows a seven-day reward calendar and pays one day per claim. On entering, the stored list of
 * "0" and "1" marks is read and the first "0" becomes today; the other cells are drawn by their
 * distance from it. A claim starts a coroutine that pays into the wallet, then stores the mark,
 * then flies the coins to the counter and closes the popup. While a reward is waiting the popup
 * refuses to close, and isCloseable carries that rule between entering, the coroutine and the
 * close handlers. One reward table drives both the payment and the cell pictures, so the two
 * agree.
 */
#include "liveops/DailyPopup.h"
#include "liveops/ShopKit.h"

#include <sstream>
#include <string>
#include <vector>

#include "audio/VHSoundHelper.h"
#include "core/DateText.h"
#include "liveops/RewardKit.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "startup/Director.h"
#include "ui/GlimSlicedSprite.h"
#include "util/SpriteNames.h"
#include "wallet/Wallet.h"

namespace {

using namespace ScreenKit;
namespace Sprites = plk::SpriteNames;

constexpr const char* kLocalFormat = "%Y/%m/%d %H:%M:%S";

// The first grant of a day must be its coins: MakeCell prints the front entry's count under the
// coin pile and draws each later entry as a booster.
struct Grant {
    const char* item;
    int32_t count;
    const char* source;
};

// What each day pays, in the order it is granted.
const std::vector<Grant>& GrantsOf(int32_t day) {
    // Indexed from zero, so row 0 is the cell labelled "DAY 1". It needs one row for each calendar
    // day.
    static const std::vector<std::vector<Grant>> table = {
        {{"coin", 20, "attend"}},
        {{"coin", 30, "attend"}, {"fire", 1, "attend"}},
        {{"coin", 40, "attend"}, {"beam", 1, "attend"}},
        {{"coin", 60, "attend"}},
        {{"coin", 70, "attend"}},
        {{"coin", 80, "attend"}},
        {{"coin", 100, "attend"}, {"fire", 1, "attend"}, {"beam", 1, "attends"}},
    };
    // Static, so the reference returned for a day outside the table stays valid; such a day pays
    // nothing and its cell shows 0 coins.
    static const std::vector<Grant> none;
    return day >= 0 && day < static_cast<int32_t>(table.size()) ? table[static_cast<size_t>(day)] : none;
}

// The booster pictures of the rewards (the wheel's pictures of the same items).
std::string_view BoosterSprite(std::string_view item) { return item == "fire" ? "special_ball_1" : "special_ball_2"; }

// The coin pile that grows with the day's coins.
std::string_view PileSprite(int32_t day) { return day < 2 ? "coin_1" : day < 5 ? "coin_2" : "coin_3"; }

}  // namespace

// ---- one day's cell ---------------------------------------------------------------------------

void DailyItem::SetUI(int32_t i) {
    // Shown parts: item, day, today, checkIcon, curtain, rewardBox, rewardList, todayBg.
    const bool received = i < 0, isToday = i == 0, soon = i == 0 || i == 1, later = i >= 2;
    // The argument is the distance from today: negative is received, 0 is today, 1 is the next
    // day, 2 and more are later. If today is day 3, day 4 gets 1 and already reveals its rewards,
    // while day 5 gets 2 and shows only a gift box.
    Show(item, !later);
    Show(day, !isToday);
    Show(today, isToday);
    Show(checkIcon, received);
    Show(curtain, received);
    Show(rewardBox, later);
    Show(rewardList, received || soon);
    Show(todayBg, isToday);
}

// Adds the received look on top of the current one; the TODAY label, yellow background and larger
// scale stay until the next opening.
void DailyItem::GetReward() {
    Show(curtain, true);
    Show(checkIcon, true);
}

// ---- the calendar -----------------------------------------------------------------------------

void DailyPopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<DailyPopupHandler>(h);
    IPopupWnd::Bind<DailyPopupHandler>(h);
    h.Add("OnEscape", &DailyPopupHandler::OnEscape);
    h.Add("OnClickClaim", &DailyPopupHandler::OnClickClaim);
    h.Add("OnClickClose", &DailyPopupHandler::OnClickClose);
}

void DailyPopupHandler::Awake() { Show(xmasDeco, Director::IsChristmas()); }

// Returns exactly kDays marks, so callers may index by day without checking. A fresh start made
// here exists only in memory; the stored text is replaced at the next claim.
std::vector<std::string> DailyPopupHandler::ReadDailyReward() {
    const std::string stored = rt::Store::GetString(kRewardKey, kFresh);
    std::vector<std::string> entries;
    std::stringstream in(stored);
    for (std::string e; std::getline(in, e, ',');) entries.push_back(e);
    // std::getline yields no field after a final comma, so "0,0,0,0,0,0,0," would pass as seven
    // entries. Adding the empty one makes eight, and the text is rejected.
    if (!stored.empty() && stored.back() == ',') entries.emplace_back();
    bool ok = entries.size() == static_cast<size_t>(kDays);
    // Entries are compared as exact text, so a space or any other number makes the whole calendar
    // unreadable.
    for (const auto& e : entries) ok = ok && (e == "0" || e == "1");
    if (ok) return entries;
    // A calendar nobody can read starts again rather than handing out nothing for good.
    rt::Log::Warning(std::string(kName) + " : \"" + kRewardKey + "\" is not seven days (\"" + stored +
                     "\"), starting the calendar afresh");
    return std::vector<std::string>(kDays, "0");
}

// Commas go between entries only, as in "1,1,0,0,0,0,0", because ReadDailyReward rejects a
// trailing one.
void DailyPopupHandler::SetDailyReward(const std::vector<std::string>& entries) {
    std::string joined;
    for (size_t i = 0; i < entries.size(); ++i) joined += (i ? "," : "") + entries[i];
    rt::Store::SetString(kRewardKey, joined);
    rt::Store::Save();
}

// Saves once after all of the day's grants. CoDailyReward relies on that save having been made
// before it marks the day.
void DailyPopupHandler::RewardItem(int32_t day) {
    for (const Grant& g : GrantsOf(day)) Vornhale::Wallet::Gain(g.item, g.count, g.source);
    Vornhale::Wallet::Save();
}

void DailyPopupHandler::OnEnterPopup(const rt::Value&) {
    VHSoundHelper::Play("popup_in");
    dailyRewardInfo = ReadDailyReward();
    // The visit counts from the opening: the map shows the calendar once a day.
    rt::Store::SetString(kRewardTimeKey, Vornhale::DateText::FormatUtc(rt::Calendar::LocalNow(), kLocalFormat));
    rt::Store::Save();
    if (coinText) coinText->SetText(Grouped(Vornhale::Wallet::GetItemCount("coin")));

    // The popup can be opened again, so the previous visit's day and claim are cleared before the
    // search.
    today = -1;
    claimed_ = false;
    // With "1,1,0,0,0,0,0", cells 0 and 1 get -1, cell 2 becomes today with 0, and cells 3 to 6
    // get 1 to 4.
    for (int32_t i = 0; i < kDays; ++i) {
        const rt::Ref<DailyItem>& cell = daily[static_cast<size_t>(i)];
        if (!cell) continue;
        const bool open = dailyRewardInfo[static_cast<size_t>(i)] == "0";
        float scale = 1;
        if (today < 0 && open) {
            today = i;
            cell->SetUI(0);
            scale = 1.1f;
        } else {
            cell->SetUI(open ? i - today : -1);
        }
        // Written for every cell present, so the one enlarged at an earlier opening returns to
        // normal size.
        cell->transform().SetLocalScale({scale, scale, 1});
    }
    for (const auto& c : coins)
        if (c) c->gameObject().SetActive(false);
    if (today < 0) {
        // Every day received: nothing to claim, so the player may simply leave.
        rt::Log::Warning(std::string(kName) + " : every day is already received");
        Show(claimBtn, false);
        isCloseable = true;
        return;
    }
    // An earlier claim or a fully received calendar has hidden the button, so it must be shown
    // again.
    Show(claimBtn, true);
    // Both the close button and escape do nothing until CoDailyReward sets this back to true.
    isCloseable = false;
}

void DailyPopupHandler::OnLeavePopup() { VHSoundHelper::Play("popup_out"); }

void DailyPopupHandler::OnClickClaim() {
    VHSoundHelper::Play("common_button");
    // One claim an opening, however often the button is reached.
    if (claimed_ || today < 0) return;
    // Set before the coroutine starts and cleared only by the next opening, so a second tap during
    // the coin flight cannot pay twice.
    claimed_ = true;
    Show(claimBtn, false);
    StartCoroutine(CoDailyReward(), "CoDailyReward");
}

// Needs today to be a valid index, which OnClickClaim has checked. The reward is paid and stored
// before the first wait, so the flight is only for show.
rt::Task DailyPopupHandler::CoDailyReward() {
    const auto index = static_cast<size_t>(today);
    const rt::Ref<DailyItem> cell = daily[index];
    if (cell) cell->GetReward();
    RewardItem(today);
    // Marked only now that the grants are in the saved wallet: a calendar left before this
    // point offers the same day again.
    dailyRewardInfo[index] = "1";
    // Marking after paying is deliberate: in the opposite order, an interruption between the two
    // saves would lose the day's reward for good.
    SetDailyReward(dailyRewardInfo);

    Liveops::RewardKit::CoinFlight flight;
    if (cell && cell->item) {
        // The coins start from the claimed cell's pile, with z lowered by 3 to bring them in
        // front, as smaller z values do throughout this layout.
        rt::Vec3 from = cell->item->transform().position();
        from.z -= 3;
        if (coinsRoot) coinsRoot->transform().SetPosition(from);
        flight.from = from;
    }
    // A missing coin is passed as an empty reference, so the list keeps one entry per slot.
    for (const auto& c : coins) flight.coins.push_back(c ? c->gameObjectRef() : rt::Ref<rt::GameObject>());
    flight.target = topCoinIcon ? topCoinIcon->gameObjectRef() : rt::Ref<rt::GameObject>();
    flight.startDelay = 0.2f;
    co_await Liveops::RewardKit::CoinFlyIn(std::move(flight));

    // Set before closing because Close can refuse, for instance when another popup is on top; the
    // player can then still leave by hand.
    isCloseable = true;
    Close();
}

// Quietly ignores a popup that is not open or a close already under way, and logs when another
// popup covers this one.
void DailyPopupHandler::Close() {
    if (!Scene::IsPopupOpen(kName) || Scene::IsPopupClosing()) return;
    if (Scene::CurrentPopup().get() != &gameObject()) {
        rt::Log::Warning(std::string(kName) + " : not the top popup, not closing");
        return;
    }
    Scene::ClosePopup(kName);
}

void DailyPopupHandler::OnClickClose() {
    if (!isCloseable) return;
    VHSoundHelper::Play("common_button");
    Close();
}

void DailyPopupHandler::OnEscape() {
    if (!isCloseable) return;
    Close();
}

// ---- layout -----------------------------------------------------------------------------------

namespace {

constexpr rt::Color kTodayInk{0.82f, 0.16f, 0.2f, 1};

// One day's cell of `size` at `at`: the parts SetUI switches, with the day's rewards.
rt::Ref<DailyItem> MakeCell(const rt::Ref<rt::GameObject>& parent, int32_t index, rt::Vec2 size, rt::Vec3 at) {
    rt::Ref<rt::GameObject> go = Node("daily" + std::to_string(index + 1), parent, at);
    rt::Ref<DailyItem> cell = go->AddComponent<DailyItem>();
    // Only day 7, at 4.8 wide, passes this test; the others are 1.55 wide. It switches the cell
    // from a stacked to a side-by-side layout.
    const bool wide = size.x > 3;
    const float top = size.y / 2 - 0.26f;
    Panel(go, "bg", "panel_inner", size, {}, kOrderItem);
    cell->todayBg = Panel(go, "todayBg", "btn_yellow", size, {0, 0, -0.005f}, kOrderItem + 1)->gameObjectRef();
    const std::string dayText = "DAY " + std::to_string(index + 1);
    // Shares its place with the TODAY label below; SetUI shows one or the other.
    cell->day = Label(go, "day", dayText, {0, top, -0.01f}, 0.27f, kInk)->gameObjectRef();
    cell->today = Label(go, "today", "TODAY", {0, top, -0.01f}, 0.3f, kTodayInk)->gameObjectRef();

    const auto& grants = GrantsOf(index);
    const int32_t coinCount = grants.empty() ? 0 : grants.front().count;
    // The coin pile, with the coins' count under it (beside it on the wide last day).
    const rt::Vec3 pileAt = wide ? rt::Vec3{-1.6f, -0.12f, -0.01f} : rt::Vec3{0, 0.02f, -0.01f};
    cell->item = Image(go, "item", PileSprite(index), pileAt, wide ? 0.72f : 0.6f, kOrderItem + 3)->gameObjectRef();
    cell->rewardList = Node("rewardList", go, {0, 0, -0.02f});
    const rt::Vec3 countAt = wide ? rt::Vec3{-0.95f, -0.12f, 0} : rt::Vec3{0, -0.62f, 0};
    Label(cell->rewardList, "coinCount", Grouped(coinCount), countAt, wide ? 0.38f : 0.3f, kInk,
          wide ? rt::TextAnchor::MiddleLeft : rt::TextAnchor::MiddleCenter);
    float boosterX = wide ? 0.6f : 0.46f;
    // Starts at 1 because entry 0 is the coins. On the wide cell the boosters stand at x 0.6 and
    // 1.7. A narrow cell does not advance x, so it has room for one booster only.
    for (size_t g = 1; g < grants.size(); ++g) {
        const std::string name = "booster" + std::to_string(g);
        if (wide) {
            Image(cell->rewardList, name, BoosterSprite(grants[g].item), {boosterX, -0.05f, 0}, 0.6f, kOrderItem + 4);
            Label(cell->rewardList, name + "Count", "x" + std::to_string(grants[g].count),
                  {boosterX + 0.48f, -0.28f, 0}, 0.28f, kInk);
            boosterX += 1.1f;
        } else {
            // One booster beside the pile.
            Image(cell->rewardList, name, BoosterSprite(grants[g].item), {boosterX, -0.2f, -0.01f}, 0.38f,
                  kOrderItem + 5);
        }
    }
    // Uses the same order as the coin pile, which works because SetUI never shows both.
    cell->rewardBox = Image(go, "rewardBox", index == 6 ? "yellow_gift" : "red_gift", {0, -0.12f, -0.01f},
                            wide ? 0.8f : 0.7f, kOrderItem + 3)
                          ->gameObjectRef();
    // The curtain's order lies above the cell's texts, so it dims the whole cell; the tick is one
    // higher and stays bright.
    auto shade = Panel(go, "curtain", "white", size, {0, 0, -0.04f}, kOrderText + 2);
    shade->SetColor({0.1f, 0.06f, 0.18f, 0.5f});
    cell->curtain = shade->gameObjectRef();
    cell->checkIcon =
        Image(go, "checkIcon", Sprites::DAILY_CHECK, {0, -0.05f, -0.05f}, 0.75f, kOrderText + 3)->gameObjectRef();
    // A provisional look, as if day 1 were today, until OnEnterPopup applies the stored marks.
    cell->SetUI(index);
    return cell;
}

}  // namespace

rt::Ref<rt::GameObject> DailyPopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMember<DailyPopupHandler>(root, kName, Screens::kPopupDepth);
    rt::Ref<DailyPopupHandler> h = member->GetComponent<DailyPopupHandler>();
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;

    // The coin counter the day's coins fly to.
    Liveops::ShopKit::CoverTopBar(body);
    rt::Ref<rt::GameObject> top = Node("top", body, {0, 4.5f, -0.05f});
    Panel(top, "back", "panel_dark", {2.6f, 0.72f}, {}, kOrderItem);
    h->topCoinIcon = Image(top, "topCoinIcon", "coin", {-0.8f, 0, -0.01f}, 0.55f, kOrderItem + 2);
    h->coinText = Label(top, "coinText", "0", {-0.38f, 0, -0.01f}, 0.34f, kWhite, rt::TextAnchor::MiddleLeft);

    Panel(body, "panel", "panel", {5.4f, 7.9f}, {0, -0.3f, 0});
    Panel(body, "ribbon", "ribbon", {4.2f, 1.0f}, {0, 3.6f, -0.01f}, kOrderItem);
    auto title = Label(body, "title", "DAILY REWARD", {0, 3.65f, -0.02f}, 0.4f, kWhite);
    title->SetUseGradient(true);
    title->SetColor2(kGold);
    h->closeBtn = Button(body, "btnClose", {2.4f, 3.45f, -0.02f},
                         {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false}, member, "OnClickClose");
    h->xmasDeco = Image(body, "xmasDeco", "xmas_deco", {-2.35f, 3.4f, -0.03f}, 0.6f, kOrderText)->gameObjectRef();
    Show(h->xmasDeco, Director::IsChristmas());
    Label(body, "subtitle", "Come back every day for bigger rewards!", {0, 2.78f, -0.01f}, 0.22f, kInk);

    // Days 1 to 6 in two rows of three, day 7 across the bottom.
    constexpr rt::Vec2 kCell{1.55f, 1.85f};
    // The column is i % 3 and the row changes at 3: i = 4 gives x = 0 and y = -0.4, the middle of
    // the second row.
    for (int32_t i = 0; i < 6; ++i) {
        const float x = -1.75f + 1.75f * static_cast<float>(i % 3);
        const float y = i < 3 ? 1.6f : -0.4f;
        h->daily[static_cast<size_t>(i)] = MakeCell(body, i, kCell, {x, y, -0.01f});
    }
    h->daily[6] = MakeCell(body, 6, {4.8f, 1.6f}, {0, -2.3f, -0.01f});

    h->claimBtn = Button(body, "btnClaim", {0, -3.72f, -0.02f},
                         {.sprite = "btn_green", .size = {2.6f, 0.85f}, .caption = "CLAIM", .captionHeight = 0.4f},
                         member, "OnClickClaim");

    // The flying coins, over everything.
    h->coinsRoot = Node("coinsRoot", body, {0, 0, -0.5f});
    for (size_t i = 0; i < h->coins.size(); ++i) {
        h->coins[i] = Image(h->coinsRoot, "coin" + std::to_string(i), "coin", {}, 0.45f, kOrderText + 8);
        h->coins[i]->gameObject().SetActive(false);
    }
    return member;
}

namespace Liveops {
rt::Ref<rt::GameObject> BuildDailyPopup(const rt::Ref<rt::GameObject>& root) { return DailyPopupHandler::Build(root); }
}  // namespace Liveops
