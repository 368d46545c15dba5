/*
 * Connects the weekend quest and the live-ops popups to the rest of the game. Register fills
 * tables of callbacks and installs them in the level flow, the map and the puzzle, so those areas
 * ask their questions through hooks. The quest's state stays in QuestHelper: the callbacks read it
 * at the moment of each call, and nothing is cached here.
 */
#include "liveops/LiveopsArea.h"

#include "core/GameParts.h"
#include "liveops/LuckySpinPopup.h"
#include "liveops/MarrowdaleAlarm.h"
#include "liveops/OfferPopups.h"
#include "liveops/PromptPopups.h"
#include "liveops/QuestHelper.h"
#include "liveops/QuestNotification.h"
#include "liveops/StorePopups.h"
#include "liveops/WeekendQuestPopup.h"
#include "puzzle/QuestHook.h"
#include "screens/LevelQuest.h"
#include "screens/MapFeatures.h"

namespace Liveops {

namespace {

// Gathers the quest's present state into one value, built anew for each call of the facts hook.
// Without an event for today the quantities and the sprite keep their defaults.
LevelQuest::Facts QuestFacts() {
    LevelQuest::Facts f;
    // The window's test, not the field: the clear that completes the last stage still shows it.
    f.running = QuestHelper::IsShowWeekendQuest();
    f.hasReward = QuestHelper::HasReward();
    f.questNumber = QuestHelper::questNumber;
    f.collectCount = QuestHelper::collectCount;
    const auto& event = QuestHelper::todayQuest;
    // A null stage counts as 0 instead of being skipped, so the index in quantities stays the
    // stage's index.
    if (event && event->quests)
        for (const auto& stage : *event->quests) f.quantities.push_back(stage ? stage->quantity : 0);
    // Only the first collect block decides the picture, even if the event lists several.
    if (event && event->collectBlocks && !event->collectBlocks->empty() && event->collectBlocks->front()) {
        const auto& block = *event->collectBlocks->front();
        f.collectSprite = QuestHelper::GetSpriteName(block.blockNumber, block.color);
    }
    return f;
}

}  // namespace

void Register() {
    LevelQuest::Hooks quest;
    quest.init = [] { QuestHelper::Init(); };
    quest.resetCount = [] { QuestHelper::ResetCount(); };
    quest.saveCollect = [] { QuestHelper::SaveCollect(); };
    // This hook hands out the field itself, while facts.running comes from the function
    // IsShowWeekendQuest(); the two can differ, so one must not be swapped for the other.
    quest.isShowWeekendQuest = [] { return QuestHelper::isShowWeekendQuest; };
    quest.count = [] { return QuestHelper::count; };
    quest.facts = [] { return QuestFacts(); };
    quest.buildBanner = [](const rt::Ref<rt::GameObject>& parent) { QuestNotification::Build(parent); };
    LevelQuest::Install(std::move(quest));

    // The map overlay's quest icon: its countdown and the first-weekend announcement.
    MapFeatures::QuestHooks mapQuest;
    mapQuest.isNewWeekendQuest = [] { return QuestHelper::IsNewWeekendQuest(); };
    mapQuest.shownNewWeekendQuest = [] { QuestHelper::ShownNewWeekendQuest(); };
    mapQuest.isGetWeekendQuestAllReward = [] { return QuestHelper::IsGetWeekendQuestAllReward(); };
    mapQuest.getWeekendEndDate = [] { return QuestHelper::GetWeekendEndDate(); };
    MapFeatures::InstallQuest(std::move(mapQuest));

    QuestHook::SetCollect([](int32_t blockNumber, int32_t color) { return QuestHelper::Collect(blockNumber, color); });
    QuestHook::SetGetColor(
        [](int32_t blockNumber, int32_t color) { return QuestHelper::GetColorIndex(blockNumber, color); });

    MarrowdaleAlarm::InstallSeam();

    // The weekend quest's popups (the map overlay and the play screen open them by name).
    GameParts::AddPopup("WeekendQuestPopup", [](const rt::Ref<rt::GameObject>& root) { BuildWeekendQuestPopup(root); });
    // The popup is found by this string, so it must match the name its openers use.
    GameParts::AddPopup("WeekendQuestAlertPopup",
                        [](const rt::Ref<rt::GameObject>& root) { BuildWeekendQuestAlertPopup(root); });
    RegisterPrompts();
    RegisterShop();
    RegisterOffers();
    RegisterRewardPopups();
}

}  // namespace Liveops
