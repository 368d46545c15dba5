#pragma once
// The level controller of one play screen: the level, the move counts, the game state, the
// shooter queue, the per-turn score values and the events the screens subscribe to.
//
// This header fixes the surface the rules, the screens and the shooter call; the turn loop,
// the shot path, matching, pops, drops and the score sequence fill it in. Members declared
// here without a body are defined by that work.
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "data/Level.h"
#include "puzzle/BubbleGrid.h"
#include "puzzle/BubbleHandler.h"
#include "puzzle/BubbleKinds.h"
#include "runtime/kernel/Event.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"

enum class GAMESTATE : int32_t { PENDING = 0, PLAY = 1, PAUSE = 2, FINAL = 3, OVER = 4 };

class PuzzleCtrl : public rt::Component {
    RT_COMPONENT(PuzzleCtrl, rt::Component, "PuzzleCtrl")
public:
    using View = rt::Ref<BubbleHandler>;

    // --- events --------------------------------------------------------------------------
    rt::Event<int32_t> onRemainCount;
    rt::Event<int32_t> onMoveLeft;
    rt::Event<int32_t> onClearRemainCount;
    rt::Event<> onPuzzleClearStart;
    rt::Event<> onPuzzleClear;  // the score record is read from scoreInfo by the subscriber
    rt::Event<std::string, bool> onUseItem;
    rt::Event<> onPuzzleFail;
    rt::Event<> onPuzzleReady;
    rt::Event<> onItemReset;
    rt::Event<bool> onFireReset;
    rt::Event<> onBoosterFire;
    rt::Event<> onBoosterBeam;
    rt::Event<> onClearAnimation;
    rt::Event<int32_t, rt::Vec3, float, int32_t> onQuestPoint;  // count, position, delay, colour

    // --- fields ----------------------------------------------------------------------------
    rt::Ref<BubbleGrid> grid;
    Data::Level* currentLevel = nullptr;
    bool isChallenge = false;
    GAMESTATE state = GAMESTATE::PENDING;
    int32_t remainCount = 0;
    int32_t moveCount = 0;
    int32_t clearRemainCount = 0;
    int32_t tryCount = 0;
    bool IsStart = false;
    bool hasFireBubble = false;
    bool hasBeamBubble = false;
    bool isUnlockFire = false, isUnlockLightning = false, isUnlockRainbow = false, isUnlockBeam = false;
    View shooter, nextShooter, thirdShooter, fourthShooter, itemShooter, moveShooter;
    float minX = -5.0f, maxX = 5.0f;
    float nextScale = 0.8f, thirdScale = 0.7f, fourthScale = 0.6f;
    int32_t boosterComboCount = 7;
    int32_t boosterDropCount = 20;
    int32_t calculateColorLineCount = 9;
    float matchAniTime = 0.08f;
    int32_t reflectCount = 0;
    int32_t commonShootCount = 0;
    int32_t shooterBubbleCreateCount = 0;
    std::vector<int32_t> colorList, shooterColorList;
    std::vector<View> clearBubbles;
    std::vector<std::pair<rt::Routine, View>> dropCoroutines, clearCoroutines;  // running animation, its view
    bool enabledPump = false;

    // Per-turn score values, cleared at every landing.
    int32_t popScore = 0;
    int32_t dropScore = 0;
    std::vector<rt::Vec3> popComboPositions;
    std::vector<rt::Vec3> dropComboPositions;
    std::vector<View> matchBubbles;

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

    // --- turn operations (filled in by the rules and shooter work) ------------------------
    void InitComboScore();
    void CheckBooster(const std::vector<View>& dropBubbles);
    void CheckRemainShooter();
};
