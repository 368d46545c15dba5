#pragma once
// Constants the level flow and the shooter's colour help share, and the stored winning streak
// that ties them together: the level outcome writes "VICTORY_COUNT", the colour help reads it
// against the percent tables.
#include <array>
#include <cstdint>
#include <string_view>

class Common {
public:
    // The colour help's chance by streak, for data set "pavokB" (and the streak's bounds).
    static constexpr std::array<int32_t, 11> OUTLINE_SHOOTER_PERCENT{100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0};
    // The same values for the other data sets, kept apart so that one can be tuned alone.
    static constexpr std::array<int32_t, 11> OUTLINE_SHOOTER_PERCENT_C{100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0};
    // Levels below this shown number always get the help in data set "pavokB".
    static constexpr int32_t OUTLINE_ADJUST_LEVEL = 51;

    static constexpr double COIN_EXCHANGE = 0.66;
    static constexpr double MOVE_EXCHANGE = 19.8;
    static constexpr double BOMB_EXCHANGE = 33.0;
    static constexpr double RAINBOW_EXCHANGE = 22.0;
    static constexpr double LIGHTNING_EXCHANGE = 33.0;
    static constexpr double BEAM_EXCHANGE = 44.0;
    static constexpr int32_t GAIN = 0;
    static constexpr int32_t USE = 1;

    // The stored streak: positive for first clears in a row, negative for give-ups in a row,
    // 0 when absent.
    static constexpr const char* VICTORY_COUNT = "VICTORY_COUNT";

    enum class EconomyType : int32_t { None = 0, Coin = 1, Move = 2, Bomb = 3, Rainbow = 4, Lightning = 5, Beam = 6 };

    // A wallet item id to its exchange value; 0 for any other id.
    static double GetItemExchange(std::string_view item);
    static EconomyType GetEconomyType(std::string_view item);
    // The stored streak, 0 when absent.
    static int32_t VictoryCount();
};
