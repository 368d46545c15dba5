#pragma once
// The weekly challenge's tests: the screens' world (resources, the scene manager's roots) with a
// level data set of ten packages of twenty levels, the difficulty class of a level by default
// levelNumber % 5 + 1, the progress set by the test, a scripted random source and a frozen
// calendar at +09:00 (local and universal time differ).
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "challenge/ChallengeHelper.h"
#include "data/DataContainer.h"
#include "data/Package.h"
#include "data/Root.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "screens/ScreensFixture.h"
#include "startup/DirectorServices.h"

namespace plk::test {

class ChallengeWeekTest : public ScreensTest {
protected:
    using TimePoint = rt::Calendar::TimePoint;
    static constexpr std::chrono::hours kOffset{9};
    static constexpr int kPackages = 10;
    static constexpr int kPackageSize = 20;

    void SetUp() override {
        rt::Resets::Reset();
        ScreensTest::SetUp();
        root_ = std::make_shared<Data::Root>();
        root_->packages.emplace();
        for (int p = 0; p < kPackages; ++p) {
            auto package = std::make_shared<Data::Package>();
            package->key = "ch.p" + std::to_string(p);
            package->levels.emplace();
            for (int j = 0; j < kPackageSize; ++j) {
                auto level = std::make_shared<Data::Level>();
                level->key = package->key.value() + ".l" + std::to_string(j);
                level->num = j;
                level->d = (p * kPackageSize + j) % 5 + 1;
                level->boardCondition->moveCount = 20 + j;
                package->levels->push_back(level);
            }
            root_->packages->push_back(package);
        }
        DirectorServices::InitLevelNumber(*root_);
        DataContainer::SetData(root_);
        SetProgress(100, 101);
        InstallScript();
        // Wednesday 7 February 2024, noon: inside the week of Saturday 3 February (day 34, week 4).
        SetNow(Local(2024, 2, 7, 12));
        rt::Store::SetInt(ChallengeHelper::isFirstWeekdaysQuest, 0);
    }
    void TearDown() override {
        ScreensTest::TearDown();
        rt::Resets::Reset();
    }

    // Levels 0..cleared-1 cleared, levels 0..unlocked-1 unlocked (levelNumber, 0-based), the
    // packages locked from the first one whose first level is locked.
    void SetProgress(int cleared, int unlocked) {
        for (const auto& package : *root_->packages) {
            for (const auto& level : *package->levels) {
                level->record().isClear = level->levelNumber < cleared;
                level->record().locked = level->levelNumber >= unlocked;
            }
            package->record().locked = package->levels->front()->record().locked;
        }
    }
    std::shared_ptr<Data::Level> LevelAt(int levelNumber) {
        return (*(*root_->packages)[static_cast<size_t>(levelNumber / kPackageSize)]
                     ->levels)[static_cast<size_t>(levelNumber % kPackageSize)];
    }

    static TimePoint Local(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) {
        using namespace std::chrono;
        return TimePoint(sys_days(year(y) / month(m) / day(d))) + hours(h) + minutes(mi) + seconds(s);
    }
    static void SetNow(TimePoint local) { rt::Calendar::SetFixed(local - kOffset, kOffset); }

    static std::string StoredWeek() { return rt::Store::GetString(ChallengeHelper::weekdaysQuestRewardKey, "<none>"); }
    static void StoreWeek(const std::string& text) {
        rt::Store::SetString(ChallengeHelper::weekdaysQuestRewardKey, text);
    }
    // What a new start of the program finds: the challenge's memory forgotten, the store kept.
    void Restart() {
        ChallengeHelper::Reset();
        InstallScript();
    }

    // Draws come from the script; an empty script draws 0.
    void InstallScript() {
        ChallengeHelper::SetRandom([this](int32_t n) {
            asked.push_back(n);
            if (script.empty()) return 0;
            const int32_t v = script.front();
            script.pop_front();
            return v;
        });
    }

    // The levelNumbers of the week's slots in slot order.
    static std::vector<int> SlotNumbers() {
        std::vector<int> out;
        for (const auto& [level, state] : ChallengeHelper::weekdaysLevels)
            out.push_back(level ? level->levelNumber : -1);
        return out;
    }
    static std::vector<CHALLENGELEVEL_STATE> SlotStates() {
        std::vector<CHALLENGELEVEL_STATE> out;
        for (const auto& [level, state] : ChallengeHelper::weekdaysLevels) out.push_back(state);
        return out;
    }

    std::deque<int32_t> script;
    std::vector<int32_t> asked;
    std::shared_ptr<Data::Root> root_;
};

}  // namespace plk::test
