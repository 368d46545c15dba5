#pragma once
// The weekend-quest table: events, their stages and rewards.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Data {

// A bubble that counts for a quest: a kind, and a colour (-1: any colour).
struct CollectBlock {
    int32_t blockNumber = 0;
    int32_t color = 0;
};

struct RewardItem {
    int32_t count = 0;
    std::optional<std::string> id;  // wallet item id
};

// One stage of an event.
struct WeekendQuest {
    int32_t index = 0;
    int32_t quantity = 0;
    std::optional<std::vector<std::shared_ptr<RewardItem>>> rewardItems;
};

// One weekend-quest event.
struct WeekendQuests {
    int32_t index = 0;
    std::optional<std::string> name;
    std::optional<std::vector<std::shared_ptr<CollectBlock>>> collectBlocks;
    std::optional<std::vector<std::shared_ptr<WeekendQuest>>> quests;
};

}  // namespace Data
