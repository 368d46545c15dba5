#pragma once
// The weekend quest's popup tests: the live-ops world (data set, frozen calendar, wallet) with
// the shipped resources and the scene manager's three roots, the quest open on Saturday
// 3 February 2024 at 10:00 local and one goal of 20, 40 and 60 red bubbles.
#include <string>
#include <vector>

#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "liveops/LiveopsFixture.h"
#include "liveops/QuestHelper.h"
#include "runtime/kernel/Product.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "scene/Scene.h"
#include "support/TestProduct.h"

namespace plk::test {

class WeekendQuestPopupTest : public LiveopsTest {
protected:
    void SetUp() override {
        LiveopsTest::SetUp();
        savedRoots_ = rt::Resources::Roots();
        rt::Product::Set(TestProduct());
        rt::Resources::UseDefaultRoots();
        VHSound::Reset();
        VHSoundHelper::Reset();
        Scene::Reset();
        gameRoot = rt::GameObject::Create(Scene::kGameSceneName);
        popupRoot = rt::GameObject::Create(Scene::kPopupWndName);
        overlayRoot = rt::GameObject::Create(Scene::kUIOverlayName);
        // Three events alike but for their names, so that any week (the Valentine one too)
        // shows the same goal.
        SetTable({Event(0, 0, 0, {20, 40, 60}), Event(1, 0, 0, {20, 40, 60}), Event(2, 0, 0, {20, 40, 60})});
        rt::Store::SetInt(QuestHelper::isFirstWeekendQuest, 0);
        WakeWallet();
        SetNow(Local(2024, 2, 3, 10));
        QuestHelper::Init();
        ASSERT_TRUE(QuestHelper::isShowWeekendQuest);
    }
    void TearDown() override {
        Scene::Reset();
        VHSound::Reset();
        VHSoundHelper::Reset();
        rt::Resources::SetRoots(savedRoots_);
        LiveopsTest::TearDown();
    }
    // A cleared level that counted n goal bubbles.
    static void ClearLevel(int n) {
        QuestHelper::ResetCount();
        for (int i = 0; i < n; ++i) QuestHelper::Collect(0, 0);
        QuestHelper::SaveCollect();
    }
    static void InitScenes() { ASSERT_TRUE(Scene::Init()); }

    rt::Ref<rt::GameObject> gameRoot, popupRoot, overlayRoot;

private:
    std::vector<std::string> savedRoots_;
};

}  // namespace plk::test
