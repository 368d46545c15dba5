/*
 * Maps wallet item ids to their exchange value and economy type by exact, case-sensitive match,
 * and reads the stored streak anew on each call. The id "fire" stands for the bomb; an unknown id
 * gives 0 or None.
 */
#include "data/Common.h"

#include "runtime/store/Store.h"

double Common::GetItemExchange(std::string_view item) {
    if (item == "coin") return COIN_EXCHANGE;
    if (item == "fire") return BOMB_EXCHANGE;
    if (item == "rainbow") return RAINBOW_EXCHANGE;
    if (item == "lightning") return LIGHTNING_EXCHANGE;
    if (item == "beam") return BEAM_EXCHANGE;
    return 0;
}

Common::EconomyType Common::GetEconomyType(std::string_view item) {
    if (item == "coin") return EconomyType::Coin;
    if (item == "fire") return EconomyType::Bomb;
    if (item == "rainbow") return EconomyType::Rainbow;
    if (item == "lightning") return EconomyType::Lightning;
    if (item == "beam") return EconomyType::Beam;
    return EconomyType::None;
}

int32_t Common::VictoryCount() { return rt::Store::GetInt(VICTORY_COUNT, 0); }
