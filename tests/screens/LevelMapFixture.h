#pragma once
// The level map's tests: a data tree of packages of twenty levels with records written to the
// store the way a player's progress leaves them, the map built under the screen root, recording
// stand-ins for the popups it opens and for the play screen.
#include <memory>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "core/Profile.h"
#include "data/DataContainer.h"
#include "data/Level.h"
#include "data/Package.h"
#include "data/Records.h"
#include "data/Root.h"
#include "runtime/store/Store.h"
#include "scene/Scene.h"
#include "screens/LevelHandler.h"
#include "screens/LevelSceneHandler.h"
#include "screens/MapsHandler.h"

namespace plk::test {

class LevelMapTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Scene::SetSceneChangeTime(0);
        // The profile keeps its flag word for the process; tests here turn the cheat on.
        Vornhale::Profile::SetUserLv(Vornhale::Profile::DEFAULT_USER_LV);
        // The daily calendar is done, so that it does not stand before the popups under test.
        rt::Store::SetString("REWARD", "1,1,1,1,1,1,1");
    }
    void TearDown() override {
        DataContainer::SetData(nullptr);
        Vornhale::Profile::SetUserLv(Vornhale::Profile::DEFAULT_USER_LV);
        ScreensTest::TearDown();
    }

    static std::string PackageKey(int p) { return "test.package." + std::to_string(p); }
    static std::string LevelKey(int p, int l) { return "test.level." + std::to_string(p) + "." + std::to_string(l); }

    // `packages` packages of `levels` levels each (a package may be given fewer in `shortBy`),
    // star scores 100 x (l + 1) for 1, 2 and 3 stars; levels whose number is in `twoScores`
    // carry only two star scores.
    void MakeTree(int packages, int levels = 20, std::vector<int> sizes = {}, std::vector<int> twoScores = {}) {
        auto root = std::make_shared<Data::Root>();
        root->packages.emplace();
        int number = 0;
        for (int p = 0; p < packages; ++p) {
            auto pk = std::make_shared<Data::Package>();
            pk->key = PackageKey(p);
            pk->index = p;
            pk->levels.emplace();
            const int count = static_cast<size_t>(p) < sizes.size() ? sizes[static_cast<size_t>(p)] : levels;
            for (int l = 0; l < count; ++l) {
                auto lv = std::make_shared<Data::Level>();
                lv->key = LevelKey(p, l);
                lv->num = l;
                lv->levelNumber = number;
                const int s = 100 * (number + 1);
                const bool two = std::find(twoScores.begin(), twoScores.end(), number) != twoScores.end();
                lv->boardCondition->starScore = two ? std::vector<int32_t>{s, 2 * s} : std::vector<int32_t>{s, 2 * s, 3 * s};
                pk->levels->push_back(lv);
                // Every level in the data counts twenty to a package.
                ++number;
            }
            number = 20 * (p + 1);
            pk->levelCount = count;
            root->packages->push_back(pk);
        }
        DataContainer::SetData(root);
    }

    // Stored progress: packages up to `lastPackage` open (those before it cleared), every level
    // before `open` (a level number) cleared with `stars(levelNumber)` stars, `open` itself open.
    template <class Stars>
    void StoreProgress(int open, Stars stars) {
        auto root = DataContainer::Data();
        for (const auto& pk : *root->packages) {
            Data::PackageRecord pr;
            pr.locked = pk->index * 20 > open;
            pr.isClear = (pk->index + 1) * 20 <= open;
            rt::Store::SetString(*pk->key, Data::RecordJson<Data::PackageRecord>::Write(pr));
            for (const auto& lv : *pk->levels) {
                Data::LevelRecord r;
                r.locked = lv->levelNumber > open;
                r.isClear = lv->levelNumber < open;
                r.starCount = r.isClear ? stars(lv->levelNumber) : 0;
                rt::Store::SetString(*lv->key, Data::RecordJson<Data::LevelRecord>::Write(r));
            }
        }
    }
    void StoreProgress(int open) {
        StoreProgress(open, [](int) { return 3; });
    }

    // The map and the stand-ins, the scene manager, and the map entered.
    void BuildMap() {
        map = LevelSceneHandler::Build(gameRoot)->GetComponent<LevelSceneHandler>();
        play = BuildMember<RecordingScene>(gameRoot, "PlayScene", 1)->GetComponent<RecordingScene>();
        ready = AddRecordingPopup("ReadyPopup");
        exitPopup = AddRecordingPopup("ExitPopup");
        daily = AddRecordingPopup("DailyPopup");
        setting = AddRecordingPopup("SettingPopup");
        store = AddRecordingPopup("StorePopup");
        InitScenes();
    }
    void EnterMap() {
        Scene::ChangeTo("LevelScene");
        Frames(30);
        ASSERT_EQ(Scene::CurrentScene().get(), &map->gameObject());
    }

    static std::shared_ptr<Data::Package> Package(int p) { return (*DataContainer::Data()->packages)[static_cast<size_t>(p)]; }
    static std::shared_ptr<Data::Level> Level(int p, int l) { return (*Package(p)->levels)[static_cast<size_t>(l)]; }
    static Data::LevelRecord StoredLevel(int p, int l) {
        Data::LevelRecord r;
        Data::RecordJson<Data::LevelRecord>::Read(rt::Store::GetString(LevelKey(p, l), ""), r);
        return r;
    }
    static Data::PackageRecord StoredPackage(int p) {
        Data::PackageRecord r;
        Data::RecordJson<Data::PackageRecord>::Read(rt::Store::GetString(PackageKey(p), ""), r);
        return r;
    }

    // The page a page object shows, read from its first visible button (-1: none visible).
    int PageShownBy(int object) const {
        auto maps = map->maps[static_cast<size_t>(object)]->GetComponent<MapsHandler>();
        for (const auto& egg : maps->eggs)
            if (egg->gameObject().activeSelf() && egg->level) return egg->level->levelNumber / 10;
        return -1;
    }
    float PageY(int object) const { return map->mapsRect[static_cast<size_t>(object)]->anchoredPosition().y; }
    float ContentY() const { return map->viewContent->anchoredPosition().y; }

    rt::Ref<LevelSceneHandler> map;
    rt::Ref<RecordingScene> play;
    rt::Ref<RecordingPopup> ready, exitPopup, daily, setting, store;
};

}  // namespace plk::test
