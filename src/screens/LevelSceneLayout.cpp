// The level map's scene: the backdrop, the scroll view with its three page objects of ten
// eggs along a winding path, and the top bar with the counters and buttons.
//
// The map itself is a canvas seen through the member's camera. The canvas is 1440 units wide
// (two units a screen pixel of the 720 wide portrait screen), so the screen is 2560 units high
// and one world unit of the member is 256 canvas units. The top bar takes the top 264; the
// scroll view fills the rest. Page p stands at y = 1800 p + 1000 above the content's bottom,
// and the content's top is at its anchored y above the view's bottom, so the content's height
// (kContentHeight) centres a page in the view when the content is at y = 18500 - 1800 p.
#include <cmath>
#include <string>
#include <vector>

#include "core/GameParts.h"
#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/EventSystem.h"
#include "runtime/canvas/EventTrigger.h"
#include "runtime/canvas/Image.h"
#include "runtime/canvas/Text.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/LevelHandler.h"
#include "screens/LevelSceneHandler.h"
#include "screens/MapScreens.h"
#include "screens/MapsHandler.h"
#include "screens/ScreenKit.h"
#include "ui/CanvasScrollViews.h"
#include "ui/GlimUIBuilders.h"
#include "util/SpriteNames.h"

namespace {

constexpr float kCanvasWidth = 1440;
constexpr float kCanvasHeight = 2560;
constexpr float kTopBar = 264;               // canvas units (256 a world unit)
constexpr float kViewHeight = kCanvasHeight - kTopBar;
// A page's bottom (kViewHeight - 1800) / 2 above the view's bottom when it is shown.
constexpr float kContentHeight = 19500 - (kViewHeight - LevelSceneHandler::kPageHeight) / 2;
static_assert(kContentHeight >= 18500 && kContentHeight < 20300, "the page shown must be the page scrolled to");

constexpr float kEggSize = 184;
constexpr float kPathAmplitude = 520;
constexpr int kDotsBetween = 1;

// The path: x = A sin(2 pi y / page height) over one page, the eggs at equal distances along
// it (half a step from each end, so the next page's first egg follows at the same step).
struct PathPoint {
    float x, y;
};
// The points at the given fractions of one page's path length (past 1: on the next page).
std::vector<PathPoint> PathAt(const std::vector<float>& fractions) {
    constexpr int kSamples = 2000;
    const float h = static_cast<float>(LevelSceneHandler::kPageHeight);
    auto xOf = [h](float y) { return kPathAmplitude * std::sin(6.2831853f * y / h); };
    std::vector<float> ys(kSamples + 1), lengths(kSamples + 1);
    float total = 0;
    for (size_t i = 0; i <= kSamples; ++i) {
        ys[i] = h * static_cast<float>(i) / kSamples;
        if (i > 0) {
            const float dy = ys[i] - ys[i - 1], dx = xOf(ys[i]) - xOf(ys[i - 1]);
            total += std::sqrt(dx * dx + dy * dy);
        }
        lengths[i] = total;
    }
    std::vector<PathPoint> out;
    for (float f : fractions) {
        const float whole = std::floor(f);
        const float want = total * (f - whole);
        size_t k = 0;
        while (k + 1 < lengths.size() && lengths[k + 1] < want) ++k;
        out.push_back({xOf(ys[k]), ys[k] + h * whole});
    }
    return out;
}

// Egg i at (i + 0.5) / 10 of the path: the next page's first egg follows at the same step.
std::vector<PathPoint> EggPoints() {
    std::vector<float> f;
    for (int i = 0; i < MapsHandler::kEggCount; ++i) f.push_back((static_cast<float>(i) + 0.5f) / MapsHandler::kEggCount);
    return PathAt(f);
}

std::shared_ptr<rt::Sprite> UISprite(std::string_view name) { return rt::Sprite::FromCollection(ScreenKit::UI(), name); }

// A canvas element under `parent`, anchored at the parent's bottom centre, centred on `at`.
rt::Ref<rt::RectTransform> Element(const std::string& name, const rt::Ref<rt::GameObject>& parent, rt::Vec2 at,
                                   rt::Vec2 size) {
    auto go = rt::GameObject::Create(name, parent);
    auto rect = rt::RectTransform::Of(*go);
    rect->SetAnchors({0.5f, 0}, {0.5f, 0});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(at);
    return rect;
}

rt::Ref<rt::Image> Picture(const std::string& name, const rt::Ref<rt::GameObject>& parent, std::string_view sprite,
                           rt::Vec2 at, rt::Vec2 size) {
    auto rect = Element(name, parent, at, size);
    auto image = rect->gameObject().AddComponent<rt::Image>();
    image->SetSprite(UISprite(sprite));
    image->SetRaycastTarget(false);
    return image;
}

rt::Ref<rt::Text> CanvasText(const std::string& name, const rt::Ref<rt::GameObject>& parent, rt::Vec2 at, int size,
                             rt::Color color) {
    auto rect = Element(name, parent, at, {kEggSize, kEggSize * 0.6f});
    auto text = rect->gameObject().AddComponent<rt::Text>();
    text->SetFont("DejaVu Sans");
    text->SetFontSize(size);
    text->SetFontStyle(rt::FontStyle::Bold);
    text->SetAlignment(rt::TextAnchor::MiddleCenter);
    text->SetColor(color);
    text->SetRaycastTarget(false);
    return text;
}

// One level button: the egg (the tap target) with its lock or tick in the middle, the level's
// number on a plate across the egg's lower rim, clear of the glyph, and once cleared its stars
// in an arc over the top rim. Children stand from the egg's bottom centre; kEggRise lifts a
// point given from the egg's middle.
constexpr float kEggRise = kEggSize / 2;
constexpr rt::Vec2 kPlateSize{112, 56};
constexpr float kPlateY = -70;     // from the egg's middle: below the glyph, over the rim
constexpr int kNumberSize = 44;
constexpr float kStarArc = 80;     // the stars' distance from the egg's middle
constexpr float kStarSize = 56, kMiddleStarSize = 64;

rt::Ref<LevelHandler> MakeEgg(const rt::Ref<rt::GameObject>& page, int i, PathPoint at,
                              const rt::Ref<rt::GameObject>& currentMark) {
    auto rect = Element("Level" + std::to_string(i), page, {at.x, at.y}, {kEggSize, kEggSize});
    auto go = rt::RefOf(rect->gameObject());
    auto image = go->AddComponent<rt::Image>();
    image->SetSprite(UISprite("egg_open"));
    go->AddComponent<rt::EventTrigger>();
    auto plate = Picture("numberPlate", go, "panel_dark", {0, kEggRise + kPlateY}, kPlateSize);
    plate->SetImageType(rt::Image::Type::Sliced);
    auto shadow = CanvasText("levelNumShadow", go, {3, kEggRise + kPlateY - 3}, kNumberSize, {0.05f, 0.03f, 0.12f, 0.9f});
    auto number = CanvasText("levelNum", go, {0, kEggRise + kPlateY}, kNumberSize, ScreenKit::kWhite);
    // The row covers the egg, so that its stars are placed from the egg's bottom centre too.
    auto stars = Element("stars", go, {0, kEggRise}, {kEggSize, kEggSize});
    auto handler = go->AddComponent<LevelHandler>();
    handler->eggSprites = {UISprite("egg_locked"), UISprite("egg_open"), UISprite("egg_cleared")};
    handler->yellowStar = UISprite("star_small_full");
    handler->blackStar = UISprite("star_small_empty");
    handler->levelNum = number;
    handler->levelNumShadow = shadow;
    handler->starRow = rt::RefOf(stars->gameObject());
    handler->currentMark = currentMark;
    // At 130, 90 and 50 degrees on the arc; the middle star is the largest.
    constexpr float kAngles[3] = {130, 90, 50};
    for (int s = 0; s < 3; ++s) {
        const float a = kAngles[s] / 57.29578f;
        const float size = s == 1 ? kMiddleStarSize : kStarSize;
        handler->star.push_back(Picture("star" + std::to_string(s), handler->starRow, "star_small_empty",
                                        {kStarArc * std::cos(a), kEggRise + kStarArc * std::sin(a)}, {size, size}));
    }
    return handler;
}

// A page object: the path dots, the current level's halo, then the ten eggs above them.
rt::Ref<rt::GameObject> MakePage(const rt::Ref<rt::GameObject>& content, int index) {
    const float h = static_cast<float>(LevelSceneHandler::kPageHeight);
    auto rect = rt::RectTransform::Of(*rt::GameObject::Create("Map" + std::to_string(index), content));
    rect->SetAnchors({0.5f, 0}, {0.5f, 0});
    rect->SetPivot({0.5f, 0});
    rect->SetSizeDelta({kCanvasWidth, h});
    rect->SetAnchoredPosition({0, h * static_cast<float>(index) + LevelSceneHandler::kPageBase});
    auto page = rt::RefOf(rect->gameObject());
    auto maps = page->AddComponent<MapsHandler>();

    const std::vector<PathPoint> eggs = EggPoints();
    auto path = rt::RefOf(Element("path", page, {0, 0}, {1, 1})->gameObject());
    auto pathOut = rt::RefOf(Element("pathOut", page, {0, 0}, {1, 1})->gameObject());
    maps->pathOut = pathOut;
    for (int i = 0; i < MapsHandler::kEggCount; ++i) {
        std::vector<float> f;
        for (int k = 1; k <= kDotsBetween; ++k)
            f.push_back((static_cast<float>(i) + 0.5f + static_cast<float>(k) / (kDotsBetween + 1)) / MapsHandler::kEggCount);
        // The dots after the last egg lead on to the next page's first.
        const auto& parent = i + 1 == MapsHandler::kEggCount ? pathOut : path;
        int k = 0;
        for (const PathPoint& p : PathAt(f))
            Picture("dot" + std::to_string(i) + "_" + std::to_string(k++), parent, plk::SpriteNames::MAP_PATH_DOT, {p.x, p.y}, {46, 46});
    }
    std::vector<rt::Ref<rt::GameObject>> halos;
    for (int i = 0; i < MapsHandler::kEggCount; ++i) {
        auto halo = Picture("current" + std::to_string(i), page, plk::SpriteNames::MAP_CURRENT, {eggs[static_cast<size_t>(i)].x,
                                                                                 eggs[static_cast<size_t>(i)].y},
                            {kEggSize * 1.6f, kEggSize * 1.6f});
        halos.push_back(rt::RefOf(halo->gameObject()));
        halo->gameObject().SetActive(false);
    }
    for (int i = 0; i < MapsHandler::kEggCount; ++i)
        maps->eggs[static_cast<size_t>(i)] = MakeEgg(page, i, eggs[static_cast<size_t>(i)], halos[static_cast<size_t>(i)]);
    return page;
}

void MakeTopBar(const rt::Ref<rt::GameObject>& member, LevelSceneHandler& h) {
    using namespace ScreenKit;
    auto bar = Node("topBar", member, {0, 4.5f, 0});
    Panel(bar, "bg", "panel_dark", {5.9f, 1.2f}, {0, 0.06f, 0}, kOrderPanel);
    auto target = rt::RefOf(h.gameObject());

    // Coins with the store's plus.
    Panel(bar, "coinPlate", "panel_inner", {1.75f, 0.6f}, {-1.72f, 0, 0}, kOrderPanel + 1);
    Image(bar, "coinIcon", "coin", {-2.5f, 0, 0}, 0.62f, kOrderItem);
    h.coinNumber = Label(bar, "coinNumber", "0", {-1.62f, 0.0f, 0}, 0.34f, kInk, rt::TextAnchor::MiddleCenter);
    h.plusButton = Button(bar, "plusButton", {-0.86f, 0, 0}, {.sprite = "icon_plus", .size = {0.64f, 0.64f}, .sliced = false},
                          target, "OnClickStore");
    h.plusButton->transform().SetLocalScale({0.78f, 0.78f, 1});

    // Stars.
    Panel(bar, "starPlate", "panel_inner", {1.4f, 0.6f}, {0.5f, 0, 0}, kOrderPanel + 1);
    Image(bar, "starIcon", "star_small_full", {-0.08f, 0.01f, 0}, 1.2f, kOrderItem);
    h.starNumber = Label(bar, "starNumber", "0", {0.62f, 0.0f, 0}, 0.34f, kInk, rt::TextAnchor::MiddleCenter);

    // Tester mode only: the advertising test.
    h.testAdsButton = Button(bar, "testAdsButton", {1.6f, 0, 0},
                             {.sprite = "btn_purple", .size = {0.8f, 0.52f}, .caption = "ADS", .captionHeight = 0.24f},
                             target, "OnClickTestAds");
    h.testAdsButton->SetActive(false);

    h.settingButton = Button(bar, "settingButton", {2.34f, 0, 0}, {.sprite = "icon_settings", .size = {0.96f, 0.96f}, .sliced = false},
                             target, "OnClickSetting");
    h.settingButton->transform().SetLocalScale({0.8f, 0.8f, 1});

    h.xmasDeco = Node("xmasDeco", bar, {0, 0.5f, 0});
    Image(h.xmasDeco, "snow", plk::SpriteNames::MAP_SNOW, {0, 0, 0}, 1, kOrderText + 2);
}

}  // namespace

rt::Ref<rt::GameObject> LevelSceneHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMemberObject(root, "LevelScene", 1);
    ui::Configure(member, [&] {
        auto handler = member->AddComponent<LevelSceneHandler>();
        handler->cam = Scene::GetCamera(member);

        ScreenKit::Image(member, "backdrop", "bg_map", {0, 0, 1}, 10.0f / 12.8f, -100,
                         rt::SpriteCollection::Load(plk::SpriteNames::BACKGROUNDS));

        rt::GameObject::Create("EventSystem", member)->AddComponent<rt::EventSystem>();
        auto canvasGo = rt::GameObject::Create("MapCanvas", member);
        auto canvas = canvasGo->AddComponent<rt::Canvas>();
        canvas->SetRenderMode(rt::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(handler->cam);
        canvas->SetPlaneDistance(10);
        auto scaler = canvasGo->AddComponent<rt::CanvasScaler>();
        scaler->uiScaleMode = rt::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {kCanvasWidth, kCanvasHeight};
        scaler->matchWidthOrHeight = 0;

        // The scroll view below the top bar; its content runs the whole map.
        rt::Ref<UScrollRect> scroll = ui::MakeUScrollRect(canvasGo, "ScrollView", {kCanvasWidth, kViewHeight},
                                                         {kCanvasWidth, kContentHeight}, false, true);
        auto view = rt::RectTransform::Of(scroll->gameObject());
        view->SetAnchors({0, 0}, {1, 1});
        view->SetPivot({0.5f, 0.5f});
        view->SetOffsetMin({0, 0});
        view->SetOffsetMax({0, -kTopBar});
        // The view and the content take drags but draw nothing.
        if (auto img = scroll->GetComponent<rt::Image>()) img->SetColor({1, 1, 1, 0});
        auto content = scroll->content;
        if (auto img = content->GetComponent<rt::Image>()) img->SetColor({1, 1, 1, 0});
        content->SetAnchors({0, 0}, {1, 0});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, kContentHeight});
        content->SetAnchoredPosition({0, ContentYForPage(0)});
        scroll->movementType = rt::ScrollRect::MovementType::Elastic;
        handler->scrollRect = scroll;
        handler->viewContent = content;
        for (int i = 0; i < 3; ++i) handler->maps[static_cast<size_t>(i)] = MakePage(rt::RefOf(content->gameObject()), i);

        MakeTopBar(member, *handler);
        handler->levelCurtain = ScreenKit::Node("levelCurtain", member, {0, 0, -1});
        handler->levelCurtain->SetActive(false);
    });
    return member;
}

namespace Screens {

void RegisterLevelScene() {
    GameParts::AddScreen("LevelScene", [](const rt::Ref<rt::GameObject>& root) { LevelSceneHandler::Build(root); });
}

}  // namespace Screens
