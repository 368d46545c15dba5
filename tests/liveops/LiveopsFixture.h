#pragma once
// The live-ops tests' world: a data set of one package of 70 levels with a weekend-quest table,
// the last unlocked level chosen by the test, a wallet, and a frozen calendar at a fixed offset
// from UTC (+09:00), so that local and universal times differ and every run agrees.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "data/DataContainer.h"
#include "data/Root.h"
#include "runtime/kernel/Resets.h"
#include "runtime/time/Time.h"
#include "startup/DirectorServices.h"
#include "support/EngineFixture.h"
#include "wallet/InventoryItem.h"
#include "wallet/TillmoorContext.h"

namespace plk::test {

class LiveopsTest : public EngineTest {
protected:
    using TimePoint = rt::Calendar::TimePoint;
    static constexpr std::chrono::hours kOffset{9};

    void SetUp() override {
        rt::Resets::Reset();
        EngineTest::SetUp();
        root_ = std::make_shared<Data::Root>();
        root_->packages.emplace();
        auto package = std::make_shared<Data::Package>();
        package->key = "lo.p0";
        package->levels.emplace();
        for (int j = 0; j < 70; ++j) {
            auto level = std::make_shared<Data::Level>();
            level->key = "lo.p0.l" + std::to_string(j);
            level->num = j;
            package->levels->push_back(level);
        }
        package->record().locked = false;
        root_->packages->push_back(package);
        DirectorServices::InitLevelNumber(*root_);
        DataContainer::SetData(root_);
        SetLastLevel(30);
    }
    void TearDown() override {
        EngineTest::TearDown();
        rt::Resets::Reset();
    }

    // Levels 1..n unlocked, the rest locked.
    void SetLastLevel(int n) {
        auto& levels = *(*root_->packages)[0]->levels;
        for (int j = 0; j < static_cast<int>(levels.size()); ++j)
            levels[static_cast<size_t>(j)]->record().locked = j >= n;
    }

    // A local wall-clock time on the clock's scale.
    static TimePoint Local(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) {
        using namespace std::chrono;
        return TimePoint(sys_days(year(y) / month(m) / day(d))) + hours(h) + minutes(mi) + seconds(s);
    }
    // Freezes the calendar at that local time.
    static void SetNow(TimePoint local) { rt::Calendar::SetFixed(local - kOffset, kOffset); }

    // An event: one collect block and stages of the given quantities, each paying coins and one
    // booster.
    static std::shared_ptr<Data::WeekendQuests> Event(int index, int block, int color, std::vector<int> quantities) {
        auto e = std::make_shared<Data::WeekendQuests>();
        e->index = index;
        e->name = "E" + std::to_string(index);
        e->collectBlocks.emplace();
        auto b = std::make_shared<Data::CollectBlock>();
        b->blockNumber = block;
        b->color = color;
        e->collectBlocks->push_back(b);
        e->quests.emplace();
        const char* boosters[] = {"fire", "lightning", "rainbow", "beam"};
        for (size_t i = 0; i < quantities.size(); ++i) {
            auto q = std::make_shared<Data::WeekendQuest>();
            q->index = static_cast<int32_t>(i);
            q->quantity = quantities[i];
            q->rewardItems.emplace();
            auto coin = std::make_shared<Data::RewardItem>();
            coin->id = "coin";
            coin->count = 100 * static_cast<int32_t>(i + 1);
            auto item = std::make_shared<Data::RewardItem>();
            item->id = boosters[i % 4];
            item->count = 1;
            q->rewardItems->push_back(coin);
            q->rewardItems->push_back(item);
            e->quests->push_back(q);
        }
        return e;
    }
    void SetTable(std::vector<std::shared_ptr<Data::WeekendQuests>> table) { root_->weekendQuests = std::move(table); }

    // The wallet with every item a quest pays, 0 of each.
    static void WakeWallet() {
        TillmoorCatalogue c;
        for (const char* id : {"coin", "fire", "lightning", "rainbow", "beam", "specialoffer1"}) {
            auto i = std::make_shared<Vornhale::InventoryItem>();
            i->id = id;
            i->name = id;
            i->count = 0;
            i->consumable = true;
            c.inventoryItems.push_back(i);
        }
        TillmoorContext::CreateHolder(std::move(c));
    }

    std::shared_ptr<Data::Root> root_;
};

}  // namespace plk::test
