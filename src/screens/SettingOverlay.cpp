/*
 * Runs the buttons laid over the map: on entry it decides which offers, quests and sales are on,
 * shows their icons in two columns, starts their countdowns and queues the popups that are due.
 * The Set... methods read the saved user record, the wallet and the store, and a popup's closing
 * callback often runs one of them again so that the icons match what happened inside. For this
 * reason the "already opened" marks are written before a popup is queued, or the second run would
 * queue it again. Restack closes the gaps that hidden icons leave and remembers the new places,
 * which the hide and show slides then use as their rest positions. Countdowns are routines with
 * names, so starting one replaces the one before it.
 */
#include <algorithm>
#include <cstdio>
#include <utility>

#include "audio/VHSoundHelper.h"
#include "core/DateText.h"
#include "core/Profile.h"
#include "data/DataContainer.h"
#include "data/DataSetLoader.h"
#include "data/Root.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "screens/LevelQuest.h"
#include "screens/LevelSceneHandler.h"
#include "screens/MapFeatures.h"
#include "screens/PopupResults.h"
#include "screens/ScreenKit.h"
#include "screens/SettingOverlayHandler.h"
#include "services/AdManager.h"
#include "startup/Director.h"
#include "startup/DirectorServices.h"
#include "startup/MarrowdaleAlarm.h"
#include "ui/GlimUIItem.h"
#include "wallet/Wallet.h"

using namespace std::chrono;

namespace {

// Used both to write dates into the user record and to read them back. Dates saved under another
// format no longer parse and are then taken as long past.
constexpr const char* kDateFormat = "%Y/%m/%d %H:%M:%S";
constexpr auto kSpecialOfferLength = hours(24 * 3);
constexpr auto kWeekendSaleLength = hours(24 * 2);
constexpr int32_t kSpecialOfferLevel = 15;  // levelNumber, counted from 0
constexpr int32_t kWeekendSaleLevel = 18;   // the last unlocked level, counted from 1
constexpr int32_t kBundleCoinLimit = 300;
constexpr int32_t kFreeCoinsLimit = 150;
// The weekend quest alert for a finished stage (beside the level flow's QUEST_ALERT).
constexpr int32_t kQuestCompleteAlert = 0;

// Gives a plain pointer into the loaded user data, or null when none is loaded. Use it within one
// call; the countdowns ask for it again on each tick instead of keeping it.
Data::UserDataRecord* UserRecord() {
    auto root = DataContainer::Data();
    return root && root->userdata ? &root->userdata->record() : nullptr;
}

void SaveUserRecord() {
    if (auto root = DataContainer::Data(); root && root->userdata) root->userdata->SaveContext();
}

// All dates in this code are local times, the saved ones included, so they can be compared with
// each other directly. Mixing in a UTC time would shift every offer by the zone's offset.
SettingOverlayHandler::TimePoint Now() { return rt::Calendar::LocalNow(); }

// Without a current level the answer is 0, the same as for the first level.
int32_t CurrentLevelNumber() {
    auto root = DataContainer::Data();
    return root && root->currentLevel ? root->currentLevel->levelNumber : 0;
}

// A popup's enumeration result, whether it arrives as the enumeration or as a number.
bool ResultIs(const rt::Value& result, int32_t value) {
    // A result that is neither an enumeration nor a number, such as the empty one of a popup
    // closed without an answer, matches nothing.
    if (result.isEnum()) return result.asEnum().value == value;
    return result.isNumber() && result.toNumber() == value;
}

void Restack(std::vector<rt::Ref<rt::GameObject>>& items, std::vector<rt::Vec3>& remembered, float x) {
    float y = SettingOverlayHandler::kFirstY;
    for (size_t i = 0; i < items.size(); ++i) {
        // Missing and hidden items take no step, so the visible ones close up: with the second of
        // three hidden, the third stands at kFirstY - kStepY.
        if (!items[i] || !items[i]->activeSelf()) continue;
        const rt::Vec3 at{x, y, -1};
        items[i]->transform().SetLocalPosition(at);
        // The new place becomes the item's rest position. Without this the next slide would bring
        // it back to where it stood before the column closed up.
        if (i < remembered.size()) remembered[i] = at;
        y -= SettingOverlayHandler::kStepY;
    }
}

}  // namespace

void SettingOverlayHandler::BindHandlers(rt::HandlerTable& h) {
    // Taps and scene messages find these methods by their text, so a text changed here must be
    // changed wherever it is sent.
    IHandlerBase::Bind<SettingOverlayHandler>(h);
    IUIOverlay::Bind<SettingOverlayHandler>(h);
    h.Add("OnClickStore", &SettingOverlayHandler::OnClickStore);
    h.Add("OnClickSetting", &SettingOverlayHandler::OnClickSetting);
    h.Add("OnClickSpecialOffer", &SettingOverlayHandler::OnClickSpecialOffer);
    h.Add("OnClickHolidayPack", &SettingOverlayHandler::OnClickHolidayPack);
    h.Add("OnClickBundlePack", &SettingOverlayHandler::OnClickBundlePack);
    h.Add("OnClickWeekendQuest", &SettingOverlayHandler::OnClickWeekendQuest);
    h.Add("OnClickChallenge", &SettingOverlayHandler::OnClickChallenge);
    h.Add("OnClickWeekendSale", &SettingOverlayHandler::OnClickWeekendSale);
    h.Add("OnClickLuckySpin", &SettingOverlayHandler::OnClickLuckySpin);
    h.Add("OnClickDataSet", &SettingOverlayHandler::OnClickDataSet);
    h.Add("ShowOverlay", &SettingOverlayHandler::ShowOverlay);
    h.Add("HideOverlay", &SettingOverlayHandler::HideOverlay);
}

// ---- dates ------------------------------------------------------------------------------------

std::string SettingOverlayHandler::FormatDate(TimePoint local) {
    // Local times are kept on the clock's own scale, so the plain form writes them as they read.
    return Vornhale::DateText::FormatUtc(local, kDateFormat);
}

SettingOverlayHandler::TimePoint SettingOverlayHandler::EarliestDate() {
    return Vornhale::DateText::ParseExact("1900/01/01 00:00:00", kDateFormat).value_or(TimePoint{});
}

SettingOverlayHandler::TimePoint SettingOverlayHandler::ParseDate(std::string_view text) {
    return Vornhale::DateText::ParseExact(text, kDateFormat).value_or(EarliestDate());
}

std::string SettingOverlayHandler::CountdownText(system_clock::duration remaining) {
    // A time already past shows as zero. Hours are not folded into days, so a full three-day offer
    // starts at "72:00:00", and 90061 seconds read "25:01:01". Parts of a second are dropped.
    const int64_t total = std::max<int64_t>(0, duration_cast<seconds>(remaining).count());
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                  static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
    return buf;
}

// ---- lifecycle --------------------------------------------------------------------------------

void SettingOverlayHandler::Awake() {
    // One entry is kept for every item, a zero vector for a missing one, so that both lists share
    // their indices. OnEnterUIOveray and SlideTo stop at the shorter list and would move nothing
    // if this had not run.
    orgRightItemPos.clear();
    orgLeftItemPos.clear();
    for (const auto& item : rightItem) orgRightItemPos.push_back(item ? item->transform().localPosition() : rt::Vec3{});
    for (const auto& item : leftItem) orgLeftItemPos.push_back(item ? item->transform().localPosition() : rt::Vec3{});
}

void SettingOverlayHandler::Update() {
    // The hidden columns come back by themselves once kShowAgainAfter has passed since the last
    // HideOverlay call.
    if (!isHide) return;
    hideTime += rt::Time::deltaTime();
    if (hideTime >= kShowAgainAfter) ShowOverlay();
}

void SettingOverlayHandler::OnEnterUIOveray(const rt::Value&) {
    // A slide still running from the last visit would go on moving the icons after they are put
    // back below, so it is ended first. Clearing isHide keeps Update from starting a slide of its
    // own.
    seq.Kill();
    hideTime = 0;
    isHide = false;

    SetCoinCount();
    auto root = DataContainer::Data();
    if (starcount) starcount->SetText(ScreenKit::Grouped(root ? root->StarCount() : 0));

    // These are the places Restack last remembered, or those from Awake when it has not run yet.
    for (size_t i = 0; i < rightItem.size() && i < orgRightItemPos.size(); ++i)
        if (rightItem[i]) rightItem[i]->transform().SetLocalPosition(orgRightItemPos[i]);
    for (size_t i = 0; i < leftItem.size() && i < orgLeftItemPos.size(); ++i)
        if (leftItem[i]) leftItem[i]->transform().SetLocalPosition(orgLeftItemPos[i]);

    // The order of these calls is the order in which their popups are queued: special offer or
    // holiday pack, bundle, weekend sale, quest, challenge.
    SetSpecialOffer(true, true);
    SetWeekendSalePopup();
    SetQuestPopup();
    SetChallengePopup();
    ScreenKit::Show(connectButton, false);
    // Some paths above change an icon without closing up the columns, such as the weekend sale and
    // a quest that is not on, so one last pass is needed here.
    Restack();

    if (dataSet) {
        const bool cheat = Vornhale::Profile::IsEnableCheat();
        ScreenKit::Show(rt::RefOf(dataSet->gameObject()), cheat);
        if (cheat) dataSet->SetText("DataSet : " + DataContainer::GetPostfix());
    }

    // Entering twice without leaving in between would otherwise leave two callbacks in the
    // wallet's list. A handler of 0 means none is registered.
    if (walletHandler_) Vornhale::Wallet::itemChangedCallback.Remove(walletHandler_);
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    walletHandler_ =
        Vornhale::Wallet::itemChangedCallback.Add([self](const std::shared_ptr<Vornhale::InventoryItem>&, int32_t) {
            // The wallet's list can still call this when the overlay is gone, hence the test of
            // the reference.
            if (self) self->SetCoinCount();
        });
}

void SettingOverlayHandler::OnLeaveUIOveray() {
    // Must pair with the registration on entry, or coin changes would keep reaching an overlay
    // that has been left.
    if (walletHandler_) Vornhale::Wallet::itemChangedCallback.Remove(walletHandler_);
    walletHandler_ = 0;
    StopCoroutine(kSpecialOfferTimer);
    StopCoroutine(kHolidayPackTimer);
    StopCoroutine(kWeekendQuestTimer);
    StopCoroutine(kWeekendSaleTimer);
    // Switching the overlay off ends the challenge's countdown with the rest.
}

void SettingOverlayHandler::SetCoinCount() {
    if (coincount) coincount->SetText(ScreenKit::Grouped(Vornhale::Wallet::GetItemCount("coin")));
}

// ---- columns ----------------------------------------------------------------------------------

void SettingOverlayHandler::Restack() {
    ::Restack(leftItem, orgLeftItemPos, kLeftX);
    ::Restack(rightItem, orgRightItemPos, kRightX);
}

void SettingOverlayHandler::SlideTo(float rightOffset, float leftOffset) {
    // Targets are worked out from the rest positions, not from where the icons are now, so a slide
    // broken off halfway and turned round does not drift. Both offsets 0 means back to rest.
    seq.Kill();
    seq = rt::Sequence::Create().SetTarget(this);
    bool first = true;
    // The first move is appended and the others join it, so all icons travel at the same time.
    // Hidden icons move too, which keeps them in line with their column if they are switched on
    // later.
    auto add = [&](const rt::Ref<rt::GameObject>& item, rt::Vec3 to) {
        if (!item) return;
        rt::Tween t = rt::Tweens::LocalMove(item->transform(), to, kSlideTime);
        if (first)
            seq.Append(t);
        else
            seq.Join(t);
        first = false;
    };
    for (size_t i = 0; i < rightItem.size() && i < orgRightItemPos.size(); ++i)
        add(rightItem[i], orgRightItemPos[i] + rt::Vec3{rightOffset, 0, 0});
    for (size_t i = 0; i < leftItem.size() && i < orgLeftItemPos.size(); ++i)
        add(leftItem[i], orgLeftItemPos[i] + rt::Vec3{leftOffset, 0, 0});
}

void SettingOverlayHandler::HideOverlay() {
    // The wait starts again on every call, even when the overlay is already hidden, so repeated
    // calls keep it away.
    hideTime = 0;
    if (isHide) return;
    isHide = true;
    // The two columns leave in opposite directions, each by kSlideX.
    SlideTo(kSlideX, -kSlideX);
}

void SettingOverlayHandler::ShowOverlay() {
    if (!isHide) return;
    isHide = false;
    SlideTo(0, 0);
}

void SettingOverlayHandler::CheckCloudSync(int32_t previousSync) {
    // The caller passes the value it read earlier; nothing happens while the stored one is still
    // the same. Any change hides the connect button, but the map is refreshed just for the value
    // 1.
    const int32_t sync = rt::Store::GetInt("DATA_SYNC_FIREBASE", 0);
    if (sync == previousSync) return;
    ScreenKit::Show(connectButton, false);
    if (sync == 1) Scene::SendMessage<LevelSceneHandler>("Refresh");
}

// ---- countdowns -------------------------------------------------------------------------------

void SettingOverlayHandler::StartTimer(const char* name, std::function<TimePoint()> end, rt::Ref<rt::TextMesh> text,
                                       std::function<void()> atZero) {
    // The old countdown is stopped even when no new one can start, because a routine needs an
    // active object to run on. The end arrives as a function so that each tick sees the current
    // date, also when the record changes meanwhile.
    StopCoroutine(name);
    if (!gameObject().activeInHierarchy()) return;
    StartCoroutine(CoCountdown(std::move(end), std::move(text), std::move(atZero)), name);
}

rt::Task SettingOverlayHandler::CoCountdown(std::function<TimePoint()> end, rt::Ref<rt::TextMesh> text,
                                            std::function<void()> atZero) {
    // An end that is already past calls atZero without a wait.
    auto remaining = end() - Now();
    while (true) {
        if (remaining <= system_clock::duration::zero()) {
            atZero();
            co_return;
        }
        // The test above uses the value from before the last wait, so the text stands at zero for
        // a moment before atZero runs. With 2.5 seconds left the ticks show 00:00:02, 00:00:01,
        // 00:00:00 and 00:00:00 again, and atZero follows on the next one, about four seconds
        // after the start.
        remaining = end() - Now();
        if (text) text->SetText(CountdownText(remaining));
        co_await rt::WaitSeconds{1};
    }
}

void SettingOverlayHandler::StartQuestTimer() {
    // Split off from SetQuestPopup because a tap on the quest icon stops the countdown and starts
    // it again when the popup closes, without judging the whole quest anew.
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    StartTimer(
        kWeekendQuestTimer, [] { return MapFeatures::Quest::GetWeekendEndDate(); }, weekendQuestText,
        [self] {
            if (!self) return;
            if (self->weekendQuestText) self->weekendQuestText->SetText("00:00:00");
            ScreenKit::Show(self->weekendQuest, false);
            self->Restack();
        });
}

void SettingOverlayHandler::StartChallengeTimer() {
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    StartTimer(
        kChallengeTimer, [] { return MapFeatures::Challenge::GetWeekdaysEndDate(); }, challengeTime,
        [self] {
            if (!self) return;
            if (self->challengeTime) self->challengeTime->SetText("00:00:00");
            ScreenKit::Show(self->challenge, false);
            self->Restack();
        });
}

// ---- special offer and holiday pack -----------------------------------------------------------

void SettingOverlayHandler::SetSpecialOffer(bool isShowPopup, bool isCheckBundlePack) {
    // Starts from nothing shown and nothing counting, so the method can be run again after any
    // popup. At most one of the two icons is switched on below.
    ScreenKit::Show(specialOffer, false);
    ScreenKit::Show(holidayPack, false);
    StopCoroutine(kSpecialOfferTimer);
    StopCoroutine(kHolidayPackTimer);

    Data::UserDataRecord* record = UserRecord();
    if (!record) return;
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    const bool owned = Vornhale::Wallet::GetItemCount("specialoffer1") > 0;
    // An owner whose record lacks the mark gets it here without a popup. The holiday pack further
    // down depends on this mark.
    if (owned && !record->isOpendSpecialOffer) {
        record->isOpendSpecialOffer = true;
        SaveUserRecord();
    }
    // The offer opens by itself once: either isFirstCoinPoor is false or the current level number
    // has reached 15, the sixteenth level.
    if (!owned && !record->isOpendSpecialOffer &&
        (!record->isFirstCoinPoor || CurrentLevelNumber() >= kSpecialOfferLevel)) {
        record->isOpendSpecialOffer = true;
        // Despite its name the field holds the end of the offer: opened on a Friday at noon, it
        // reads Monday at noon.
        record->specialOfferImpressionTime = FormatDate(Now() + kSpecialOfferLength);
        SaveUserRecord();
        MarrowdaleAlarm::RegisterSpecialOfferAlarm();
        // The callback passes false twice, so closing this popup brings back the offer's icon and
        // countdown but leads on to neither the holiday pack nor a bundle.
        Scene::QueuePopup("SpecialOfferPopup", {}, [self](const rt::Value&) {
            if (self) self->SetSpecialOffer(false, false);
        });
    }

    // Read from the record again, so an offer opened a few lines above already counts as running.
    const auto remaining = ParseDate(record->specialOfferImpressionTime) - Now();
    if (!owned && remaining > system_clock::duration::zero()) {
        ScreenKit::Show(specialOffer, true);
        StartTimer(
            kSpecialOfferTimer,
            [] { return UserRecord() ? ParseDate(UserRecord()->specialOfferImpressionTime) : EarliestDate(); },
            specialOfferText,
            [self] {
                if (!self) return;
                ScreenKit::Show(self->specialOffer, false);
                self->Restack();
            });
    } else if (isShowPopup && record->isOpendSpecialOffer && !record->isBuyHolidayPack && Director::IsHoliday()) {
        // Reached when the special offer is not running but has been opened at some time, the
        // caller allows it and the pack is not bought. Both the first and the last holiday date
        // are part of the period.
        const TimePoint today = DirectorServices::Today();
        if (Director::GetHolidayStartDate() <= today && today <= Director::GetHolidayEndDate()) {
            // The popup comes up by itself once; the icon below is shown for the whole period,
            // whether or not this is the first time.
            if (!record->isOpendHolidayPack) {
                record->isOpendHolidayPack = true;
                SaveUserRecord();
                Scene::QueuePopup("HolidayPackPopup", {}, [self](const rt::Value&) {
                    if (self) self->SetSpecialOffer(true, false);
                });
            }
            ScreenKit::Show(holidayPack, true);
            StartTimer(
                kHolidayPackTimer, [] { return Director::GetHolidayEndDate(); }, holidayPackText,
                [self] {
                    if (!self) return;
                    ScreenKit::Show(self->holidayPack, false);
                    self->Restack();
                });
        }
    }

    // Must come after the two icons are settled, since a bundle is offered only while neither of
    // them is active.
    if (isCheckBundlePack) SetBundleOffer();
    Restack();
}

// ---- bundles ----------------------------------------------------------------------------------

bool SettingOverlayHandler::IsAvailableRookieBundlePopup() {
    Data::UserDataRecord* record = UserRecord();
    if (!record) return false;
    const TimePoint end = ParseDate(record->specialOfferImpressionTime);
    // The rookie bundle waits until 48 hours after the special offer's end: 47 hours after it the
    // answer is no, 48 hours after it the other tests decide. While the offer still runs the
    // difference is negative and stops here as well. A date that cannot be read lies so far back
    // that it passes.
    if (Now() - end < hours(48)) {
        rt::Log::Info(record->specialOfferImpressionTime);
        rt::Log::Info("Out off time");
        return false;
    }
    if (record->isFirstBuyIAP) {
        rt::Log::Info("False");
        return false;
    }
    if (Vornhale::Wallet::GetItemCount("rookiepack_purchased") > 0) {
        rt::Log::Info("AlreadyBuy");
        return false;
    }
    return true;
}

bool SettingOverlayHandler::IsAvailableExpertBundlePopup() {
    // Each later bundle needs the one before it to be bought and the coins to be low: 299 coins
    // pass, 300 do not.
    return Vornhale::Wallet::GetItemCount("rookiepack_purchased") != 0 &&
           Vornhale::Wallet::GetItemCount("coin") < kBundleCoinLimit;
}

bool SettingOverlayHandler::IsAvailableMasterBundlePopup() {
    // Same rule one step further on: the expert pack must be bought first.
    return Vornhale::Wallet::GetItemCount("expertpack_purchased") != 0 &&
           Vornhale::Wallet::GetItemCount("coin") < kBundleCoinLimit;
}

void SettingOverlayHandler::SetBundleOffer() {
    ScreenKit::Show(bundleIcon, false);
    // A running special offer or holiday pack keeps the bundles off the map.
    if ((specialOffer && specialOffer->activeSelf()) || (holidayPack && holidayPack->activeSelf())) return;
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    // Indexed together with kBundles, so both must list rookie, expert and master in the same
    // order, and kBundles may not be longer than this table.
    bool (*const available[])() = {&IsAvailableRookieBundlePopup, &IsAvailableExpertBundlePopup,
                                   &IsAvailableMasterBundlePopup};
    for (size_t i = 0; i < kBundles.size(); ++i) {
        const Bundle& b = kBundles[i];
        const int32_t state = rt::Store::GetInt(b.key, static_cast<int32_t>(BUNDLE_STATUS::HIDE));
        // Bundles are offered one after another: a bought one passes the turn to the next, and any
        // other state ends the walk. With all of them bought no icon is shown.
        if (state == static_cast<int32_t>(BUNDLE_STATUS::PURCHASED)) continue;
        // This bundle has had its popup before, so it gets its icon back without another one and
        // without its conditions being tested again.
        if (state == static_cast<int32_t>(BUNDLE_STATUS::OPEN_POPUP)) {
            SetBundleIcon(b.packName);
            return;
        }
        if (state != static_cast<int32_t>(BUNDLE_STATUS::HIDE)) {
            // A state nothing writes: offer no bundle rather than guess which one it meant.
            rt::Log::Warning(std::string("SettingOverlay : unknown bundle state ") + std::to_string(state) + " under " +
                             b.key + "; no bundle is shown");
            return;
        }
        if (i == 0) rt::Log::Info("Open Rookie");
        // A bundle that is not yet available blocks those behind it, so a later one cannot jump
        // ahead.
        if (!available[i]()) return;
        // Stored before the popup is queued: its callback leads back into this method, which must
        // then find OPEN_POPUP or a later state rather than open the same popup again.
        rt::Store::SetInt(b.key, static_cast<int32_t>(BUNDLE_STATUS::OPEN_POPUP));
        Scene::QueuePopup("BundlePackPopup", rt::Value(std::string(b.packName)), [self](const rt::Value&) {
            if (self) self->SetSpecialOffer(true, true);
        });
        SetBundleIcon(b.packName);
        return;
    }
}

void SettingOverlayHandler::SetBundleIcon(const std::string& packName) {
    // The pack name does two jobs: with "icon_" in front it is the sprite to draw, and as the
    // object's name it tells OnClickBundlePack what to open.
    if (bundlePack) bundlePack->SetSprite("icon_" + packName);
    ScreenKit::Show(bundleIcon, true);
    if (bundleIcon) bundleIcon->SetName(packName);
}

// ---- weekend sale -----------------------------------------------------------------------------

void SettingOverlayHandler::SetWeekendSalePopup() {
    ScreenKit::Show(weekendSale, false);
    // Below unlocked level 18 there is no sale, and the saved window is left untouched.
    if (Director::GetLastLevelNumber() < kWeekendSaleLevel) return;
    StopCoroutine(kWeekendSaleTimer);
    Data::UserDataRecord* record = UserRecord();
    if (!record) return;
    auto setNextWindow = [record] {
        record->weekendSaleStartTime = FormatDate(Director::GetNextSaturday());
        // Every new window clears the mark, so its popup comes up once more when the sale begins.
        record->isOpendWeekendSale = false;
        SaveUserRecord();
    };
    // "NONE" is the text of a record that has had no window yet. It must be replaced before the
    // dates are parsed.
    if (record->weekendSaleStartTime == "NONE") setNextWindow();
    TimePoint start = ParseDate(record->weekendSaleStartTime);
    TimePoint end = start + kWeekendSaleLength;
    const TimePoint now = Now();
    // A window that is over is moved on to the next Saturday and read back from the record. A
    // saved text that does not parse counts as long past, so it is replaced in the same way.
    if (end < now) {
        setNextWindow();
        start = ParseDate(record->weekendSaleStartTime);
        end = start + kWeekendSaleLength;
    }
    rt::Log::Info(FormatDate(start) + " " + FormatDate(end));
    // The start belongs to the window and the end does not. With a start of Saturday 00:00 the
    // sale runs for 48 hours, up to but not including Monday 00:00. At the exact end neither this
    // test nor the one above holds, so the window moves on at the next call.
    if (!(start <= now && now < end)) return;
    ScreenKit::Show(weekendSale, true);
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    StartTimer(
        kWeekendSaleTimer,
        [] {
            return (UserRecord() ? ParseDate(UserRecord()->weekendSaleStartTime) : EarliestDate()) + kWeekendSaleLength;
        },
        weekendSaleTime,
        [self] {
            if (self) ScreenKit::Show(self->weekendSale, false);
        });
    // One popup for each window. The mark is saved first because the callback runs this whole
    // method again.
    if (!record->isOpendWeekendSale) {
        record->isOpendWeekendSale = true;
        SaveUserRecord();
        Scene::QueuePopup("WeekendSalePopup", {}, [self](const rt::Value&) {
            if (self) self->SetWeekendSalePopup();
        });
    }
}

// ---- weekend quest ----------------------------------------------------------------------------

void SettingOverlayHandler::SetQuestPopup() {
    LevelQuest::Init();
    ScreenKit::Show(weekendQuest, false);
    // Leaves without closing up the column; OnEnterUIOveray does that once at its end.
    if (!LevelQuest::IsShowWeekendQuest()) return;
    const LevelQuest::Facts facts = LevelQuest::GetFacts();
    if (collectIcon && !facts.collectSprite.empty()) collectIcon->SetSprite(facts.collectSprite);
    constexpr int32_t kStages = 3;
    // Stages 0 to 2 are still being played and have an icon; from 3 on all stages are done, the
    // icon stays hidden and just a waiting reward is announced.
    if (facts.questNumber < kStages) {
        ScreenKit::Show(weekendQuest, true);
        StartQuestTimer();
        // A negative stage is read as the first, and a stage without a quantity shows 0 as its
        // goal. Five collected out of twenty reads "5/20".
        const size_t stage = static_cast<size_t>(std::max(facts.questNumber, 0));
        const int32_t quantity = stage < facts.quantities.size() ? facts.quantities[stage] : 0;
        if (weekendCollect)
            weekendCollect->SetText(std::to_string(facts.collectCount) + "/" + std::to_string(quantity));
        // With the alert already open the icon and its count are brought up to date, but no
        // further popup is queued.
        if (Scene::IsPopupOpen("WeekendQuestAlertPopup")) return;
        if (MapFeatures::Quest::IsNewWeekendQuest()) {
            // Marked as shown before the popup is queued, so a further run takes the reward branch
            // instead of announcing the quest again.
            MapFeatures::Quest::ShownNewWeekendQuest();
            Scene::QueuePopup("WeekendQuestPopup", rt::Value(static_cast<int32_t>(WEEKEND_QUEST_TYPE::UNIT)));
        } else if (facts.hasReward) {
            // The alert is queued ahead of the quest popup, which follows just when some reward is
            // still to be fetched.
            Scene::QueuePopup("WeekendQuestAlertPopup", rt::Value(kQuestCompleteAlert));
            if (!MapFeatures::Quest::IsGetWeekendQuestAllReward())
                Scene::QueuePopup("WeekendQuestPopup", rt::Value(static_cast<int32_t>(WEEKEND_QUEST_TYPE::UNIT)));
        }
        Restack();
        return;
    }
    if (facts.hasReward) Scene::QueuePopup("WeekendQuestAlertPopup", rt::Value(kQuestCompleteAlert));
    Restack();
}

// ---- weekly challenge -------------------------------------------------------------------------

void SettingOverlayHandler::SetChallengePopup() {
    MapFeatures::Challenge::Init();
    ScreenKit::Show(challenge, false);
    if (!MapFeatures::Challenge::IsShowWeekdaysQuest()) return;
    const bool flag = MapFeatures::Challenge::ShowFlag();
    rt::Log::Info(std::string("TestChallenge") + (flag ? "True" : "False"));
    // Without the flag the icon hidden above stays hidden, and no countdown is started.
    if (flag) {
        if (MapFeatures::Challenge::IsNewWeekdaysQuest()) {
            MapFeatures::Challenge::ShownNewWeekdaysQuest();
            Scene::QueuePopup("ChallengeAlertPopup", rt::Value(static_cast<int32_t>(CHALLENGE_ALERT_TYPE::START)),
                              [](const rt::Value& result) {
                                  // Any answer other than PLAY leaves the player on the map, where
                                  // the icon shown below still leads to the challenge.
                                  if (ResultIs(result, static_cast<int32_t>(CHALLENGE_ALERT_RESULT::PLAY)))
                                      Scene::ChangeTo("ChallengeScene", rt::Value(false));
                              });
        }
        ScreenKit::Show(challenge, true);
        StartChallengeTimer();
    }
    Restack();
}

// ---- buttons ----------------------------------------------------------------------------------

void SettingOverlayHandler::OnClickStore() {
    VHSoundHelper::Play("common_button");
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    Scene::ShowPopup("StorePopup", {}, [self](const rt::Value&) {
        const auto& ads = API::Ads::AdManager::Ins;
        // Runs when the store has closed. Below 150 coins, and with a reward video ready, the free
        // coins popup follows; otherwise the offers are judged again, since a purchase may have
        // ended one. The manager is tested for null before it is asked.
        if (Vornhale::Wallet::GetItemCount("coin") < kFreeCoinsLimit && ads && ads->IsRewardVideoAvailable()) {
            Scene::ShowPopup("FreeCoinsPopup");
        } else if (self) {
            self->SetSpecialOffer(true, false);
        }
    });
}

void SettingOverlayHandler::OnClickSetting() {
    VHSoundHelper::Play("common_button");
    Scene::QueuePopup("SettingPopup", rt::Value(std::string("Setting")));
}

void SettingOverlayHandler::OnClickSpecialOffer() {
    VHSoundHelper::Play("common_button");
    // The countdown rests while the popup is open; SetSpecialOffer starts it again on closing if
    // the offer still runs and has not been bought.
    StopCoroutine(kSpecialOfferTimer);
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    Scene::QueuePopup("SpecialOfferPopup", {}, [self](const rt::Value&) {
        if (self) self->SetSpecialOffer(false, false);
    });
}

void SettingOverlayHandler::OnClickHolidayPack() {
    VHSoundHelper::Play("common_button");
    StopCoroutine(kHolidayPackTimer);
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    Scene::QueuePopup("HolidayPackPopup", {}, [self](const rt::Value&) {
        // The first argument must be true here: with false the holiday branch is skipped and the
        // icon would stay hidden after the popup closes.
        if (self) self->SetSpecialOffer(true, false);
    });
}

void SettingOverlayHandler::OnClickBundlePack(const rt::Value& item) {
    VHSoundHelper::Play("common_button");
    // The icon carries the pack's name as its object's name.
    std::string packName = bundleIcon ? bundleIcon->name() : std::string();
    // When the tap passes its component along, the name of that component's object takes
    // precedence over the icon's.
    if (item.isComponent())
        if (rt::Ref<rt::Component> c = item.asComponent()) packName = c->gameObject().name();
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    Scene::QueuePopup("BundlePackPopup", rt::Value(packName), [self](const rt::Value&) {
        if (self) self->SetSpecialOffer(true, true);
    });
}

void SettingOverlayHandler::OnClickWeekendQuest() {
    VHSoundHelper::Play("common_button");
    StopCoroutine(kWeekendQuestTimer);
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    Scene::QueuePopup("WeekendQuestPopup", rt::Value(static_cast<int32_t>(WEEKEND_QUEST_TYPE::ALL)),
                      [self](const rt::Value&) {
                          // Only the countdown is resumed. If the weekend ended while the popup
                          // was open, it finishes at once and takes the icon away.
                          if (self) self->StartQuestTimer();
                      });
}

void SettingOverlayHandler::OnClickChallenge() {
    VHSoundHelper::Play("common_button");
    // Nothing restarts this countdown here, because the tap leaves the map; the next entry sets it
    // up again.
    StopCoroutine(kChallengeTimer);
    Scene::ChangeTo("ChallengeScene", rt::Value(false));
}

void SettingOverlayHandler::OnClickWeekendSale() {
    VHSoundHelper::Play("common_button");
    StopCoroutine(kWeekendSaleTimer);
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    Scene::QueuePopup("WeekendSalePopup", {}, [self](const rt::Value&) {
        // Judges the window anew, which brings the countdown back or hides the icon if the sale
        // ended meanwhile.
        if (self) self->SetWeekendSalePopup();
    });
}

void SettingOverlayHandler::OnClickLuckySpin() {
    VHSoundHelper::Play("common_button");
    Scene::QueuePopup("LuckySpinPopup");
}

void SettingOverlayHandler::OnClickDataSet() {
    rt::Ref<SettingOverlayHandler> self = rt::RefOf(this);
    DataSetLoader::Toggle([self] {
        // Runs when the loader calls back, by which time the overlay may be gone. The label then
        // needs no update, but the map is still told to refresh.
        if (self && self->dataSet) self->dataSet->SetText("DataSet : " + DataContainer::GetPostfix());
        Scene::SendMessage<LevelSceneHandler>("Refresh");
    });
}
