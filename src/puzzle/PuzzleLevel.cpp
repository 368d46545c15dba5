/*
 * Sets up a level attempt and runs what surrounds its turns. LoadLevel stores the level and
 * InitInfo resets the attempt: it stops leftover coroutines, returns old views to the pool, builds
 * board and queue, then starts the intro scroll and the idle pump. CoBoardPosition does both the
 * intro and later scrolls, and reports through onPuzzleReady, returnTime and onItemReset. Move
 * changes go through remainCount, with RaiseRemainCount telling the listeners.
 */
#include "puzzle/PuzzleCtrl.h"

#include "pool/VHPool.h"
#include "puzzle/BubbleProgress.h"
#include "puzzle/ScorePopups.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "ui/AnimateShine.h"
#include "util/Coordinate.h"

// Level set-up, the board scroll with its intro, added moves and the animated move count.

const char* ToString(GAMESTATE s) {
    switch (s) {
        case GAMESTATE::PENDING: return "PENDING";
        case GAMESTATE::PLAY: return "PLAY";
        case GAMESTATE::PAUSE: return "PAUSE";
        case GAMESTATE::FINAL: return "FINAL";
        case GAMESTATE::OVER: return "OVER";
    }
    // Reached by a value that has no case above; leaving out a default lets compilers warn when a
    // state is added without a name.
    return "?";
}

// The pumps are made once and live as long as the controller. InitInfo resets and reuses them, and
// the plain pointer `pump` refers to one of them without owning it.
PuzzleCtrl::PuzzleCtrl()
    : idlePump(std::make_unique<IdlePump>()),
      matchPump(std::make_unique<MatchPump>()),
      cloudPump(std::make_unique<CloudPump>()),
      spikePump(std::make_unique<SpikePump>()),
      endPump(std::make_unique<EndPump>()),
      clearPump(std::make_unique<ClearPump>()),
      failPump(std::make_unique<FailPump>()) {}

PuzzleCtrl::~PuzzleCtrl() = default;

void PuzzleCtrl::Awake() {
    // The screen this controller belongs to decides which one it is. Every screen is built (and
    // wakes) before any is current, so the current scene cannot tell; it is asked only for a
    // controller outside any screen.
    rt::Ref<rt::GameObject> screen = Scene::FindSceneRoot(gameObjectRef());
    if (!screen) screen = Scene::CurrentScene();
    // Any other screen name, or no screen at all, registers the controller as the challenge one. A
    // later controller of the same sort replaces the earlier.
    if (screen && screen->name() == Coordinate::PLAY_SCENE) Coordinate::PlayPC = rt::RefOf(this);
    else Coordinate::ChallengePC = rt::RefOf(this);
}

// Setting the present state again does nothing and logs nothing.
void PuzzleCtrl::SetState(GAMESTATE value) {
    if (value == state) return;
    rt::Log::Info(std::string("STATE CHANGED : ") + ToString(state) + " => " + ToString(value));
    state = value;
}

// Starts an attempt at the given level; a null level leaves the running attempt untouched. The
// plain pointer is kept, so the level must outlive its use here. It is stored before InitInfo,
// which reads moves, colours and bubbles through it. The caption counts from one: levelNumber 0
// reads Lv1.
void PuzzleCtrl::LoadLevel(Data::Level* level, bool isAddBeam, bool challenge) {
    if (!level) {
        rt::Log::Error("PuzzleCtrl.LoadLevel : no level to load");
        return;
    }
    currentLevel = level;
    isChallenge = challenge;
    if (LevelText) LevelText->SetText("Lv" + std::to_string(level->levelNumber + 1));
    InitInfo(isAddBeam);
}

// Brings the controller back to the start of currentLevel, whatever state the last attempt ended
// in. The order matters: old coroutines and views go first, then board and queue are built, and
// the intro and pump start last.
void PuzzleCtrl::InitInfo(bool isAddBeam) {
    // What the previous attempt left running (the bonus, falls, bonus bubbles) stops here,
    // views and all.
    StopCoroutine("CoClearAnimation");
    for (auto* running : {&dropCoroutines, &clearCoroutines}) {
        for (auto& [routine, view] : *running) {
            // Stopped before its view is given back, so that no coroutine goes on moving a view
            // the pool may hand out again.
            StopCoroutine(routine);
            if (view && VHPool::IsOccupied(view->gameObjectRef())) VHPool::Abandon(view->gameObjectRef());
        }
        running->clear();
    }

    // A new object rather than a cleared one: whoever still holds the old pointer keeps the old
    // attempt's figures.
    scoreInfo = std::make_shared<ScoreInfo>();
    if (scoreText) scoreText->SetText("0");

    tryCount = 0;
    reflectCount = 0;
    commonShootCount = 0;
    moveCount = 0;
    shooterBubbleCreateCount = 0;
    IsStart = true;
    // A level without a board condition starts with no moves.
    remainCount = currentLevel && currentLevel->boardCondition ? currentLevel->boardCondition->moveCount : 0;
    hasFireBubble = false;
    hasBeamBubble = false;
    enabledPump = false;
    attemptEnded = false;
    SetState(GAMESTATE::PENDING);
    ballChangeState = BallChangeState::None;

    if (scoreProgress) scoreProgress->Init(LevelStarScores());

    colorList.clear();
    shooterColorList.clear();

    SetShooterDirection({0, 1, 0}, {0, 0, 0});

    // Limits for a bubble's centre, half a cell inside the board's edges. With 11 cells of width 1
    // they are 0.5 - 5.5 = -5 and 5.5 - 0.5 = 5.
    minX = Coordinate::sizeX * 0.5f - Coordinate::sizeX * static_cast<float>(Coordinate::width) * 0.5f;
    maxX = Coordinate::sizeX * static_cast<float>(Coordinate::width) * 0.5f - Coordinate::sizeX * 0.5f;

    // Must come before GenerateBoard: InitShooter asks the grid which shots have landed, and
    // GenerateBoard sets the grid up afresh.
    InitShooter();
    GenerateBoard();

    if (btnCancel) btnCancel->SetActive(false);
    if (itemForm) itemForm->SetActive(true);

    GenerateShooter(true, true);
    // Placed after the buttons are reset, since it hides the item form again, and before the
    // intro, which sets shooterState to None and would make BallItem return at once.
    if (isAddBeam) BallBeam(false);

    // Undoes the last attempt's scroll; the intro offsets the board from where it stands.
    if (grid) grid->transform().SetLocalPosition({0, 0, 0});
    BoardPosition(true, {});

    DirectionActive(false);
    GuideAreaActive(false);

    idlePump->ResetPump();
    matchPump->ResetPump();
    failPump->ResetPump();
    pump = idlePump.get();
    RestartPump();
}

// The field is emptied in either case, so the caller is left with no stale reference.
void PuzzleCtrl::ReleaseView(View& view) {
    // A view the pool already has back (or handed out again since) is not given back twice.
    if (view && VHPool::IsOccupied(view->gameObjectRef())) VHPool::Abandon(view->gameObjectRef());
    view.reset();
}

// Empties all queue and shot fields, giving each view back at most once.
void PuzzleCtrl::InitShooter() {
    // A shot that has landed belongs to the board, which gives its views back itself.
    for (View* slot : {&shooter, &nextShooter, &thirdShooter, &fourthShooter, &moveShooter, &itemShooter})
        if (*slot && grid && grid->Get((*slot)->cell()) == *slot) slot->reset();
    for (View* slot : {&shooter, &nextShooter, &thirdShooter, &fourthShooter, &moveShooter, &itemShooter}) {
        View view = *slot;
        // One view may sit in two fields (the shot is also the current slot's); all of them are
        // emptied, the view given back once.
        for (View* other : {&shooter, &nextShooter, &thirdShooter, &fourthShooter, &moveShooter, &itemShooter})
            if (other != slot && *other == view) other->reset();
        ReleaseView(*slot);
    }
}

// Rebuilds the board from the level's records. Views left from the last clear are returned even
// without a grid, a level without bubbles gives an empty board, and null records are skipped.
void PuzzleCtrl::GenerateBoard() {
    InitClearBubbles();
    if (!grid) return;
    grid->Init();
    if (!currentLevel || !currentLevel->bubbles) return;
    const std::vector<int32_t> colors = LevelColors();
    for (const auto& record : *currentLevel->bubbles)
        if (record) grid->Create(*record, colors, false);
}

void PuzzleCtrl::InitClearBubbles() {
    for (View& view : clearBubbles) ReleaseView(view);
    clearBubbles.clear();
}

void PuzzleCtrl::GameStart() { SetState(GAMESTATE::PLAY); }

// Adds moves during play and fills the slots they open. Outside Stay the call is ignored and the
// moves are not added. From 0 moves, adding 5 creates the current and next bubbles, adding 1 just
// the current; from 1 move only next is missing; from 2 up both exist.
void PuzzleCtrl::AddMove(int32_t count) {
    if (shooterState != ShooterState::Stay) return;
    const int32_t before = remainCount;
    const int32_t after = before + count;
    remainCount = after;
    RaiseRemainCount();

    const std::vector<int32_t> colors = grid ? grid->GetRemainColor(calculateColorLineCount) : std::vector<int32_t>{};
    if (before == 0 && after > 0) {
        CreateShooter(true, colors, true);
        if (after > 1) CreateNextShooter(true, colors, false);
    } else if (before == 1 && after > 1) {
        CreateNextShooter(true, colors, false);
    }
    // The current bubble needs one move left to be shown, the next one two.
    if (shooter) shooter->gameObject().SetActive(remainCount > 0);
    if (nextShooter) nextShooter->gameObject().SetActive(remainCount > 1);
    shooterState = ShooterState::Stay;
}

// Goes on with the present attempt: unlike InitInfo it keeps moves, score and board and resets no
// pump. The idle pump is chosen before RestartPump runs.
void PuzzleCtrl::ContinueGame() {
    enabledPump = false;
    pump = idlePump.get();
    SetState(GAMESTATE::PLAY);
    RestartPump();
}

// Adds moves in any shooter state and, unlike AddMove, creates no bubbles for them.
void PuzzleCtrl::InitAddMove(int32_t count) {
    remainCount += count;
    RaiseRemainCount();
}

// Both events carry the new total, not the change.
void PuzzleCtrl::RaiseRemainCount() {
    if (!onRemainCount.empty()) onRemainCount.Invoke(remainCount);
    if (!onMoveLeft.empty()) onMoveLeft.Invoke(remainCount);
}

// Returns a copy, empty when any link from the level to its colours is missing.
std::vector<int32_t> PuzzleCtrl::LevelColors() const {
    if (currentLevel && currentLevel->boardCondition && currentLevel->boardCondition->color)
        return *currentLevel->boardCondition->color;
    return {};
}

std::vector<int32_t> PuzzleCtrl::LevelStarScores() const {
    if (currentLevel && currentLevel->boardCondition && currentLevel->boardCondition->starScore)
        return *currentLevel->boardCondition->starScore;
    return {};
}

void PuzzleCtrl::BoardPosition(bool isStart, ReturnTime returnTime) {
    StartCoroutine(CoBoardPosition(isStart, std::move(returnTime)));
}

// Scrolls the board to its resting height, with the shooter board and mascot rising too at the
// start of a level. Without a grid it ends at once, and neither returnTime nor the events are
// called.
rt::Task PuzzleCtrl::CoBoardPosition(bool isStart, ReturnTime returnTime) {
    if (!grid) co_return;
    const float sizeY = Coordinate::sizeY;
    if (isStart) {
        // World y -28 lies below the view, whose lower edge is at -5 - 12 = -17 in the built
        // layout.
        if (dinoSpine) dinoSpine->transform().SetPosition({-3, -28, 0});
        shooterState = ShooterState::None;
    }

    isTryBoardPosition = false;
    const int32_t h = grid->GetHighY();
    rt::Vec3 target{0, 0, 0};
    if (h >= 8) {
        // Lifts a deep board so that its last row rests 7.6 rows below the parent: h = 10 moves it
        // up 2.4 rows, h = 8 just 0.4. Up to h = 7 the target stays at zero.
        target = {0, (static_cast<float>(h) - 7.6f) * sizeY, 0};
        movePaths.clear();
        bounceSound.clear();
    }
    grid->SetIceShine(h);

    rt::Transform& board = grid->transform();
    // The intro starts 15 rows low. The distance is measured afterwards and so includes this: with
    // h = 10 the board travels 17.4 rows.
    if (isStart) board.SetLocalPosition(board.localPosition() + rt::Vec3{0, -15.0f * sizeY, 0});

    const float d = rt::Vec3::Distance(board.localPosition(), target);
    float duration = 0;
    if (isStart) {
        duration = d / 10.0f;
    } else {
        // An eighth of a second per unit, so 4 units take half a second; the intro above covers 10
        // units a second.
        duration = d * 0.125f;
        co_await rt::WaitSeconds{0.1f};
        // The grid may have gone during the wait.
        if (!grid) co_return;
    }

    if (isStart) {
        // The same resting place PuzzleLayout gives the shooter board, with the mascot 3 units
        // lower; the values must change together.
        const float anchorY = -14.1f * sizeY;
        if (shooterBoard) {
            rt::Transform& sb = shooterBoard->transform();
            rt::Vec3 p = sb.position();
            // Starts as far below the lowered board as it will rest below the parent: 29.1 rows
            // down, climbing 15.
            p.y = board.position().y + sizeY * -14.1f;
            sb.SetPosition(p);
            rt::Tweens::LocalMove(sb, {0, anchorY, 0}, duration);
        }
        if (dinoSpine) {
            rt::Transform& dino = dinoSpine->transform();
            rt::Tweens::LocalMove(dino, {dino.position().x, anchorY - 3.0f, 0}, duration);
        }
    }
    rt::Tweens::LocalMove(grid->transform(), target, duration).SetEase(rt::Ease::OutQuad);

    // Goes on half a second before the scroll ends: a scroll of 1.5 seconds waits 1.0. One of a
    // second or less does not wait, so the calls below come while it is still moving.
    if (duration > 1.0f) co_await rt::WaitSeconds{duration - 0.5f};

    // The end of any scroll also ends a sped-up intro.
    rt::Time::SetTimeScale(1.0f);
    if (isStart && !onPuzzleReady.empty()) onPuzzleReady.Invoke();
    IsStart = false;
    if (returnTime) returnTime(0);
    if (changeShine) changeShine->StartAnimation();
    if (!onItemReset.empty()) onItemReset.Invoke();
}

// Shows a change already made to remainCount; `change` only feeds the pop-up. If the pool has no
// pop-up to give, the listeners are still told.
rt::Task PuzzleCtrl::CoAnimateRemainCount(int32_t change) {
    if (remainCount < 0) remainCount = 0;
    co_await rt::WaitSeconds{0.3f};
    if (auto popup = VHPool::GetItem<RemainPlusMinusHandler>(RemainPlusMinusHandler::POOL_NAME, currentPosition)) {
        popup->transform().SetLocalPosition({0, 1, -50});
        popup->SetData(change);
    }
    RaiseRemainCount();
    CheckRemainShooter();
}

PuzzleCtrl::View PuzzleCtrl::GetGridPointObject(const Point& p) const { return grid ? grid->Get(p) : View{}; }

// Steps by num, the level's index in its package, not by levelNumber. In a package of 5, num 3
// leads to index 4 and num 4 to null. The package keeps ownership of the result.
Data::Level* LevelInfo::NextLevel(Data::Package* package, const Data::Level* level) {
    if (!package || !level || !package->levels) return nullptr;
    const auto& levels = *package->levels;
    const size_t next = static_cast<size_t>(level->num) + 1;
    // The sign needs its own test: -1 turned into size_t and raised by one wraps to 0, which would
    // pass the range check.
    if (level->num < 0 || next >= levels.size()) return nullptr;
    return levels[next].get();
}

Data::Level* LevelInfo::PrevLevel(Data::Package* package, const Data::Level* level) {
    if (!package || !level || !package->levels) return nullptr;
    const auto& levels = *package->levels;
    // num may equal the size, since the index used is one less: with 5 levels, num 5 gives the
    // last level, while 0 has none before it.
    if (level->num <= 0 || static_cast<size_t>(level->num) > levels.size()) return nullptr;
    return levels[static_cast<size_t>(level->num) - 1].get();
}
