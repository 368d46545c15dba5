#pragma once
// The screens' tests: a clean engine with the shipped resources (atlases, sound settings), the
// three screen roots of the scene manager, and a popup stand-in that records what it was opened
// with and closes with the result a test gives it.
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "runtime/kernel/Product.h"
#include "runtime/store/Resources.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "support/EngineFixture.h"
#include "support/TestProduct.h"
#include "wallet/TillmoorContext.h"

namespace plk::test {

// A popup that records each opening's parameter; a test closes it with CloseWith.
class RecordingPopup : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(RecordingPopup, rt::Component, "Test.RecordingPopup")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<RecordingPopup>(h);
        IPopupWnd::Bind<RecordingPopup>(h);
    }
    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value& param) override { params.push_back(param); }
    void OnLeavePopup() override { ++leaves; }
    // Closes the top popup (this one) with `result`; false when the scene manager refused.
    bool CloseWith(const rt::Value& result) { return Scene::ClosePopup(name(), result); }
    std::vector<rt::Value> params;
    int leaves = 0;
};

// A screen that records each entry's parameter.
class RecordingScene : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(RecordingScene, rt::Component, "Test.RecordingScene")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<RecordingScene>(h);
        IGameScene::Bind<RecordingScene>(h);
    }
    void DoDataExchange() override {}
    void OnEnterScene(const rt::Value& param) override { params.push_back(param); }
    void OnLeaveScene() override {}
    std::vector<rt::Value> params;
};

// A wallet holder with these items and counts (consumable, named by their id).
inline rt::Ref<TillmoorContext> MakeWallet(std::initializer_list<std::pair<const char*, int32_t>> items) {
    TillmoorCatalogue c;
    for (const auto& [id, count] : items) {
        auto item = std::make_shared<Vornhale::InventoryItem>();
        item->id = id;
        item->name = id;
        item->count = count;
        item->consumable = true;
        c.inventoryItems.push_back(item);
    }
    return TillmoorContext::CreateHolder(std::move(c));
}

// What every screen test stands on: the shipped resources, fresh sounds and scene manager, and
// the manager's three roots. Fixtures with another base (live ops' world) mix it in too.
class ScreenWorld {
protected:
    void OpenScreenWorld() {
        savedRoots_ = rt::Resources::Roots();
        rt::Product::Set(TestProduct());
        rt::Resources::UseDefaultRoots();
        VHSound::Reset();
        VHSoundHelper::Reset();
        Scene::Reset();
        gameRoot = rt::GameObject::Create(Scene::kGameSceneName);
        popupRoot = rt::GameObject::Create(Scene::kPopupWndName);
        overlayRoot = rt::GameObject::Create(Scene::kUIOverlayName);
    }
    void CloseScreenWorld() {
        Scene::Reset();
        VHSound::Reset();
        VHSoundHelper::Reset();
        rt::Resources::SetRoots(savedRoots_);
    }
    // Builds the scene manager's caches from the roots (after every member is built).
    static void InitScenes() { ASSERT_TRUE(Scene::Init()); }

    rt::Ref<rt::GameObject> gameRoot, popupRoot, overlayRoot;

private:
    std::vector<std::string> savedRoots_;
};

class ScreensTest : public EngineTest, protected ScreenWorld {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        OpenScreenWorld();
    }
    void TearDown() override {
        CloseScreenWorld();
        EngineTest::TearDown();
    }
    // A recording popup member named `name` under the popup root (call before InitScenes).
    rt::Ref<RecordingPopup> AddRecordingPopup(const std::string& name) {
        return BuildMember<RecordingPopup>(popupRoot, name, 10)->GetComponent<RecordingPopup>();
    }
};

}  // namespace plk::test
