#pragma once
// The weekend quest's two questions that the pop sequence asks about every popped bubble. The
// quest itself lives in the live-ops area, above the puzzle; it fills these slots when it starts.
// Until then no bubble counts and every marker colour is 0.
#include <cstdint>
#include <functional>

namespace QuestHook {

// Whether the quest counted the bubble (block number = the bubble's kind, colour or -1).
using CollectFn = std::function<bool(int32_t blockNumber, int32_t color)>;
// The colour of the quest marker shown over a counted bubble.
using ColorFn = std::function<int32_t(int32_t blockNumber, int32_t color)>;

// An empty function puts the default back.
void SetCollect(CollectFn collect);
void SetGetColor(ColorFn getColor);

bool Collect(int32_t blockNumber, int32_t color);
int32_t GetColor(int32_t blockNumber, int32_t color);

// Both slots back to their defaults (registered with rt::Resets).
void Reset();

}  // namespace QuestHook
