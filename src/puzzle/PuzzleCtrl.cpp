/*
 * Answers questions about bubble kinds, colours and positions for the rest of the controller. The
 * functions are static and work from their arguments alone, with no controller state read or
 * changed. Kinds arrive as raw integers and are tested against fixed sets.
 */
#include "puzzle/PuzzleCtrl.h"

#include <algorithm>
#include <cmath>

namespace {

// A number that matches no listed kind gives false, so unknown types belong to no set.
bool In(int32_t type, std::initializer_list<BubbleType> set) {
    for (BubbleType t : set)
        if (ToInt(t) == type) return true;
    return false;
}

using BT = BubbleType;

}  // namespace

bool PuzzleCtrl::IsColorType(int32_t type) {
    return In(type, {BT::Normal, BT::Morph, BT::Duo, BT::Chain, BT::GhostEnable, BT::GhostDisable, BT::Event, BT::Plus,
                     BT::Minus, BT::Paint, BT::Baby});
}

// GhostDisable is the one colour kind left out here: it has a colour but does not count as
// destroyable.
bool PuzzleCtrl::IsDestroyType(int32_t type) {
    return In(type, {BT::Normal, BT::Ice, BT::Morph, BT::Lightning, BT::Fire, BT::Rainbow, BT::Cloud, BT::Wood, BT::Duo,
                     BT::Beam, BT::Chain, BT::GhostEnable, BT::Magic, BT::Waterballoon, BT::Event, BT::Plus, BT::Minus,
                     BT::Paint, BT::Baby, BT::Carrot});
}

// These kinds are all in the destroy set and none is in the colour set. Ice and Carrot are
// destroyable yet in neither of the other two.
bool PuzzleCtrl::IsMatchableWithoutColor(int32_t type) {
    return In(type, {BT::Lightning, BT::Fire, BT::Rainbow, BT::Cloud, BT::Wood, BT::Beam, BT::Magic, BT::Waterballoon});
}

bool PuzzleCtrl::IsSpecialBubble(int32_t type) { return In(type, {BT::Lightning, BT::Fire, BT::Beam, BT::Magic}); }
bool PuzzleCtrl::IsItemBubble(int32_t type) { return In(type, {BT::Lightning, BT::Rainbow}); }
bool PuzzleCtrl::IsSpikeBubble(int32_t type) { return In(type, {BT::Spike, BT::SpikeEnable}); }
bool PuzzleCtrl::IsWoodBubble(int32_t type) { return type == ToInt(BT::Wood); }
bool PuzzleCtrl::IsFireBubble(int32_t type) { return type == ToInt(BT::Fire); }
bool PuzzleCtrl::IsBeamBubble(int32_t type) { return type == ToInt(BT::Beam); }
bool PuzzleCtrl::IsRainbowBubble(int32_t type) { return type == ToInt(BT::Rainbow); }
bool PuzzleCtrl::IsLightningBubble(int32_t type) { return type == ToInt(BT::Lightning); }
bool PuzzleCtrl::IsChargingBubble(int32_t type) { return In(type, {BT::Fire, BT::Beam}); }

bool PuzzleCtrl::IsMatchTarget(const Data::Bubble& bubble, int32_t matchColor) {
    // Only a Normal bubble can match by either half of a two-coloured code; other kinds must equal
    // matchColor exactly.
    if (bubble.t != ToInt(BT::Normal) || !BubbleColors::IsTwoColored(bubble.c)) return bubble.c == matchColor;
    return matchColor == BubbleColors::Low(bubble.c) || matchColor == BubbleColors::High(bubble.c);
}

bool PuzzleCtrl::IsMatchTarget(const BubbleHandler& bubble, int32_t matchColor) {
    return bubble.data && IsMatchTarget(*bubble.data, matchColor);
}

// Heron's formula gives the triangle's area, and twice the area over ab is the height. For a
// (0,0), b (4,0), c (0,3) the sides are 4, 5 and 3, s is 6, the product 36 and the result 12 / 4 =
// 3. Points a and b must differ, as their distance is the divisor.
float PuzzleCtrl::CalcDistance(rt::Vec3 a, rt::Vec3 b, rt::Vec3 c) {
    auto len = [](rt::Vec3 p, rt::Vec3 q) {
        const rt::Vec3 d = p - q;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    };
    const float ab = len(a, b), bc = len(b, c), ca = len(c, a);
    const float s = (ab + bc + ca) * 0.5f;
    // For a point on the line the product is zero in exact arithmetic but may come out a hair
    // below it; clamped, a dead-centre bubble is at distance 0 instead of NaN (and so is hit).
    const float product = std::max(0.0f, s * (s - ab) * (s - bc) * (s - ca));
    return 2.0f * std::sqrt(product) / ab;
}

rt::Vec3 PuzzleCtrl::GetComboPosition(const std::vector<rt::Vec3>& positions) {
    // These start values assume coordinates within 999 of zero. An empty list keeps them and
    // yields (0, 997.5, 0).
    float minX = 999.0f, maxX = -999.0f, minY = 999.0f;
    for (const rt::Vec3& p : positions) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
    }
    // The x is midway between the outermost bubbles, not their average: with x of -2, 3 and 4 and
    // a lowest y of 1, the result is (1, -0.5, 0).
    return {(minX + maxX) / 2.0f, minY - 1.5f, 0.0f};
}
