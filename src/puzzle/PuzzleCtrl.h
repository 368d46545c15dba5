#pragma once
// The level controller of one play screen: the level, the move counts, the game state, the
// shooter queue, the per-turn score values and the events the screens subscribe to.
//
// This header fixes the surface the rules, the screens and the shooter call; the turn loop,
// the shot path, matching, pops, drops and the score sequence fill it in. Members declared
// here without a body are defined by that work.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "data/Level.h"
#include "data/Package.h"
#include "puzzle/BubbleGrid.h"
#include "puzzle/BubbleHandler.h"
#include "puzzle/BubbleKinds.h"
#include "puzzle/ScoreInfo.h"
#include "runtime/kernel/Event.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"
#include "util/Point.h"

enum class GAMESTATE : int32_t { PENDING = 0, PLAY = 1, PAUSE = 2, FINAL = 3, OVER = 4 };
enum class ShooterState : int32_t { Stay = 0, Move = 1, Park = 2, None = 3 };
enum class BallChangeState : int32_t { None = 0, Change = 1 };
enum class PUMP_STATE : int32_t { PLAY = 0, IDLE = 1, WAIT = 2, DROP = 3, MATCH = 4, CLOUD = 5, SPIKE = 6, END = 7, CLEAR = 8, FAIL = 9 };

const char* ToString(GAMESTATE state);

class PuzzleCtrl;
class BubbleProgress;
class ComboProgress;
class ChangeShine;
namespace rt {
class Camera;
class TextMesh;
class Animator;
}  // namespace rt

// The landing target of the current shot.
struct ParkingStateInfo {
    rt::Vec3 destPosition{};
    Point destPoint{};
};

// One state of the turn loop: Next does the state's work for this frame and answers the state
// for the next frame (itself to stay).
class GamePump {
public:
    virtual ~GamePump() = default;
    virtual PUMP_STATE State() const = 0;
    virtual GamePump* Next() = 0;
    virtual void ResetPump() {}
    // The active controller (Coordinate's play or challenge controller).
    static PuzzleCtrl* PC();
    GamePump* GetNextPhaseOfEnd();
};

class IdlePump : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::IDLE; }
    GamePump* Next() override;
};

class MatchPump : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::MATCH; }
    GamePump* Next() override;
    void ResetPump() override;
    void SetUnlinkBubbles(std::vector<rt::Ref<BubbleHandler>> list) { dropBubbles = std::move(list); }
    const std::vector<rt::Ref<BubbleHandler>>& GetUnlinkBubbles() const { return dropBubbles; }
    std::vector<rt::Ref<BubbleHandler>> dropBubbles;
    bool isWait = false;
    float returnPopTime = 0;
};

class CloudPump : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::CLOUD; }
    GamePump* Next() override;
    void ResetPump() override;
    bool isWait = false;
    float waitTime = 0;
};

class SpikePump : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::SPIKE; }
    GamePump* Next() override;
};

class EndPump : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::END; }
    GamePump* Next() override;
    void ResetPump() override;
    float waitTime = 0;
    bool isWait = false;
    bool finished = false;
};

class ClearPump : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::CLEAR; }
    GamePump* Next() override;
    void ResetPump() override;
    void SetWaitTime(bool wait, float time) {
        isWait = wait;
        waitTime = time;
    }
    bool isWait = false;
    float waitTime = 0;
};

class FailPump : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::FAIL; }
    GamePump* Next() override;
};

// The controller's random draws (drop targets, colours, cheer words); tests seed it.
class PuzzleRandom {
public:
    explicit PuzzleRandom(uint32_t seed = std::random_device{}()) : engine_(seed) {}
    void Seed(uint32_t seed) { engine_.seed(seed); }
    // Uniform in [min, max].
    float Range(float min, float max) { return std::uniform_real_distribution<float>(min, max)(engine_); }
    // Uniform in [min, max); min when the range is empty.
    int32_t Range(int32_t min, int32_t max) {
        return max <= min ? min : std::uniform_int_distribution<int32_t>(min, max - 1)(engine_);
    }

private:
    std::mt19937 engine_;
};

// Static operations on the level data.
struct LevelInfo {
    static Data::Level* NextLevel(Data::Package* package, const Data::Level* level);
    static Data::Level* PrevLevel(Data::Package* package, const Data::Level* level);
};

class PuzzleCtrl : public rt::Component {
    RT_COMPONENT(PuzzleCtrl, rt::Component, "PuzzleCtrl")
public:
    using View = rt::Ref<BubbleHandler>;
    using Views = std::vector<View>;
    using Steps = std::vector<Views>;          // an area: views grouped by ring or stage
    using ReturnTime = std::function<void(float)>;
    using Report = BubbleHandler::Report;      // (view, points) of a pop, drop or clear routine

    PuzzleCtrl();
    ~PuzzleCtrl() override;

    // --- events (raised only when they have a subscriber) --------------------------------
    rt::Event<int32_t> onRemainCount;
    rt::Event<int32_t> onMoveLeft;
    rt::Event<int32_t> onClearRemainCount;
    rt::Event<> onPuzzleClearStart;
    rt::Event<std::shared_ptr<ScoreInfo>> onPuzzleClear;
    rt::Event<std::string, bool> onUseItem;
    rt::Event<> onPuzzleFail;
    rt::Event<> onPuzzleReady;
    rt::Event<> onItemReset;
    rt::Event<bool> onFireReset;
    rt::Event<> onBoosterFire;
    rt::Event<> onBoosterBeam;
    rt::Event<> onClearAnimation;
    rt::Event<int32_t, rt::Vec3, float, int32_t> onQuestPoint;  // count, position, delay, colour

    // --- scene references (set when the scene is built; the controller only reads them) ---
    rt::Ref<rt::Camera> viewCamera;
    rt::Ref<rt::GameObject> playCurtain;
    rt::Ref<BubbleGrid> grid;
    rt::Ref<rt::GameObject> dinoSpine;
    rt::Ref<rt::GameObject> shooterBoard;
    std::vector<rt::Ref<rt::GameObject>> directions;
    rt::Ref<rt::TextMesh> scoreText;
    rt::Ref<BubbleProgress> scoreProgress;
    rt::Ref<ComboProgress> fireComboProgress, beamComboProgress;
    rt::Ref<ChangeShine> changeShine;
    rt::Ref<rt::GameObject> currentPosition, nextPosition, thirdPosition, fourthPosition;
    rt::Ref<rt::GameObject> btnCancel, itemForm;
    rt::Ref<rt::TextMesh> LevelText;
    std::vector<std::string> normalBallSprites, specialBallSprites;
    std::string guildLineSprite;
    rt::Ref<rt::GameObject> dropPosition;
    bool isUnlockFire = false, isUnlockLightning = false, isUnlockRainbow = false, isUnlockBeam = false;

    // --- state -------------------------------------------------------------------------------
    Data::Level* currentLevel = nullptr;
    bool isChallenge = false;
    GAMESTATE state = GAMESTATE::PENDING;  // read and written through State()/SetState()
    ShooterState shooterState = ShooterState::Stay;
    BallChangeState ballChangeState = BallChangeState::None;
    int32_t remainCount = 0;
    int32_t moveCount = 0;
    int32_t clearRemainCount = 0;
    int32_t tryCount = 0;
    bool IsStart = false;
    bool isTryBoardPosition = false;
    bool hasFireBubble = false;
    bool hasBeamBubble = false;
    std::shared_ptr<ScoreInfo> scoreInfo = std::make_shared<ScoreInfo>();
    View shooter, nextShooter, thirdShooter, fourthShooter, itemShooter, moveShooter;
    std::shared_ptr<Data::Bubble> shooterBubble, nextShooterBubble, thirdShooterBubble, fourthShooterBubble;
    rt::Vec3 shooterDirection{}, prevShooterDirection{};
    float minX = -5.0f, maxX = 5.0f;
    float nextScale = 0.8f, thirdScale = 0.7f, fourthScale = 0.6f;
    int32_t boosterComboCount = 7;
    int32_t boosterDropCount = 20;
    int32_t calculateColorLineCount = 9;
    float matchAniTime = 0.08f;
    int32_t reflectCount = 0;
    int32_t commonShootCount = 0;
    int32_t shooterBubbleCreateCount = 0;
    int32_t directionCount = 0;
    std::vector<rt::Vec3> movePaths;
    std::vector<int32_t> bounceSound;
    std::vector<int32_t> colorList, shooterColorList;
    ParkingStateInfo parkingStateInfo;
    Views clearBubbles;
    std::vector<rt::Ref<rt::GameObject>> guideAreas;
    std::vector<std::pair<rt::Routine, View>> dropCoroutines, clearCoroutines;  // running animation, its view
    bool enabledPump = false;
    PuzzleRandom random;

    // The turn-loop states, one of each for the controller's life; pump names the current one.
    GamePump* pump = nullptr;
    std::unique_ptr<IdlePump> idlePump;
    std::unique_ptr<MatchPump> matchPump;
    std::unique_ptr<CloudPump> cloudPump;
    std::unique_ptr<SpikePump> spikePump;
    std::unique_ptr<EndPump> endPump;
    std::unique_ptr<ClearPump> clearPump;
    std::unique_ptr<FailPump> failPump;

    // --- kind sets (depend on nothing but their arguments) ------------------------------------
    static bool IsColorType(int32_t type);
    static bool IsDestroyType(int32_t type);
    static bool IsMatchableWithoutColor(int32_t type);
    static bool IsSpecialBubble(int32_t type);
    static bool IsItemBubble(int32_t type);
    static bool IsSpikeBubble(int32_t type);
    static bool IsWoodBubble(int32_t type);
    static bool IsFireBubble(int32_t type);
    static bool IsBeamBubble(int32_t type);
    static bool IsRainbowBubble(int32_t type);
    static bool IsLightningBubble(int32_t type);
    static bool IsChargingBubble(int32_t type);
    static bool IsMatchTarget(const BubbleHandler& bubble, int32_t matchColor);
    static bool IsMatchTarget(const Data::Bubble& bubble, int32_t matchColor);

    // --- geometry helpers ------------------------------------------------------------------
    // Distance from c to the straight line through a and b (the triangle's height over ab).
    static float CalcDistance(rt::Vec3 a, rt::Vec3 b, rt::Vec3 c);
    // Where a combo text shows for a list of bubble positions.
    static rt::Vec3 GetComboPosition(const std::vector<rt::Vec3>& positions);

    // --- level set-up, board scroll, moves (PuzzleLevel.cpp) --------------------------------
    GAMESTATE State() const { return state; }
    void SetState(GAMESTATE value);
    GamePump* Pump() const { return pump; }
    void SetPump(GamePump* value) { pump = value; }
    int32_t MoveCount() const { return moveCount; }
    int32_t RemainCount() const { return clearRemainCount; }
    void LoadLevel(Data::Level* level, bool isAddBeam, bool isChallenge);
    void InitInfo(bool isAddBeam);
    void InitShooter();
    void GenerateBoard();
    void InitClearBubbles();
    void GameStart();
    void AddMove(int32_t count);
    void ContinueGame();
    void InitAddMove(int32_t count);
    void BoardPosition(bool isStart, ReturnTime returnTime);
    rt::Task CoBoardPosition(bool isStart, ReturnTime returnTime);
    rt::Task CoAnimateRemainCount(int32_t change);
    View GetGridPointObject(const Point& point) const;

private:
    // Gives a view back to the pool unless the pool already has it; empties the field.
    void ReleaseView(View& view);
    // onRemainCount and onMoveLeft with the moves left.
    void RaiseRemainCount();
    // The level's colour list and star scores (empty when the level gives none).
    std::vector<int32_t> LevelColors() const;
    std::vector<int32_t> LevelStarScores() const;

public:

    // --- turn loop (PuzzlePump.cpp) ------------------------------------------------------------
    rt::Task CoPump();
    void RestartPump();  // stops the routine "CoPump" and starts it again
    bool IsClear() const;
    bool IsFailLevel() const;
    bool IsOverMove() const;
    rt::Task CoWaitAnimation(rt::Ref<rt::Animator> animator);
    static bool AnimatorIsPlaying(const rt::Animator& animator);

    // --- aiming and guide line (PuzzleAim.cpp) ----------------------------------------------
    void MouseTouch();
    void SetShine();
    void MoveFast();
    void SetShooterDirection(rt::Vec3 touchPos, rt::Vec3 startPos);
    void DirectionMove(const View& shooter);
    void DirectionActive(bool isActive, const View& shooter = {});
    void GuideAreaActive(bool isActive);
    void ShowGuideArea(const Point& point, const View& shooter);
    void SetAimDisable();
    void TutorialGuide(rt::Vec3 position);
    // The dot sprite for the shooter's kind; the guide-line sprite for a kind or colour that the
    // sprite lists do not cover.
    const std::string& GuideSpriteName(const View& shooter) const;
    // Whether the touch's ray hits the play area: its nearest hit, or with anyHit any hit.
    bool IsTouchOnPlayArea(bool anyHit) const;
    // The first guide dot is shown.
    bool IsGuideShown() const;
    // A release may start a shot: a move or an item is there to shoot, the turn loop is idle and
    // the path found a free cell (a beam needs none).
    bool CanShoot(const View& shot) const;

    // --- shot path, flight and landing (PuzzleShot.cpp) ------------------------------------
    void SetDestPosition(const View& shooter);
    void Shoot();
    rt::Task CoShoot(float time);
    void Park();
    void BounceBubbles();
    void Bounce(const rt::Ref<rt::GameObject>& go, rt::Vec3 offset, int32_t count, float offsetFloat, float distance);
    // Where a path step from `from` to `to` crosses the wall it moves towards (walls from
    // `bottom` up); the zero vector for none. The guide and the shot share it.
    static rt::Vec3 WallCrossing(rt::Vec3 from, rt::Vec3 to, float minX, float maxX, float bottom);
    // Upper bound on the march's steps: an aim that hardly rises would otherwise march on and on.
    static constexpr int32_t MAX_PATH_STEPS = 20000;
    static constexpr int32_t MAX_REFLECTIONS = 20;
    // The last path found a free cell to land in.
    bool hasDestination = false;
    // The cell of each point of movePaths (kept so that a path computation allocates nothing).
    std::vector<Point> pathCells;
    // The kind of the last shot, taken when it starts: its view may have popped and gone back to
    // the pool (and out again) by the time the turn's end asks what was shot.
    int32_t moveShooterType = -1;

    // --- shooter queue (PuzzleShooter.cpp) --------------------------------------------------
    void GenerateShooter(bool startGame, bool isChangeBallState);
    void CreateShooter(bool startGame, const std::vector<int32_t>& colors, bool isChangeBallState);
    void CreateNextShooter(bool startGame, const std::vector<int32_t>& colors, bool bEdge);
    void CheckRemainShooter();
    void SetReadyEffect(const View& bubble, bool isActive);
    void BallChange();

private:
    // The colour of a new queue bubble: the level's next start colour while some are left,
    // else a uniform draw from `colors`.
    int32_t DrawShooterColor(const std::vector<int32_t>& colors);
    // A uniform draw from `colors` (all six colours, with a warning, when empty), recorded in
    // the colour history.
    int32_t DrawUniformColor(const std::vector<int32_t>& colors);
    // A pooled view for a queue slot at the anchor, under the shooter board.
    View TakeShooterView(const rt::Ref<rt::GameObject>& anchor);
    // The local scale of a slot (0 current ... 3 fourth).
    float SlotScale(int32_t slot) const;
    // The path of a queue move: start, the midpoint shifted by `shift` (or `middle` when given),
    // end; the end keeps the moving view's z.
    static std::vector<rt::Vec3> SlotPath(rt::Vec3 start, rt::Vec3 end, rt::Vec2 shift, const rt::GameObject* middle,
                                          float z);

public:

    // --- items and boosters (PuzzleItems.cpp) ------------------------------------------------
    void BallFire(bool isActiveCancle);
    void BallLightning(bool isActiveCancle);
    void BallRainbow(bool isActiveCancle);
    void BallBeam(bool isActiveCancle);
    void BallItem(BubbleType kind, bool isActiveCancle);
    void CreateItemShooter(std::shared_ptr<Data::Bubble> initShooter, bool isActiveCancle);
    void ItemCancel();
    int32_t CurrentItemType() const;
    bool UseItem();
    void CheckBooster(const Views& dropBubbles);
    void SetBeamShooter();
    rt::Task CoCreateComboShooter(bool isBeam, bool isChangeBallState);
    void InitComboScore();
    // The item shot has landed: its view belongs to the board now, whose pop sequence gives it
    // back, so the queue restore after the turn must not give it back a second time.
    bool itemShotLanded = false;
    // A queue view from the pool under the shooter board: named, scaled, static, no collider.
    View TakeShooterView(rt::Vec3 position, float scale);

    // --- level end: clear bonus and fail (PuzzleLevelEnd.cpp) -------------------------------
    void ExecuteBonusTime();
    rt::Task CoClearAnimation();
    void Skip();
    void EndGame();
    void ExecuteFail();

private:
    // The report of one bonus bubble: its points while the bonus runs, its view back to the
    // pool, and for the last one the clear.
    Report ClearBonusReport(bool isLast);
    // Set once the clear has been reported for this attempt; the level set-up clears it.
    bool attemptEnded = false;

public:

    // --- matching (PuzzleMatch.cpp) ------------------------------------------------------------
    void Match(ReturnTime returnTime);
    bool IsMatchable(const View& bubble) const;
    Steps GetMatchArea(const View& bubble, int32_t matchColor, float offsetTime, bool isContainIceBubble,
                       const Views& nextMatchBubbles);
    Steps GetStepMatchBubble(const View& bubble, int32_t matchColor, bool isContainIceBubble);
    Steps GetColorTypeStepMatchBubbles(bool isMatch, const View& targetBubble, float offsetTime);
    std::vector<Point> GetBeamArea() const;
    static Views SortingByEffectTime(Views& list);
    Views GetMatchBubble(const View& bubble, int32_t matchColor) const;

    // --- pop sequence and special bubbles (PuzzlePop.cpp) -------------------------------------
    rt::Task CoMatch(Views nextMatchBubbles, int32_t soundIndex, float offsetTime, Views matchBubbles);
    rt::Task CoSpikeBubble(View spikeBubble);
    rt::Task CoWoodBubble();
    void SetIceBubble(const View& iceBubble);
    void ChangeMorphBubble(ReturnTime returnTime);
    void ChangeGhostBubble(ReturnTime returnTime);
    void ChangeSpikeBubble(ReturnTime returnTime);
    void SetRemainCloudState();
    void CloudBubble(ReturnTime returnTime);
    void ChangeShooterStateAfterMatch(const Views& dropBubbles);
    void SetRemainGhost();
    bool IsCollidingBubble(rt::Vec3 start, rt::Vec3 end) const;
    Views GetSpecialBubbles() const;
    void SetCloudState();

private:
    // Counts the bubble for the weekend quest and raises onQuestPoint when it counted; true then.
    bool RaiseQuestPoint(const BubbleHandler& bubble, int32_t color);
    // A colour of the level's list; all six, with a warning, when the list is empty.
    int32_t DrawLevelColor(const char* what);
    // The points of a wood hit shown over it ("BubbleScore" from the pool, when there is one).
    void ShowWoodScore(const BubbleHandler& wood);

public:

    // --- dropping and charging (PuzzleDrop.cpp) --------------------------------------------
    Views GetUnlinkBubbles();
    void Drop(const Views& dropBubbles);
    rt::Task CoDropBubble(Views dropBubbles, ReturnTime returnTime, bool isClear);
    rt::Task CoDropCoroutine(rt::Task dropCoroutine, View dropBubble);
    rt::Task CoClearCoroutine(rt::Task clearCoroutine, View clearBubble);
    rt::Task CoChargeBooster(View handler);

    // --- score and combos (PuzzleScore.cpp) --------------------------------------------------
    void SetPopCombo();
    void SetDropCombo();
    rt::Task CoPopComboAnimation(float returnTime);
    rt::Task CoDropComboAnimation(float returnTime);
    // Adds points to the attempt's score and refreshes the score counter and the star bar.
    void AddScore(int32_t points);
    void RefreshScore();
    // "{0:#,###}" with an invariant "," group separator, and "0" for 0.
    static std::string FormatScore(int32_t score);
    // The report every pop routine ends with: counts the points, then the view's fate.
    enum class ReportEnd { Release, Keep, Rebind };
    Report ScoreReport(ReportEnd end);

protected:
    void Awake() override;
    void Update() override;
};
