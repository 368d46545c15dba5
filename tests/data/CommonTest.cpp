/*
 * Checks the fixed item tables and the stored victory count. The item lookups are pure calls,
 * while the count is read from the store, which the second test opens in memory first and closes
 * at the end.
 */
#include "data/Common.h"

#include <gtest/gtest.h>

#include "runtime/store/Store.h"

namespace {

TEST(CommonTest, ExchangeValuesAndEconomyTypesByItemId) {
    struct Case {
        const char* id;
        double exchange;
        Common::EconomyType type;
    };
    // Ids are matched by case, so "Beam" is unknown. Unknown ids give 0.0 and None, not an error.
    const Case cases[] = {
        {"coin", 0.66, Common::EconomyType::Coin},        {"fire", 33.0, Common::EconomyType::Bomb},
        {"rainbow", 22.0, Common::EconomyType::Rainbow},  {"lightning", 33.0, Common::EconomyType::Lightning},
        {"beam", 44.0, Common::EconomyType::Beam},        {"move", 0.0, Common::EconomyType::None},
        {"", 0.0, Common::EconomyType::None},             {"Beam", 0.0, Common::EconomyType::None},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Common::GetItemExchange(c.id), c.exchange) << c.id;
        EXPECT_EQ(Common::GetEconomyType(c.id), c.type) << c.id;
    }
}

TEST(CommonTest, PercentTablesFallByTenAndTheStreakReadsZeroWhenAbsent) {
    for (size_t i = 0; i < Common::OUTLINE_SHOOTER_PERCENT.size(); ++i) {
        // Entry 0 is 100 and entry 3 is 70.
        EXPECT_EQ(Common::OUTLINE_SHOOTER_PERCENT[i], 100 - 10 * static_cast<int32_t>(i));
        EXPECT_EQ(Common::OUTLINE_SHOOTER_PERCENT_C[i], Common::OUTLINE_SHOOTER_PERCENT[i]);
    }
    rt::Store::OpenMemory();
    EXPECT_EQ(Common::VictoryCount(), 0);
    rt::Store::SetInt("VICTORY_COUNT", -3);
    // A stored negative value comes back as it is, without being raised to 0.
    EXPECT_EQ(Common::VictoryCount(), -3);
    rt::Store::Close();
}

}  // namespace
