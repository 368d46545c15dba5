#pragma once
// The level map "LevelScene": the levels of the first five packages on one long vertical
// scroll view, two pages of ten buttons a package. Only three page objects exist; they are
// moved and refilled as the player scrolls. On entry the map picks the current package and
// level and scrolls to the page that holds it; a level button opens the ready popup, whose
// play leads to the play screen. The top bar carries the coin and star counters and the
// settings and store buttons.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/canvas/RectTransform.h"
#include "runtime/canvas/ScrollRect.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "runtime/render/Camera.h"
#include "runtime/render/TextMesh.h"
#include "scene/IHandlerBase.h"

class MapsHandler;
namespace Data {
class Level;
class Package;
}  // namespace Data

class LevelSceneHandler : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(LevelSceneHandler, rt::Component, "LevelSceneHandler")
public:
    static void BindHandlers(rt::HandlerTable& h);

    // The map's geometry in canvas units of the scroll content.
    static constexpr int kPageCount = 10;
    static constexpr int kPageHeight = 1800;
    static constexpr int kPageBase = 1000;       // page p sits at y = 1800 p + 1000
    static constexpr int kContentBase = 18500;   // the content at y = 18500 - 1800 p shows page p
    static constexpr int kLevelsPerPage = 10;

    // One page of the map.
    struct MapItem {
        std::shared_ptr<Data::Package> map;
        rt::Ref<MapsHandler> mapHandler;
        std::vector<int32_t> levelList;
        // The page's position in the map (0..9), for the last page's path end.
        int32_t page = 0;

        void Setup(std::shared_ptr<Data::Package> map, rt::Ref<MapsHandler> mapHandler);
        void LevelUpdate();
    };

    // --- the scene's objects (LevelSceneLayout.cpp builds them) --------------------------------
    rt::Ref<rt::RectTransform> viewContent;
    rt::Ref<rt::ScrollRect> scrollRect;
    std::array<rt::Ref<rt::GameObject>, 3> maps;
    rt::Ref<rt::TextMesh> coinNumber, starNumber;
    rt::Ref<rt::GameObject> settingButton, plusButton, testAdsButton;
    rt::Ref<rt::GameObject> levelCurtain;
    rt::Ref<rt::GameObject> xmasDeco;
    rt::Ref<rt::Camera> cam;

    // Builds the member under the "GameScene" root with its layout and the wired handler.
    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

    // --- run-time state ------------------------------------------------------------------------
    std::array<rt::Ref<rt::RectTransform>, 3> mapsRect;
    float scrollRectHeight = 0;
    int32_t currentMapIndex = 0;
    int32_t oldMapIndex = 0;
    std::map<int32_t, MapItem> mapItems;

    // --- scene messages ------------------------------------------------------------------------
    void DoDataExchange() override {}
    void OnEnterScene(const rt::Value& param) override;
    void OnDidEnterScene();
    void OnLeaveScene() override;
    void OnEscape();
    // Re-reads the data after a data-set change: pages, current level, counters.
    void Refresh();

    void SetCoinCount();
    void SetStarCount();
    void OnClickLevel(const std::shared_ptr<Data::Package>& package, const std::shared_ptr<Data::Level>& level);
    void ShowDailyPopup();
    // True when the daily reward calendar is due (the conditions of ShowDailyPopup).
    static bool IsDailyRewardDue();

    void OnClickSetting();
    void OnClickStore();
    void OnClickTestAds();

    void MakeMaps();
    static void SetCurrentPackage();
    static void SetCurrentLevel();
    void MakeScrollContent();
    // The page that holds the current level (0..9).
    static int32_t GenerateFakeIndex();
    void SetMapPosition(int32_t p);
    void ChangeMapPosition();
    // The content's anchored y that brings page p into view.
    static float ContentYForPage(int32_t p) { return static_cast<float>(kContentBase - kPageHeight * p); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void MovePage(int32_t pageObject, float y, int32_t page);
    int valueChangedId_ = 0;
};
