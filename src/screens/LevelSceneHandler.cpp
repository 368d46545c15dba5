/*
 * Runs the level map by showing ten logical pages through three page objects. Entering or
 * refreshing builds the page table from the data tree, picks a package and level if none is
 * selected, and scrolls to their page. From then on the scroll listener compares the page in view
 * with the previous one and moves one object ahead of the scroll, refilling its eggs. The
 * selection lives in the data root rather than here, so it outlasts this screen. Choosing a level
 * stores it there before the ready popup is queued.
 */
#include "screens/LevelSceneHandler.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "audio/VHSoundHelper.h"
#include "core/DateText.h"
#include "core/NativeInterface.h"
#include "core/Profile.h"
#include "data/DataContainer.h"
#include "data/Package.h"
#include "data/Root.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "scene/Scene.h"
#include "screens/LevelHandler.h"
#include "screens/MapsHandler.h"
#include "screens/ScreenKit.h"
#include "startup/Director.h"
#include "wallet/Wallet.h"

namespace {

// The pointer leads into the live data tree, so fetch it anew for each use and don't keep it
// across a data reload. Null stands for no root or no package list.
std::vector<std::shared_ptr<Data::Package>>* Packages() {
    auto root = DataContainer::Data();
    return root && root->packages ? &*root->packages : nullptr;
}

std::shared_ptr<Data::Package> PackageAt(size_t i) {
    auto* packages = Packages();
    return packages && i < packages->size() ? (*packages)[i] : nullptr;
}

// An index past the end gives null instead of failing; LevelUpdate relies on this to hide the
// buttons of a short package.
std::shared_ptr<Data::Level> LevelAt(const std::shared_ptr<Data::Package>& package, size_t i) {
    return package && package->levels && i < package->levels->size() ? (*package->levels)[i] : nullptr;
}

// The exit popup's answer: QUIT is 1, whether it arrives as the enumeration or as a number.
bool IsQuit(const rt::Value& result) {
    if (result.isEnum()) return result.asEnum().value == 1;
    return result.isNumber() && result.toNumber() == 1;
}

// A stored local date-time ("yyyy/MM/dd HH:mm:ss", or the date alone); none when unreadable.
std::optional<rt::Calendar::TimePoint> ParseLocalDate(const std::string& text) {
    if (auto t = Vornhale::DateText::ParseExact(text, "%Y/%m/%d %H:%M:%S")) return t;
    return Vornhale::DateText::ParseExact(text, "%Y/%m/%d");
}

}  // namespace

// Scene messages and buttons find these methods by text. The layout wires its buttons to
// "OnClickStore", "OnClickSetting" and "OnClickTestAds", so a renamed entry must be changed there
// too.
void LevelSceneHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<LevelSceneHandler>(h);
    IGameScene::Bind<LevelSceneHandler>(h);
    h.Add("OnDidEnterScene", &LevelSceneHandler::OnDidEnterScene);
    h.Add("OnEscape", &LevelSceneHandler::OnEscape);
    h.Add("Refresh", &LevelSceneHandler::Refresh);
    h.Add("SetCoinCount", &LevelSceneHandler::SetCoinCount);
    h.Add("ShowDailyPopup", &LevelSceneHandler::ShowDailyPopup);
    h.Add("OnClickSetting", &LevelSceneHandler::OnClickSetting);
    h.Add("OnClickStore", &LevelSceneHandler::OnClickStore);
    h.Add("OnClickTestAds", &LevelSceneHandler::OnClickTestAds);
}

// ---- pages ------------------------------------------------------------------------------------

void LevelSceneHandler::MapItem::Setup(std::shared_ptr<Data::Package> map_, rt::Ref<MapsHandler> mapHandler_) {
    map = std::move(map_);
    mapHandler = std::move(mapHandler_);
    if (!map) return;
    // A package whose predecessor was cleared opens here even when the clear did not open it
    // (an older save, a data-set change).
    auto prev = PackageInfo::PrevPackage(map);
    if (prev && prev->record().isClear && map->record().locked) {
        map->record().locked = false;
        map->SaveContext();
        // The first level is opened along with its package, so that the newly opened package has a
        // level to play. Both records are saved separately.
        if (auto first = LevelAt(map, 0)) {
            first->record().locked = false;
            first->SaveContext();
        }
    }
}

void LevelSceneHandler::MapItem::LevelUpdate() {
    if (!mapHandler) return;
    // Egg i shows the level whose index is levelList[i]: on an even page egg 3 is level index 3,
    // on an odd one index 13. The loop stops at the shorter of the two lists.
    for (size_t i = 0; i < mapHandler->eggs.size() && i < levelList.size(); ++i) {
        if (!mapHandler->eggs[i]) continue;
        // A page past the data (fewer packages, or a short package) shows no button there.
        mapHandler->eggs[i]->SetData(map, LevelAt(map, static_cast<size_t>(levelList[i])));
    }
    // The dots that lead on to a following page are hidden on page 9, which has none. The object
    // is reused by other pages, so the state is set both ways on each refill.
    if (mapHandler->pathOut) ScreenKit::Show(mapHandler->pathOut, page + 1 < kPageCount);
}

// ---- lifecycle --------------------------------------------------------------------------------

void LevelSceneHandler::Awake() {
    ScreenKit::Show(xmasDeco, Director::IsChristmas());
    for (size_t i = 0; i < maps.size(); ++i)
        mapsRect[i] = maps[i] ? rt::RectTransform::Of(*maps[i]) : rt::Ref<rt::RectTransform>();
    // This is the height of the whole scroll content, not of the visible view. ChangeMapPosition
    // needs it to turn the content's y into a distance along the map.
    if (viewContent) scrollRectHeight = viewContent->rect().height;
    if (scrollRect) valueChangedId_ = scrollRect->onValueChanged.AddListener([this](rt::Vec2) { ChangeMapPosition(); });
}

void LevelSceneHandler::OnDestroy() {
    // The listener captures this object, so it must be gone before the object is.
    if (scrollRect && valueChangedId_) scrollRect->onValueChanged.RemoveListener(valueChangedId_);
    valueChangedId_ = 0;
}

void LevelSceneHandler::OnEnterScene(const rt::Value&) {
    SetCoinCount();
    SetStarCount();
    Scene::ClearHistory();
    ScreenKit::Show(levelCurtain, false);
    ScreenKit::Show(testAdsButton, Vornhale::Profile::IsAdTest());
    // Pages come before the selection: building them may open a package whose predecessor is
    // cleared, and SetCurrentPackage then has to see it as open. MakeScrollContent comes last
    // because it reads the selection.
    MakeMaps();
    auto root = DataContainer::Data();
    // An existing selection is kept, so coming back to the map shows the page of the level chosen
    // last.
    if (root && !root->currentPackage) {
        SetCurrentPackage();
        if (!root->currentLevel) SetCurrentLevel();
    }
    MakeScrollContent();
}

void LevelSceneHandler::OnDidEnterScene() {
    // Once the map is up: its side icons and, when due, the daily calendar.
    Scene::ShowOverlay("SettingOverlay");
    ShowDailyPopup();
}

void LevelSceneHandler::OnLeaveScene() {
    ScreenKit::Show(levelCurtain, false);
    Scene::CloseOverlay("SettingOverlay");
}

void LevelSceneHandler::Refresh() {
    // A new data tree: the pages must hold its packages, and a selection from the old tree
    // means nothing in it.
    mapItems.clear();
    auto root = DataContainer::Data();
    if (root) {
        auto* packages = Packages();
        // Packages are compared by pointer, not by content: an equal package from the former tree
        // counts as unknown, and the selection is dropped and made again below.
        const bool known = root->currentPackage && packages &&
                           std::find(packages->begin(), packages->end(), root->currentPackage) != packages->end();
        if (!known) {
            root->currentPackage.reset();
            root->currentLevel.reset();
        }
    }
    SetCoinCount();
    SetStarCount();
    MakeMaps();
    if (root && !root->currentPackage) {
        SetCurrentPackage();
        if (!root->currentLevel) SetCurrentLevel();
    }
    MakeScrollContent();
}

// ---- counters ---------------------------------------------------------------------------------

void LevelSceneHandler::SetCoinCount() {
    if (coinNumber) coinNumber->SetText(ScreenKit::Grouped(Vornhale::Wallet::GetItemCount("coin")));
}

void LevelSceneHandler::SetStarCount() {
    auto root = DataContainer::Data();
    if (starNumber) starNumber->SetText(ScreenKit::Grouped(root ? root->StarCount() : 0));
}

// ---- current package, level and page ----------------------------------------------------------

void LevelSceneHandler::MakeMaps() {
    // Pages already built are kept, so entering the scene again costs nothing here. Refresh has to
    // empty the table first to get new ones.
    if (!mapItems.empty()) return;
    for (int32_t p = 0; p < kPageCount; ++p) {
        MapItem item;
        item.page = p;
        // Even pages hold a package's level indexes 0 to 9, odd pages 10 to 19. Page 7, for
        // example, shows levels 10 to 19 of package index 3 on page object 1.
        const int32_t first = p % 2 == 0 ? 0 : kLevelsPerPage;
        for (int32_t i = 0; i < kLevelsPerPage; ++i) item.levelList.push_back(first + i);
        auto page = maps[static_cast<size_t>(p % 3)];
        item.Setup(PackageAt(static_cast<size_t>(p / 2)), page ? page->GetComponent<MapsHandler>() : rt::Ref<MapsHandler>());
        mapItems.emplace(p, std::move(item));
    }
}

void LevelSceneHandler::SetCurrentPackage() {
    auto root = DataContainer::Data();
    auto* packages = Packages();
    if (!root || !packages) return;
    std::shared_ptr<Data::Package> current;
    // Looks at up to ten packages although the map has pages for five; GenerateFakeIndex clamps
    // the rest to the last page. The loop has no early exit, so the last open package wins, even
    // after a locked one.
    const size_t n = std::min<size_t>(packages->size(), 10);
    for (size_t i = 0; i < n; ++i)
        if ((*packages)[i] && !(*packages)[i]->record().locked) current = (*packages)[i];
    // Start-up opens the first package; a store without it still shows the map's start.
    if (!current) current = PackageAt(0);
    root->currentPackage = current;
}

void LevelSceneHandler::SetCurrentLevel() {
    auto root = DataContainer::Data();
    if (!root) return;
    if (!root->currentPackage) SetCurrentPackage();
    const auto& package = root->currentPackage;
    if (!package || !package->levels) return;
    // The first pass remembers the number of the last open level in list order, the second finds
    // the level with that number. With no open level the number stays -1, and the package's first
    // level is the fallback.
    int32_t last = -1;
    for (const auto& level : *package->levels)
        if (level && !level->record().locked) last = level->num;
    std::shared_ptr<Data::Level> current;
    for (const auto& level : *package->levels)
        if (level && level->num == last) current = level;
    root->currentLevel = current ? current : LevelAt(package, 0);
}

int32_t LevelSceneHandler::GenerateFakeIndex() {
    auto root = DataContainer::Data();
    if (!root || !root->currentPackage) return 0;
    // Picks the upper or lower page of the package. Package index 2 with levelNumber 53 gives 53 %
    // 20 = 13, so half is 1 and the page is 2 * 2 + 1 = 5. Without a current level the package's
    // first page is used.
    const int32_t half = root->currentLevel && root->currentLevel->levelNumber % 20 >= 10 ? 1 : 0;
    // Packages past the fifth have no page: the map stays on its last one.
    return std::clamp(2 * root->currentPackage->index + half, 0, kPageCount - 1);
}

void LevelSceneHandler::MakeScrollContent() {
    const int32_t p = GenerateFakeIndex();
    SetMapPosition(p);
    // Recorded so that the next scroll event is measured against the page now shown.
    currentMapIndex = p;
}

// Here pageObject is the index of one of the three objects (0 to 2), while page is the logical
// page (0 to 9) whose levels fill it.
void LevelSceneHandler::MovePage(int32_t pageObject, float y, int32_t page) {
    const auto& rect = mapsRect[static_cast<size_t>(pageObject)];
    if (rect) rect->SetAnchoredPosition({0, y});
    if (auto it = mapItems.find(page); it != mapItems.end()) it->second.LevelUpdate();
}

void LevelSceneHandler::SetMapPosition(int32_t p) {
    p = std::clamp(p, 0, kPageCount - 1);
    // Chooses three consecutive pages around p, shifted inwards at the ends: p = 0 gives 0 to 2, p
    // = 5 gives 4 to 6, p = 9 gives 7 to 9. Consecutive pages differ modulo 3, so each gets its
    // own object.
    const int32_t first = p == 0 ? 0 : p == kPageCount - 1 ? kPageCount - 3 : p - 1;
    for (int32_t q = first; q < first + 3; ++q)
        MovePage(q % 3, static_cast<float>(kPageHeight * q + kPageBase), q);
    if (viewContent) {
        const rt::Vec2 at = viewContent->anchoredPosition();
        viewContent->SetAnchoredPosition({at.x, ContentYForPage(p)});
    }
}

void LevelSceneHandler::ChangeMapPosition() {
    if (!viewContent) return;
    oldMapIndex = currentMapIndex;
    // Distance along the map, growing with the page number. With the layout's content height of
    // 19252, page 3 rests at y = 13100, so b = 6152 and n = 3.
    const int32_t b = static_cast<int32_t>(scrollRectHeight - viewContent->anchoredPosition().y);
    const int32_t n = b / kPageHeight;
    currentMapIndex = n;
    auto yOf = [this](int32_t pageObject) {
        const auto& rect = mapsRect[static_cast<size_t>(pageObject)];
        return rect ? rect->anchoredPosition().y : 0.0f;
    };
    // Moving on to page n, the object that held page n - 2 is placed beyond it as n + 1. From page
    // 3 to 4, object 2 goes to 8200 + 1800 = 10000, the place of page 5. The limits allow n from 2
    // to 8: at page 1 the first three pages already stand, and nothing follows page 9. The object
    // of page n must already be in place, as its y is the base.
    if (b >= 3600 && b <= 16199 && n > oldMapIndex)
        MovePage((n + 1) % 3, yOf(n % 3) + kPageHeight, n + 1);
    else if (b >= 1800 && b <= 14399 && n < oldMapIndex)
        MovePage((n + 2) % 3, yOf(n % 3) - kPageHeight, n - 1);
}

// ---- selection --------------------------------------------------------------------------------

void LevelSceneHandler::OnClickLevel(const std::shared_ptr<Data::Package>& package,
                                     const std::shared_ptr<Data::Level>& level) {
    if (!package || !level) return;
    // A locked package or level passed in is opened and stored, not refused.
    if (package->record().locked) {
        package->record().locked = false;
        package->SaveContext();
    }
    if (level->record().locked) {
        level->record().locked = false;
        level->SaveContext();
    }
    if (auto root = DataContainer::Data()) {
        root->currentPackage = package;
        root->currentLevel = level;
    }
    rt::Log::Info("ReadyPopup");
    // The answer's handler captures nothing, so it doesn't depend on this object still existing.
    // Without a true isPlay the player stays on the map.
    Scene::QueuePopup("ReadyPopup", rt::Value::Shared(level), [](const rt::Value& result) {
        if (!result.isDict()) return;
        const rt::Value& isPlay = result["isPlay"];
        if (!isPlay.isBool() || !isPlay.asBool()) return;
        const rt::Value& moves = result["addMoveCount"];
        // Copied out before the dictionary is cleared, since the reference above points into it.
        // The same dictionary is then refilled as the play scene's parameter, and a missing count
        // becomes 0.
        const int32_t addMoveCount = moves.isNumber() ? static_cast<int32_t>(moves.toNumber()) : 0;
        rt::Dict& dict = result.asDict();
        dict.clear();
        dict.Set("isEdit", false);
        dict.Set("addMoveCount", addMoveCount);
        Scene::ChangeTo("PlayScene", result);
    });
}

// ---- buttons and the back key -----------------------------------------------------------------

void LevelSceneHandler::OnClickSetting() {
    VHSoundHelper::Play("common_button");
    Scene::QueuePopup("SettingPopup", rt::Value("Setting"));
}

void LevelSceneHandler::OnClickStore() {
    VHSoundHelper::Play("common_button");
    // The store refreshes the coin counter itself (SetCoinCount) when it closes.
    Scene::ShowPopup("StorePopup");
}

void LevelSceneHandler::OnClickTestAds() {
    VHSoundHelper::Play("common_button");
    // The mediation service's debugging screen has no stand-in in this build.
    rt::Log::Info("OnClickTestAds : mediation debugger");
}

void LevelSceneHandler::OnEscape() {
    rt::Log::Info("RunOnEscape");
    // While the curtain is up the back key is swallowed, so no exit popup is queued.
    if (levelCurtain && levelCurtain->activeSelf()) return;
    Scene::QueuePopup("ExitPopup", {}, [](const rt::Value& result) {
        if (IsQuit(result)) Vornhale::NativeInterface::ApplicationQuit();
    });
}

// ---- the daily calendar -----------------------------------------------------------------------

bool LevelSceneHandler::IsDailyRewardDue() {
    // The calendar starts once the fifth level (index 4) of the first package is cleared; with no
    // such level it is never due.
    auto fifth = LevelAt(PackageAt(0), 4);
    if (!fifth || !fifth->record().isClear) return false;
    // All seven rewards taken: not due, whatever the time stamp says.
    if (rt::Store::GetString("REWARD", "0,0,0,0,0,0,0") == "1,1,1,1,1,1,1") return false;
    const std::string stamp = rt::Store::GetString("REWARD_TIME", "NONE");
    if (stamp == "NONE") return true;
    const auto parsed = ParseLocalDate(stamp);
    // An unreadable stamp reads as the earliest date: the calendar is due.
    if (!parsed) return true;
    using Days = std::chrono::duration<int64_t, std::ratio<86400>>;
    // Both times are cut to whole local days, so the date change counts and not 24 hours: a stamp
    // from 23:50 is due again at 00:10. A stamp later than today gives a negative difference and
    // is not due.
    const auto storedDay = std::chrono::floor<Days>(*parsed);
    const auto today = std::chrono::floor<Days>(rt::Calendar::LocalNow());
    return today - storedDay >= Days(1);
}

void LevelSceneHandler::ShowDailyPopup() {
    if (IsDailyRewardDue()) Scene::QueuePopup("DailyPopup");
}
