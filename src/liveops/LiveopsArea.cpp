#include "liveops/LiveopsArea.h"

#include "liveops/MarrowdaleAlarm.h"
#include "liveops/PromptPopups.h"
#include "liveops/QuestHelper.h"
#include "puzzle/QuestHook.h"
#include "screens/LevelQuest.h"

namespace Liveops {

namespace {

LevelQuest::Facts QuestFacts() {
    LevelQuest::Facts f;
    // The window's test, not the field: the clear that completes the last stage still shows it.
    f.running = QuestHelper::IsShowWeekendQuest();
    f.hasReward = QuestHelper::HasReward();
    f.questNumber = QuestHelper::questNumber;
    f.collectCount = QuestHelper::collectCount;
    const auto& event = QuestHelper::todayQuest;
    if (event && event->quests)
        for (const auto& stage : *event->quests) f.quantities.push_back(stage ? stage->quantity : 0);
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
    quest.isShowWeekendQuest = [] { return QuestHelper::isShowWeekendQuest; };
    quest.count = [] { return QuestHelper::count; };
    quest.facts = [] { return QuestFacts(); };
    LevelQuest::Install(std::move(quest));

    QuestHook::SetCollect([](int32_t blockNumber, int32_t color) { return QuestHelper::Collect(blockNumber, color); });
    QuestHook::SetGetColor(
        [](int32_t blockNumber, int32_t color) { return QuestHelper::GetColorIndex(blockNumber, color); });

    MarrowdaleAlarm::InstallSeam();

    RegisterPrompts();
}

}  // namespace Liveops
