#pragma once
// What the level flow asks of the weekend quest. The quest itself (its calendar, stages and
// stored counts) belongs to live ops, above the screens; live ops installs its answers here when
// it registers. Until then the quest is not running, nothing is collected and the calls do
// nothing, which is also what a week without a quest looks like.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/kernel/Object.h"

namespace LevelQuest {

// The quest line of the clear popup.
struct Facts {
    bool running = false;       // the weekend quest is on
    bool hasReward = false;     // a completed stage waits for its reward
    int32_t questNumber = 0;    // the stage in progress (past the last when all are done)
    int32_t collectCount = 0;   // collected towards the stage in progress
    std::vector<int32_t> quantities;  // the goal of each stage, by stage index
    std::string collectSprite;  // the picture of this weekend's first goal bubble
};

struct Hooks {
    std::function<void()> init;         // reads the week's event and the stored progress
    std::function<void()> resetCount;   // this level's goal count back to 0
    std::function<void()> saveCollect;  // adds this level's goal count to the stage and stores it
    std::function<bool()> isShowWeekendQuest;
    std::function<int32_t()> count;     // goal bubbles collected in this level
    std::function<Facts()> facts;
    // Builds the in-level banner under the play view's object given (its hidden place).
    std::function<void(const rt::Ref<rt::GameObject>& parent)> buildBanner;
};

// Empty functions keep the default answer of their slot.
void Install(Hooks hooks);
// Every slot back to its default (registered with rt::Resets).
void Reset();

void Init();
void ResetCount();
void SaveCollect();
bool IsShowWeekendQuest();
int32_t Count();
Facts GetFacts();
// The play screen's layout calls it once; without live ops there is no banner.
void BuildBanner(const rt::Ref<rt::GameObject>& parent);

}  // namespace LevelQuest
