// The play screens' layout: the common screen both play screens share (BuildLayout) and the
// main game's own pieces (Build). Everything lives in the puzzle layout's world, seen through its
// camera (half-height 12 over the portrait screen: 13.5 units across, y from -17 to 7):
//   - the top bar (7 down to 3.6): pause, score, the move counter with its more-moves button,
//     the level, and the star bar under them;
//   - the board between the side walls, row 0 at y = 2.5;
//   - the bottom bar from its top edge at y = -10.856 (the board's sixteen rows and the margin
//     of four units fit above it exactly, so the cells keep the size the layout is tuned for):
//     the queue, the mascot and the gauges at its upper part, the four boosters at the bottom.
// The member's own camera stays the scene manager's camera; it draws nothing and casts no touch,
// so that only the puzzle camera shows the screen and the touch dispatcher casts through it.
#include <string>

#include "puzzle/BubbleProgress.h"
#include "puzzle/PuzzleLayout.h"
#include "runtime/render/Animator.h"
#include "runtime/render/Camera.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/Item.h"
#include "screens/LevelQuest.h"
#include "screens/PlaySceneHandler.h"
#include "screens/ScreenKit.h"
#include "startup/Director.h"
#include "ui/GlimSlicedSprite.h"
#include "ui/GlimUIBuilders.h"
#include "ui/GlimUICamera.h"
#include "ui/GlimUIItem.h"
#include "util/SpriteNames.h"

namespace {

using namespace ScreenKit;
namespace names = plk::SpriteNames;

// The view of the puzzle camera.
constexpr float kViewTop = PuzzleLayout::kCameraY + PuzzleLayout::kCameraSize;
constexpr float kViewBottom = PuzzleLayout::kCameraY - PuzzleLayout::kCameraSize;
constexpr float kViewWidth = 13.5f;
// The height above the bottom bar: four units of margin and sixteen rows of a unit cell.
constexpr float kBoardScreenHeight = 17.856f;
constexpr float kBottomBarTop = kViewTop - kBoardScreenHeight;
// HUD objects sit between the board (z 0) and the camera.
constexpr float kHudZ = -2;

// An animated effect object: a picture and an animator whose "play" state lasts `length` seconds
// (an "idle" state of no length is the default, so showing the object plays nothing by itself).
rt::Ref<rt::Animator> Effect(const rt::Ref<rt::GameObject>& parent, const std::string& name, std::string_view sprite,
                             rt::Vec3 at, float scale, float length) {
    rt::Ref<rt::SpriteRenderer> image = Image(parent, name, sprite, at, scale, kOrderText + 10);
    rt::Ref<rt::Animator> animator = image->gameObject().AddComponent<rt::Animator>();
    animator->AddState("idle", 0);
    animator->AddState("play", length);
    image->gameObject().SetActive(false);
    return animator;
}

rt::Ref<rt::TextMesh> HudText(const rt::Ref<rt::GameObject>& parent, const std::string& name, const std::string& text,
                              rt::Vec3 at, float height) {
    return Label(parent, name, text, at, height, kWhite, rt::TextAnchor::MiddleCenter, kOrderText);
}

}  // namespace

PlaySceneBase::LayoutParts PlaySceneBase::BuildLayout(PlaySceneBase& handler, const rt::Ref<rt::GameObject>& member) {
    PlaySceneBase* h = &handler;
    rt::Ref<rt::GameObject> target = member;

    h->cam = Scene::GetCamera(member);
    h->curtain = Scene::GetCurtain(member);
    if (h->cam) {
        h->cam->SetCullingMask(0);
        h->cam->SetClearFlags(rt::CameraClearFlags::Nothing);
    }

    rt::Ref<PuzzleCtrl> pc = PuzzleLayout::Build(member);
    h->puzzleCtrl = pc;
    pc->viewCamera->gameObject().AddComponent<GlimUICamera>();
    // The puzzle camera shows this screen alone: popups over it have cameras of their own.
    pc->viewCamera->SetRenderRoot(member);

    // Behind everything: the backdrop over the whole view.
    rt::Ref<rt::GameObject> screen = Node("playScreen", member, {});
    LayoutParts parts{target, screen, {}, {}, {}};
    Image(screen, "backdrop", "bg_play", {0, PuzzleLayout::kCameraY, 20}, kViewWidth / 7.2f, -100,
          rt::SpriteCollection::Load(names::BACKGROUNDS));

    // --- top bar ---------------------------------------------------------------------------------
    h->top = Node("top", screen, {0, kViewTop, kHudZ});
    // Above the bubbles (orders 0 to 2): a deep board's top rows scroll up under the bar.
    rt::Ref<GlimSlicedSprite> topBar = Panel(h->top, "topBar", names::HUD_BAR, {kViewWidth + 0.6f, 3.9f}, {0, -1.65f, 0.5f},
                                             kOrderPanel + 5);
    h->uiSprites.push_back(topBar);

    rt::Ref<rt::GameObject> pause = Node("btnPause", h->top, {-5.55f, -1.05f, 0});
    h->uiSprites.push_back(Image(pause, "icon", "icon_pause", {}, 1.3f, kOrderItem));
    rt::Ref<GlimUIItem> pauseTouch = ui::AddTouchItem(pause, {.size = {1.5f, 1.5f, 0.2f}, .target = target,
                                                             .onClick = "OnClickPause"});
    ui::AddButtonTween(pause, pauseTouch, {0.9f, 0.9f, 1}, 0.6f);

    // The layout's score and level texts take their places in the bar, each under a caption.
    h->uiTexts.push_back(HudText(h->top, "scoreCaption", "SCORE", {-3.1f, -0.62f, 0}, 0.42f));
    if (pc->scoreText) {
        pc->scoreText->transform().SetPosition({-3.1f, kViewTop - 1.4f, kHudZ});
        rt::TextMesh& t = *pc->scoreText;
        t.SetAnchor(rt::TextAnchor::MiddleCenter);
        t.SetAlignment(rt::TextAlignment::Center);
        t.SetCharacterSize(0.7f * 10.0f / static_cast<float>(rt::TextMesh::kDefaultFontSize));
        t.SetSortingOrder(kOrderText);
        h->uiTexts.push_back(pc->scoreText);
    }
    parts.levelCaption = HudText(h->top, "levelCaption", "LEVEL", {3.4f, -0.62f, 0}, 0.42f);
    h->uiTexts.push_back(parts.levelCaption);
    if (pc->LevelText) {
        pc->LevelText->transform().SetPosition({3.4f, kViewTop - 1.4f, kHudZ});
        rt::TextMesh& t = *pc->LevelText;
        t.SetAnchor(rt::TextAnchor::MiddleCenter);
        t.SetAlignment(rt::TextAlignment::Center);
        t.SetCharacterSize(0.7f * 10.0f / static_cast<float>(rt::TextMesh::kDefaultFontSize));
        t.SetSortingOrder(kOrderText);
        h->uiTexts.push_back(pc->LevelText);
    }

    // The move counter in its badge, the more-moves button at the badge's corner.
    rt::Ref<rt::GameObject> moves = Node("moves", h->top, {0, -1.15f, 0});
    h->uiSprites.push_back(Image(moves, "badge", names::HUD_BOOSTER_BG, {}, 1.55f, kOrderItem));
    h->uiTexts.push_back(HudText(moves, "caption", "MOVES", {0, 0.42f, -0.01f}, 0.3f));
    h->remainCount = HudText(moves, "remainCount", "0", {0, -0.15f, -0.01f}, 0.8f);
    h->uiTexts.push_back(h->remainCount);
    rt::Ref<rt::GameObject> addMove = Node("btnAddMove", moves, {1.05f, -0.55f, -0.02f});
    h->uiSprites.push_back(Image(addMove, "icon", "icon_plus", {}, 0.85f, kOrderItem + 2));
    rt::Ref<GlimUIItem> addTouch = ui::AddTouchItem(addMove, {.size = {0.9f, 0.9f, 0.2f}, .target = target,
                                                             .onClick = "OnClickAddMove"});
    ui::AddButtonTween(addMove, addTouch, {0.9f, 0.9f, 1}, 0.6f);
    parts.addMove = addMove;

    // The star bar: its track, the fill the score grows, a mark at each star score.
    if (pc->scoreProgress) pc->scoreProgress->transform().SetPosition({0, kViewTop - 3.0f, kHudZ});
    rt::Ref<rt::GameObject> stars = Node("starBar", h->top, {0, -3.0f, 0});
    h->starBarWidth_ = 9.0f;
    h->uiSprites.push_back(Panel(stars, "track", "bar_bg", {h->starBarWidth_ + 0.2f, 0.5f}, {}, kOrderItem));
    rt::Ref<GlimSlicedSprite> fill =
        Panel(stars, "fill", "bar_fill", {0.4f, 0.36f}, {-h->starBarWidth_ * 0.5f, 0, -0.01f}, kOrderItem + 1);
    fill->SetAnchor(GlimSlicedSprite::MiddleLeft);
    h->starFill_ = fill;
    h->uiSprites.push_back(h->starFill_);
    for (int i = 0; i < 3; ++i) {
        auto mark = Image(stars, "star" + std::to_string(i), "star_small_empty", {0, 0.05f, -0.02f}, 1.1f, kOrderItem + 2);
        h->starMarks_.push_back(mark);
        h->uiSprites.push_back(mark);
    }

    // --- the board and its walls -----------------------------------------------------------------
    const float boardMiddle = (PuzzleLayout::kBoardTop + 1.1f + kBottomBarTop) * 0.5f;
    h->board = Node("board", screen, {0, boardMiddle, 0.5f});
    const float wallLength = PuzzleLayout::kBoardTop + 1.1f - kBottomBarTop;
    for (auto* line : {&h->leftLine, &h->rightLine}) {
        *line = Node(line == &h->leftLine ? "leftLine" : "rightLine", h->board, {});
        rt::Ref<GlimSlicedSprite> bar = Panel(*line, "bar", "white", {0.12f, wallLength}, {}, kOrderPanel - 1);
        bar->SetColor({0.75f, 0.9f, 1.0f, 0.55f});
    }

    // --- bottom bar --------------------------------------------------------------------------------
    h->bottomBar = Node("bottomBar", screen, {0, kBottomBarTop, kHudZ});
    const float barHeight = kBottomBarTop - kViewBottom + 0.4f;
    h->bottom = Node("bottom", h->bottomBar, {0, -barHeight * 0.5f + 0.1f, 0.5f});
    h->uiSprites.push_back(Panel(h->bottom, "bar", names::HUD_BAR, {kViewWidth + 0.6f, barHeight}, {}, kOrderPanel - 2));

    // The boosters ride on the controller's item row, which hides while an item shot is loaded.
    rt::Ref<rt::GameObject> row = pc->itemForm ? pc->itemForm : Node("itemForm", h->bottomBar, {});
    row->transform().SetPosition({0, kViewBottom + 1.75f, kHudZ - 0.5f});
    h->fire = Item::Build(row, "fire", "icon_fire", {-4.5f, 0, 0}, target, "OnClickFire");
    h->lightning = Item::Build(row, "lightning", "icon_lightning", {-1.5f, 0, 0}, target, "OnClickLightning");
    h->rainbow = Item::Build(row, "rainbow", "icon_rainbow", {1.5f, 0, 0}, target, "OnClickRainbow");
    h->beam = Item::Build(row, "beam", "icon_beam", {4.5f, 0, 0}, target, "OnClickBeam");

    // The item shot's cancel button beside the shooter (the controller shows it).
    if (pc->btnCancel) {
        Image(pc->btnCancel, "icon", "icon_close", {}, 1.1f, kOrderItem + 4);
        ui::AddTouchItem(pc->btnCancel, {.size = {1.2f, 1.2f, 0.2f}, .target = target, .onClick = "OnClickItemCancel"});
    }

    // The launcher under the shooter, and the mascot beside the queue (the intro brings both in).
    if (pc->currentPosition) Image(pc->currentPosition, "launcher", "shooter", {0, 0, 0.6f}, 0.75f, kOrderPanel + 1);
    if (pc->dinoSpine) Image(pc->dinoSpine, "mascot", "mascot", {0, 0, 0.5f}, 0.75f, kOrderPanel + 1);

    // A tap on the next bubble swaps it with the current one; the tutorial points there.
    if (pc->nextPosition) {
        rt::Ref<rt::GameObject> swap = Node("btnBallChange", pc->nextPosition, {0, 0, kHudZ});
        ui::AddTouchItem(swap, {.size = {1.4f, 1.4f, 0.2f}, .target = target, .onClick = "OnClickBallChange"});
    }

    // --- banners and effects, in front of the board ---------------------------------------------------
    rt::Ref<rt::GameObject> fx = Node("effects", screen, {0, 0, 0});
    parts.effects = fx;
    // The ten-moves banner slides along its parent's x; its own z is the routine's -20.
    rt::Ref<rt::GameObject> moveLeft = Node("moveLeft", fx, {0, -2.5f, 12});
    h->moveLeftAnimator = Image(moveLeft, "moveLeftAnimator", "banner_10moves", {}, 2, kOrderText + 10);
    h->moveLeftAnimator->gameObject().SetActive(false);

    h->clearAnimator = Effect(fx, "clearAnimator", names::HUD_CLEAR_BANNER, {0, -1.5f, -8}, 2.4f, 1.5f);
    h->bubbleDropAnimator = Effect(fx, "bubbleDropAnimator", "icon_fire", {0, -5.0f, -8}, 3.0f, 1.0f);
    h->beamShotAnimator = Effect(fx, "beamShotAnimator", "icon_beam", {0, -5.0f, -8}, 3.0f, 1.0f);

    h->firework = Node("firework", fx, {0, -1.5f, -7});
    Image(h->firework, "burst0", names::HUD_FIREWORK, {-4.2f, 2.2f, 0}, 2.2f, kOrderText + 9);
    Image(h->firework, "burst1", names::HUD_FIREWORK, {4.0f, 2.8f, 0}, 1.8f, kOrderText + 9);
    Image(h->firework, "burst2", names::HUD_FIREWORK, {0.6f, 3.9f, 0}, 1.5f, kOrderText + 9);
    h->firework->SetActive(false);

    // The holiday decoration on the top bar's corners.
    h->xmasDeco = Node("xmasDeco", h->top, {0, 0, -0.1f});
    Image(h->xmasDeco, "left", "fx_sparkle", {-6.2f, -0.5f, 0}, 1.6f, kOrderText + 1,
          rt::SpriteCollection::Load(names::EFFECTS));
    Image(h->xmasDeco, "right", "fx_sparkle", {6.2f, -0.5f, 0}, 1.6f, kOrderText + 1,
          rt::SpriteCollection::Load(names::EFFECTS));
    // Outside an engine scene's builder the handler woke before the decoration existed.
    h->xmasDeco->SetActive(Director::IsChristmas());

    h->RefreshStarBar(true);
    return parts;
}

rt::Ref<rt::GameObject> PlaySceneHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMember<PlaySceneHandler>(root, "PlayScene", 1);
    rt::Ref<PlaySceneHandler> h = member->GetComponent<PlaySceneHandler>();
    const LayoutParts parts = BuildLayout(*h, member);
    const rt::Ref<rt::GameObject>& target = parts.target;
    const rt::Ref<rt::GameObject>& fx = parts.effects;
    rt::Ref<PuzzleCtrl> pc = h->puzzleCtrl;

    // The swap-button tutorial points beside the next bubble.
    h->boxTutorialPosition =
        Node("boxTutorialPosition", pc->shooterBoard ? pc->shooterBoard : parts.screen, {-1, 0, 0});

    // "TAP TO SKIP": a tap anywhere over the board skips the rest of the clear bonus.
    h->tapToSkip = Label(fx, "tapToSkip", "TAP TO SKIP", {0, -8.2f, -9}, 0.6f, kWhite, rt::TextAnchor::MiddleCenter,
                         kOrderText + 10);
    ui::AddTouchItem(h->tapToSkip->gameObjectRef(),
                     {.size = {kViewWidth, kViewTop - kBottomBarTop, 0.2f}, .target = target, .onClick = "OnClickTapToSkip"});
    h->tapToSkip->gameObject().SetActive(false);

    // The weekend quest's banner waits just off the right edge under the top bar; live ops builds
    // it (nothing when no quest exists in this build).
    LevelQuest::BuildBanner(Node("questBanner", h->top, {kViewWidth / 2 + 2.3f, -4.6f, -1}));

    return member;
}
