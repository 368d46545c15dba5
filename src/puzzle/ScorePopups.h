#pragma once
// The small pooled pop-ups that rise and fade over the board: points, combo points, the plus or
// minus sign, the change of the moves left. The caller takes one from the pool, places it and
// calls SetData; the pop-up then runs by itself and goes back to the pool.
#include <cstdint>
#include <string>

#include "pool/VHRecycler.h"
#include "puzzle/BubbleKinds.h"
#include "runtime/kernel/Math.h"

class BubbleScoreHandler : public VHRecycler {
    RT_COMPONENT(BubbleScoreHandler, VHRecycler, "BubbleScoreHandler")
public:
    static constexpr const char* POOL_NAME = "BubbleScore";
    void SetData(const std::string& message);
    void ShowQuestPoint(int32_t point, const std::string& format, rt::Color color);
    void DoDataExchange();
    std::string shown;  // what the pop-up shows
};

class BubbleComboScoreHandler : public VHRecycler {
    RT_COMPONENT(BubbleComboScoreHandler, VHRecycler, "BubbleComboScoreHandler")
public:
    static constexpr const char* POOL_NAME = "BubbleComboScore";
    void SetData(const std::string& message);
    void DoDataExchange();
    std::string shown;
};

class PlusMinusHandler : public VHRecycler {
    RT_COMPONENT(PlusMinusHandler, VHRecycler, "PlusMinusHandler")
public:
    static constexpr const char* POOL_NAME = "PlusMinus";
    void SetData(BubbleType type);
    void DoDataExchange();
    std::string shown;  // the sprite name
};

class RemainPlusMinusHandler : public VHRecycler {
    RT_COMPONENT(RemainPlusMinusHandler, VHRecycler, "RemainPlusMinusHandler")
public:
    static constexpr const char* POOL_NAME = "RemainPlusMinus";
    void SetData(int32_t count);
    void DoDataExchange();
    std::string shown;
};
