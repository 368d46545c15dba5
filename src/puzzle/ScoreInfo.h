#pragma once
// The score record of one attempt at a level. The controller makes a new one for every attempt
// and hands it to the screens with the clear event; the per-turn part (pop and drop sums, their
// combo positions, the counted bubbles) is cleared at every landing.
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"

class BubbleHandler;

struct ScoreInfo {
    std::array<int32_t, 11> popComboMultiple{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::array<int32_t, 3> dropComboMultiple{2, 4, 6};
    int32_t score = 0;
    int32_t star = 0;  // written by the star bar
    int32_t popCombo = -1;
    int32_t boosterPopCombo = -1;
    int32_t dropCombo = -1;
    int32_t dropCount = 0;  // charging drops of the fire booster
    int32_t popScore = 0;
    int32_t dropScore = 0;
    std::vector<rt::Vec3> popComboPositions;
    std::vector<rt::Vec3> dropComboPositions;
    // The views counted in popScore this turn; a view in it is not counted again.
    std::vector<rt::Ref<BubbleHandler>> matchBubbles;

    // The multipliers by counter; a counter outside the table gives 0 (no bonus), never a read
    // past its end.
    int32_t PopMultiple(int32_t combo) const {
        return combo >= 0 && combo < static_cast<int32_t>(popComboMultiple.size()) ? popComboMultiple[static_cast<size_t>(combo)] : 0;
    }
    int32_t DropMultiple(int32_t combo) const {
        return combo >= 0 && combo < static_cast<int32_t>(dropComboMultiple.size()) ? dropComboMultiple[static_cast<size_t>(combo)] : 0;
    }
};
