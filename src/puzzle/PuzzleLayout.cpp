#include "puzzle/PuzzleLayout.h"

#include <string>

#include "puzzle/BubbleGrid.h"
#include "puzzle/BubbleProgress.h"
#include "puzzle/ComboProgress.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "util/Coordinate.h"

namespace PuzzleLayout {

namespace {

rt::Ref<rt::GameObject> Child(const std::string& name, const rt::Ref<rt::GameObject>& parent, rt::Vec3 at) {
    rt::Ref<rt::GameObject> go = rt::GameObject::Create(name);
    go->SetParent(parent, false);
    go->transform().SetLocalPosition(at);
    return go;
}

rt::Ref<rt::TextMesh> Text(const std::string& name, const rt::Ref<rt::GameObject>& parent, rt::Vec3 at,
                           const std::string& text) {
    rt::Ref<rt::TextMesh> mesh = Child(name, parent, at)->AddComponent<rt::TextMesh>();
    mesh->SetText(text);
    return mesh;
}

// A booster gauge beside the queue: its fill line, full mark, hint arrow and combo text.
rt::Ref<ComboProgress> Gauge(const std::string& name, const rt::Ref<rt::GameObject>& parent, rt::Vec3 at) {
    rt::Ref<rt::GameObject> go = Child(name, parent, at);
    rt::Ref<ComboProgress> gauge = go->AddComponent<ComboProgress>();
    gauge->gaugeLine = Child("gaugeLine", go, {});
    gauge->gaugeFull = Child("gaugeFull", go, {});
    gauge->arrow = Child("arrow", go, {0, 1.2f, 0});
    gauge->comboText = Text("comboText", go, {0, 0, 3}, "");
    gauge->InitGauge();
    return gauge;
}

}  // namespace

rt::Ref<PuzzleCtrl> Build(const rt::Ref<rt::GameObject>& parent) {
    const float sizeY = Coordinate::sizeY;
    // The controller puts the walls half a cell inside the board's outer columns.
    const float wallX = Coordinate::sizeX * static_cast<float>(Coordinate::width) * 0.5f - Coordinate::sizeX * 0.5f;
    // Where the intro tween leaves the shooter board, relative to the board's parent.
    const float shooterLocalY = -14.1f * sizeY;

    rt::Ref<rt::GameObject> root = Child("PuzzleLayout", parent, {});

    auto camera = Child("viewCamera", root, {0, kCameraY, -20})->AddComponent<rt::Camera>();
    camera->SetOrthographicSize(kCameraSize);

    // The board's parent holds the board's resting place: a deep board scrolls up inside it,
    // and the guide counts that scroll in rows from the parent. The shooter board shares it,
    // so the shooter rests at kBoardTop - 14.1 rows = -9.71, above y = -10 where the shot
    // path's walls begin (the guide's run from -100): the guide and the flight then bounce
    // off the same walls.
    rt::Ref<rt::GameObject> boardParent = Child("boardParent", root, {0, kBoardTop, 0});
    rt::Ref<BubbleGrid> grid = Child("board", boardParent, {})->AddComponent<BubbleGrid>();
    grid->Init();

    rt::Ref<rt::GameObject> shooterBoard = Child("shooterBoard", boardParent, {0, shooterLocalY, 0});
    // The queue waits to the shooter's left, each slot a little lower and (by its scale) smaller.
    rt::Ref<rt::GameObject> current = Child("currentPosition", shooterBoard, {0, 0, 0});
    rt::Ref<rt::GameObject> next = Child("nextPosition", shooterBoard, {-2, -0.5f, 0});
    rt::Ref<rt::GameObject> third = Child("thirdPosition", shooterBoard, {-3, -0.7f, 0});
    rt::Ref<rt::GameObject> fourth = Child("fourthPosition", shooterBoard, {-3.8f, -0.9f, 0});

    // The mascot stands under the queue; the intro moves it in from below.
    rt::Ref<rt::GameObject> dino = Child("dino", boardParent, {-3, shooterLocalY - 3.0f, 0});

    // Walls: marks at the controller's minX and maxX, where shots and the guide bounce.
    Child("leftWall", root, {-wallX, kCameraY, 0});
    Child("rightWall", root, {wallX, kCameraY, 0});

    // Falling bubbles land at the bottom of the view, under the queue.
    rt::Ref<rt::GameObject> floor = Child("dropPosition", root, {0, kCameraY - kCameraSize, 0});

    // The touch area: between the walls, from just under the shooter to above the board's top
    // row, behind the board (the camera looks along +z) so that a touch over a bubble still
    // aims. Below the shooter a touch keeps its aim, so nothing lower needs to answer.
    const float touchBottom = kBoardTop + shooterLocalY - 1.0f;
    const float touchTop = kBoardTop + 1.5f;
    rt::Ref<rt::GameObject> touch = Child("_PlayTouchArea", root, {0, (touchBottom + touchTop) * 0.5f, 1});
    touch->SetTag("_PlayTouchArea");
    touch->AddComponent<rt::BoxCollider>(rt::Vec3{2.0f * wallX + 1.0f, touchTop - touchBottom, 1});

    // The curtain covers the play area while a popup is up; down at the start.
    rt::Ref<rt::GameObject> curtain = Child("playCurtain", root, {0, kCameraY, -5});
    curtain->SetActive(false);

    rt::Ref<rt::GameObject> hud = Child("hud", root, {});
    // Score and level caption above the board, the star bar between them.
    rt::Ref<rt::TextMesh> scoreText = Text("scoreText", hud, {-3.5f, kBoardTop + 3.2f, -2}, "0");
    rt::Ref<rt::TextMesh> levelText = Text("LevelText", hud, {3.5f, kBoardTop + 3.2f, -2}, "");
    rt::Ref<BubbleProgress> starBar =
        Child("scoreProgress", hud, {0, kBoardTop + 2.0f, -2})->AddComponent<BubbleProgress>();
    // Booster gauges at the bottom right, beside the queue.
    rt::Ref<ComboProgress> fireGauge = Gauge("fireComboProgress", hud, {3.0f, kBoardTop + shooterLocalY - 1.5f, -2});
    rt::Ref<ComboProgress> beamGauge = Gauge("beamComboProgress", hud, {4.5f, kBoardTop + shooterLocalY - 1.5f, -2});
    rt::Ref<rt::GameObject> itemForm = Child("itemForm", hud, {0, kCameraY - kCameraSize + 1.5f, -2});
    rt::Ref<rt::GameObject> btnCancel = Child("btnCancel", hud, {4.0f, kBoardTop + shooterLocalY, -2});
    btnCancel->SetActive(false);

    // Guide dots in front of the board, hidden until the player aims.
    rt::Ref<rt::GameObject> guide = Child("directions", root, {});
    std::vector<rt::Ref<rt::GameObject>> dots;
    dots.reserve(kGuideDots);
    for (int i = 0; i < kGuideDots; ++i) {
        rt::Ref<rt::GameObject> dot = Child("dot" + std::to_string(i), guide, {});
        dot->AddComponent<rt::SpriteRenderer>()->SetSortingOrder(10);
        dot->SetActive(false);
        dots.push_back(dot);
    }

    rt::Ref<PuzzleCtrl> pc = Child("PuzzleCtrl", root, {})->AddComponent<PuzzleCtrl>();
    pc->viewCamera = camera;
    pc->grid = grid;
    pc->shooterBoard = shooterBoard;
    pc->currentPosition = current;
    pc->nextPosition = next;
    pc->thirdPosition = third;
    pc->fourthPosition = fourth;
    pc->dinoSpine = dino;
    pc->dropPosition = floor;
    pc->playCurtain = curtain;
    pc->directions = std::move(dots);
    pc->scoreText = scoreText;
    pc->LevelText = levelText;
    pc->scoreProgress = starBar;
    pc->fireComboProgress = fireGauge;
    pc->beamComboProgress = beamGauge;
    pc->itemForm = itemForm;
    pc->btnCancel = btnCancel;
    pc->minX = -wallX;
    pc->maxX = wallX;
    return pc;
}

}  // namespace PuzzleLayout
