// The editor's screen. Two cameras share it: the board's on the left (its own rectangle, the
// board alone) and the scene's over the whole screen, which draws only the panel layer: the
// palette column from the button panel's x to the right edge, its background, the data set,
// the level number, the brush and the buttons. In a portrait window the column is narrow and
// the palette runs in three columns; a wider window gets more.
#include <algorithm>
#include <cmath>
#include <string>

#include "pool/VHPool.h"
#include "puzzle/BubbleHandler.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteRenderer.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "tools/level_editor/EditCtrl.h"
#include "tools/level_editor/EditLevelConditions.h"
#include "tools/level_editor/EditSceneHandler.h"
#include "ui/GlimSlicedSprite.h"
#include "util/SpriteNames.h"

namespace {

using namespace ScreenKit;
namespace names = plk::SpriteNames;

constexpr rt::Color kBoardBackground{0.09f, 0.10f, 0.16f, 1};
constexpr rt::Color kPanelColor{0.16f, 0.14f, 0.26f, 1};
constexpr rt::Color kCaption{0.85f, 0.85f, 0.95f, 1};
constexpr float kCell = 0.56f;          // a palette button and its gap
constexpr float kButton = 0.5f;         // a palette button's tile
constexpr float kPad = 0.08f;           // inside the column's edges
constexpr float kColumnMargin = 0.15f;  // the column starts this far left of the button panel
constexpr float kActionScale = 0.45f;   // the buttons under the palette against the game's

struct Look {
    std::string_view picture;
    const char* collection;
    const char* caption;
    float alpha = 1;
};

// What a palette button shows: the bubble it paints (its colour where the kind keeps one).
Look PaletteLook(size_t i) {
    static const Look looks[] = {
        {names::EDITOR_RANDOM, "Ball", "Random colour"},
        {names::BUBBLE[0], "Ball", "Red"},
        {names::BUBBLE[1], "Ball", "Green"},
        {names::BUBBLE[2], "Ball", "Blue"},
        {names::BUBBLE[3], "Ball", "Orange"},
        {names::BUBBLE[4], "Ball", "Pink"},
        {names::BUBBLE[5], "Ball", "Sky"},
        {names::EDITOR_RANDOM_DUO, "Ball", "Random pair"},
        {names::BUBBLE_GHOST_ANY, "Ball", "Ghost on"},
        {names::BUBBLE_GHOST_ANY, "Ball", "Ghost off", 0.45f},
        {"bbl_bomb", "Ball", "Fire"},
        {"bbl_lightning", "Ball", "Lightning"},
        {"bbl_metal", "Ball", "Metal"},
        {"bbl_ice", "Ball", "Ice"},
        {"bbl_spike", "Ball", "Spike"},
        {"bbl_morph", "Ball", "Morph"},
        {"bbl_rainbow", "Ball", "Rainbow"},
        {"bbl_cloud", "Ball", "Cloud"},
        {"bbl_switchspike", "Ball", "Spike on"},
        {"bbl_switchspike", "Ball", "Spike off", 0.45f},
        {names::BUBBLE_WOOD[0], "Ball", "Wood 1"},
        {names::BUBBLE_WOOD[1], "Ball", "Wood 2"},
        {names::BUBBLE_WOOD[2], "Ball", "Wood 3"},
        {"bbl_plus", "Ball", "Plus"},
        {"bbl_minus", "Ball", "Minus"},
        {"fx_paint_splash", "Effects", "Paint"},
        {"bbl_chain", "Ball", "Chain"},
        {"bbl_magic", "Ball", "Magic"},
        {"bbl_waterballoon", "Ball", "Water balloon"},
    };
    static_assert(std::size(looks) == EditSceneHandler::PALETTE.size());
    return looks[i];
}

void SetLayerDeep(const rt::Ref<rt::GameObject>& go, int layer) {
    if (!go) return;
    go->SetLayer(layer);
    for (const auto& child : go->children()) SetLayerDeep(child, layer);
}

// A picture of `collection` whose longer side is `size` screen units.
rt::Ref<rt::SpriteRenderer> Fitted(const rt::Ref<rt::GameObject>& parent, const std::string& name,
                                   std::string_view picture, const char* collection, rt::Vec3 at, float size,
                                   int order) {
    auto atlas = rt::SpriteCollection::Load(collection);
    rt::Ref<rt::SpriteRenderer> image = Image(parent, name, picture, at, 1, order, atlas);
    if (const rt::SpriteDefinition* d = image ? image->CurrentSprite() : nullptr) {
        const float w = d->untrimmedBoundsData[1].x, h = d->untrimmedBoundsData[1].y;
        const float longer = std::max(w, h);
        if (longer > 0) image->transform().SetLocalScale({size / longer, size / longer, 1});
    }
    return image;
}

}  // namespace

rt::Ref<rt::GameObject> EditSceneHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMember<EditSceneHandler>(root, SCENE_NAME, 1);
    rt::Ref<EditSceneHandler> h = member->GetComponent<EditSceneHandler>();
    h->cam = Scene::GetCamera(member);
    h->curtain = Scene::GetCurtain(member);
    h->conditions = member->AddComponent<EditLevelConditions>();
    if (h->cam) {
        h->cam->SetCullingMask(1 << PANEL_LAYER);
        h->cam->SetClearFlags(rt::CameraClearFlags::SolidColor);
        h->cam->SetBackgroundColor(kPanelColor);
    }

    // The board and its camera, which draws over the scene camera inside its own rectangle.
    rt::Ref<rt::GameObject> boardView = Node("boardView", member, {0, 0, 0});
    rt::Ref<rt::GameObject> boardCam = Node("boardCam", boardView, {0, 0, -10});
    rt::Ref<rt::Camera> view = boardCam->AddComponent<rt::Camera>();
    view->SetDepth(1.05f);
    view->SetOrthographicSize(5);
    view->SetClearFlags(rt::CameraClearFlags::SolidColor);
    view->SetBackgroundColor(kBoardBackground);
    rt::Ref<rt::GameObject> board = Node("board", boardView, {0, 0, 0});
    view->SetRenderRoot(board);
    rt::Ref<EditCtrl> ctrl = boardView->AddComponent<EditCtrl>();
    ctrl->viewCamera = view;
    ctrl->board = board;
    h->editCtrl = ctrl;

    // The column: background, header, palette, buttons and the keys' help.
    rt::Ref<rt::GameObject> target = member;
    h->btn = Node("btn", member, {1.1f, 0, 0});

    h->header_ = Node("header", h->btn, {0, 0, 0});
    Label(h->header_, "title", "LEVEL EDITOR", {0, 4.62f, 0}, 0.22f, kGold, rt::TextAnchor::MiddleLeft);
    h->dataSet = Label(h->header_, "dataSet", "DataSet : ", {0, 4.3f, 0}, 0.17f, kCaption, rt::TextAnchor::MiddleLeft);
    Label(h->header_, "levelCaption", "LEVEL", {0, 3.95f, 0}, 0.15f, kCaption, rt::TextAnchor::MiddleLeft);
    h->levelIndex = Label(h->header_, "levelIndex", "-", {0, 3.5f, 0}, 0.42f, kWhite, rt::TextAnchor::MiddleLeft);
    h->brushCaption_ = rt::RefOf(
        &Label(h->header_, "brushCaption", "BRUSH", {0, 3.95f, 0}, 0.15f, kCaption, rt::TextAnchor::MiddleCenter)
             ->gameObject());

    h->brushName_ = Label(h->header_, "brushName", "", {0, 3.05f, 0}, 0.13f, kWhite, rt::TextAnchor::MiddleCenter);
    // The brush preview is a bubble view like the board's, so it looks as the painted bubble will.
    if (rt::Ref<BubbleHandler> preview = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, h->header_)) {
        preview->gameObject().SetParent(h->header_, false);
        preview->gameObject().SetName("currentBubble");
        preview->transform().SetLocalScale({0.62f, 0.62f, 1});
        h->currentBubble = preview;
    }
    // The random colour has no picture in the view; its mark stands in front of the preview.
    h->previewMark_ = Fitted(h->header_, "previewMark", names::EDITOR_RANDOM, "Ball", {0, 0, -0.2f}, 0.62f, kOrderText);
    if (h->previewMark_) h->previewScale_ = h->previewMark_->transform().localScale();

    h->selection_ = rt::RefOf(&Panel(h->btn, "selection", "white", {kCell, kCell}, {}, kOrderItem - 2)->gameObject());
    h->selection_->GetComponent<GlimSlicedSprite>()->SetColor(kGold);
    for (size_t i = 0; i < PALETTE.size(); ++i) {
        const Look look = PaletteLook(i);
        rt::Ref<rt::GameObject> b =
            Button(h->btn, PALETTE[i].handler, {}, {.sprite = "panel_inner", .size = {kButton, kButton}}, target,
                   PALETTE[i].handler);
        // Pictures only: the grid is narrow, and the brush's name shows under its preview.
        rt::Ref<rt::SpriteRenderer> pic =
            Fitted(b, "picture", look.picture, look.collection, {0, 0, -0.01f}, 0.42f, kOrderItem + 2);
        if (pic && look.alpha < 1) pic->SetColor({1, 1, 1, look.alpha});
        h->paletteButtons_.push_back(b);
    }

    struct Action {
        const char* name;
        const char* caption;
        const char* sprite;
    };
    for (const Action& a :
         {Action{"OnClickLeft", "< Prev", "btn_blue"}, Action{"OnClickRight", "Next >", "btn_blue"},
          Action{"OnClickClear", "Clear", "btn_orange"}, Action{"OnClickDataSet", "Data set", "btn_purple"},
          Action{"OnClickPlay", "Play", "btn_green"}}) {
        // Built at the game's button size and scaled down, so the slices keep their shape.
        rt::Ref<rt::GameObject> b = Button(
            h->btn, a.name, {},
            {.sprite = a.sprite, .size = {1.8f, 0.9f}, .caption = a.caption, .captionHeight = 0.36f}, target, a.name);
        b->transform().SetLocalScale({kActionScale, kActionScale, 1});
        h->actionButtons_.push_back(b);
    }

    h->help_ = Node("help", h->btn, {});
    const char* lines[] = {"Left paint, right erase", "X + click: 2 rows in / out", "Q row  W ring  E R diagonal",
                           "\u2191\u2193 scroll  \u2190\u2192 zoom"};
    for (size_t i = 0; i < std::size(lines); ++i)
        Label(h->help_, "line" + std::to_string(i), lines[i], {0, -0.19f * static_cast<float>(i), 0}, 0.1f, kCaption,
              rt::TextAnchor::MiddleLeft);

    // Everything but the board is drawn and touched through the scene camera.
    for (const auto& child : member->children())
        if (child != boardView) SetLayerDeep(child, PANEL_LAYER);
    h->PlaceButtonPanel(h->cam ? h->cam->aspect() : 0.5625f);
    return member;
}

void EditSceneHandler::ArrangePanel() {
    if (!btn || !cam) return;
    const float halfWidth = cam->orthographicSize() * cam->aspect();
    // With the condition panel docked at the left the board keeps its whole width beside it
    // (eleven cells and the odd rows' half cell come to about 7.1 units of the 10-unit height;
    // a little more leaves a margin) and the palette column takes what is left.
    if (dockShare_ > 0) {
        const float boardShare = 0.74f * cam->orthographicSize() * 2 / (2 * halfWidth);
        const float columnShare = std::min(dockShare_ + boardShare, 0.85f);
        rt::Vec3 at = btn->transform().localPosition();
        at.x = columnShare * 2 * halfWidth - halfWidth + kColumnMargin;
        btn->transform().SetLocalPosition(at);
    }
    const float room = halfWidth - btn->transform().localPosition().x + kColumnMargin;
    // A wide window's column is enlarged as long as the whole panel still fits the height, so
    // its texts stay as readable as in the portrait window.
    const int entries = static_cast<int>(paletteButtons_.size());
    auto panelHeight = [entries](float width) {
        const int columns = std::max(1, static_cast<int>(std::floor((width - 2 * kPad) / kCell)));
        const int rows = (entries + columns - 1) / columns;
        return 2.4f + static_cast<float>(rows) * kCell + 1.3f + 0.8f;
    };
    float scale = 1;
    for (float s = 2.0f; s > 1.0f; s -= 0.1f) {
        if (panelHeight(room / s) * s <= 9.6f) {
            scale = s;
            break;
        }
    }
    btn->transform().SetLocalScale({scale, scale, 1});
    const float left = -kColumnMargin + kPad;
    const float right = room / scale - kColumnMargin - kPad;
    const float width = std::max(right - left, kCell);
    const int columns = std::max(1, static_cast<int>(std::floor(width / kCell)));
    // The grid is centred in the column.
    const float gridLeft = left + (width - static_cast<float>(columns) * kCell) * 0.5f + kCell * 0.5f;

    // The header hangs from the top of the screen whatever the column's scale.
    const float top = cam->orthographicSize() / scale - 5.0f;
    if (header_) {
        header_->transform().SetLocalPosition({left, top, 0});
        if (brushCaption_) brushCaption_->transform().SetLocalPosition({width * 0.72f, 3.95f, 0});
        if (currentBubble) currentBubble->transform().SetLocalPosition({width * 0.72f, 3.5f, -0.05f});
        if (brushName_) brushName_->transform().SetLocalPosition({width * 0.72f, 3.04f, 0});
    }

    const float gridTop = 2.6f + top;
    for (size_t i = 0; i < paletteButtons_.size(); ++i) {
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        if (paletteButtons_[i])
            paletteButtons_[i]->transform().SetLocalPosition(
                {gridLeft + static_cast<float>(col) * kCell, gridTop - static_cast<float>(row) * kCell, 0});
    }
    const int rows = (static_cast<int>(paletteButtons_.size()) + columns - 1) / columns;
    float y = gridTop - static_cast<float>(rows) * kCell - 0.12f;

    // The buttons two a row (more when there is room), under the palette.
    const int perRow = std::max(2, static_cast<int>(std::floor(width / (1.9f * kActionScale))));
    const float step = width / static_cast<float>(perRow);
    for (size_t i = 0; i < actionButtons_.size(); ++i) {
        const int col = static_cast<int>(i) % perRow, row = static_cast<int>(i) / perRow;
        if (actionButtons_[i])
            actionButtons_[i]->transform().SetLocalPosition(
                {left + step * (static_cast<float>(col) + 0.5f), y - 0.2f - static_cast<float>(row) * 0.54f, 0});
    }
    const int actionRows = (static_cast<int>(actionButtons_.size()) + perRow - 1) / perRow;
    y -= static_cast<float>(actionRows) * 0.54f + 0.12f;
    if (help_) help_->transform().SetLocalPosition({left, y, 0});

    // The board's camera takes the screen left of the column.
    if (editCtrl && editCtrl->viewCamera) {
        const float columnLeft = btn->transform().localPosition().x - kColumnMargin;
        const float share = std::clamp((columnLeft + halfWidth) / (2 * halfWidth), 0.2f, 1.0f);
        const float from = std::min(dockShare_, share - 0.1f);
        editCtrl->viewCamera->SetRect({from, 0, share - from, 1});
    }
    RefreshPreview();
}

void EditSceneHandler::RefreshPreview() {
    if (currentBubble && editCtrl && editCtrl->currentBubble) {
        currentBubble->SetData(editCtrl->currentBubble, BubbleState::Stay);
        SetLayerDeep(currentBubble->gameObjectRef(), PANEL_LAYER);
    }
    if (!editCtrl || !editCtrl->currentBubble) return;
    if (previewMark_ && currentBubble) {
        const bool random = editCtrl->currentBubble->c == 99;
        const bool whole = editCtrl->currentBubble->t == 0;
        previewMark_->gameObject().SetActive(random);
        const rt::Vec3 at = currentBubble->transform().localPosition();
        const float k = whole ? 1.0f : 0.5f;
        previewMark_->transform().SetLocalPosition(
            {at.x + (whole ? 0 : 0.17f), at.y - (whole ? 0 : 0.17f), at.z - 0.2f});
        rt::Vec3 scale = previewScale_;
        previewMark_->transform().SetLocalScale({scale.x * k, scale.y * k, 1});
    }
    // The frame marks the palette button of the brush: the one last pressed while it still
    // describes the brush, else the first that does.
    const Data::Bubble& brush = *editCtrl->currentBubble;
    auto matches = [&brush](const PaletteEntry& e) {
        return e.kind == brush.t && (e.color == KEEP || e.color == brush.c);
    };
    if (selected_ >= PALETTE.size() || !matches(PALETTE[selected_])) {
        auto it = std::find_if(PALETTE.begin(), PALETTE.end(), matches);
        selected_ = it == PALETTE.end() ? PALETTE.size() : static_cast<size_t>(it - PALETTE.begin());
    }
    const bool shown = selected_ < paletteButtons_.size() && paletteButtons_[selected_];
    ScreenKit::Show(selection_, shown);
    if (brushName_) brushName_->SetText(shown ? PaletteLook(selected_).caption : "");
    if (shown) {
        rt::Vec3 at = paletteButtons_[selected_]->transform().localPosition();
        selection_->transform().SetLocalPosition({at.x, at.y, at.z + 0.01f});
    }
}
