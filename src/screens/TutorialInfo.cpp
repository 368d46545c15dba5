/*
 * Holds the tutorial's wording and pointer settings as one constant table and finds a row by level
 * and step. Two small builders fill in what message boxes and cards have in common, so a row
 * spells out just what differs. The table is built when it is first asked for, and lookups hand
 * out pointers into it, so its rows must stay where they are for as long as the program runs.
 */
#include "screens/TutorialInfo.h"

#include <utility>

// Five of the parameters are strings, so two swapped arguments still compile; keep the order in
// step with the builders below.
TutorialInfo::Tutorial::Tutorial(int32_t num_, int32_t step_, std::string popupType_, std::string spriteName_,
                                 std::string title_, std::string message_, std::string arrowType_,
                                 ArrowDirection arrowDirection_, bool isFinger_, Point point_, bool isMask_,
                                 int32_t maskSize_, bool isShowBg_, float posY_)
    : num(num_),
      step(step_),
      popupType(std::move(popupType_)),
      spriteName(std::move(spriteName_)),
      title(std::move(title_)),
      message(std::move(message_)),
      arrowType(std::move(arrowType_)),
      arrowDirection(arrowDirection_),
      isFinger(isFinger_),
      point(point_),
      isMask(isMask_),
      maskSize(maskSize_),
      isShowBg(isShowBg_),
      posY(posY_) {}

namespace {

using T = TutorialInfo::Tutorial;
using D = ArrowDirection;

// A message box step.
T Small(int32_t num, int32_t step, const char* message, const char* arrowType, D direction, bool finger, bool mask,
        bool bg, float posY) {
    // The mask size of 2 makes the popup scale its spotlight by 2 x 2 = 4, so the window's 0.32
    // radius becomes 1.28 in the pointer's units.
    return T(num, step, "small", "", "", message, arrowType, direction, finger, Point(0, 0), mask, 2, bg, posY);
}

// A card step: title, picture and message, pointing at nothing.
T Full(int32_t num, int32_t step, const char* sprite, const char* title, const char* message,
       const char* arrowType = "null") {
    // "null" is not the "none" the popup tests for, so it still calls StartArrow; the direction
    // None then makes that call stop the arrow. The same holds for a card that names a target.
    return T(num, step, "full", sprite, title, message, arrowType, D::None, false, Point(0, 0), false, 1, true, 0);
}

std::vector<T> Build() {
    // Each '\n' in a small step's message makes its box taller: one line gives 0.45 + 0.42 + 0.4 =
    // 1.27, two give 1.69. Of the finger rows, "guide" and "guide2" choose the path the finger
    // follows.
    return {
        Small(1, 0, "Tap to pop bubbles!", "guide", D::None, true, false, false, 5.5f),
        Small(2, 1, "If you dropped 20+ bubbles,\nyou can get the bomb!", "fire", D::Down, false, true, true, 2),
        Small(2, 2, "The bomb explodes\nnearby bubbles!", "shooter", D::None, false, true, true, 2),
        Small(3, 0, "Tap here to switch bubbles!", "switch", D::Down, false, true, true, 2),
        Small(4, 0, "Bounce off walls\nto pop the bubbles!", "guide2", D::None, true, false, false, 5.5f),
        Small(6, 3, "If you made 7 combo,\nyou can get the beam shot!", "beam", D::Down, false, true, true, 2),
        Small(6, 4, "The beam shot blasts\neverything in its way", "shooter", D::None, false, true, true, 2),
        Full(11, 0, "metal-bubble-tutorial", "Check It!", "Metal Bubbles can't be popped.\nTry to drop it!"),
        Small(12, 0, "New item, Rainbow is unlocked.\nUnlimited use on this level only.", "rainbow", D::Down, false,
              true, true, 2),
        Full(12, 5, "rainbowbubble-tutorial", "New item!", "Rainbow Bubbles can be\nmatched with any color!"),
        Small(12, 6, "Don't forget to use the item!", "rainbow", D::Down, false, true, true, 2),
        Small(19, 0, "New item, Lightning is unlocked.\nUnlimited use on this level only.", "lightning", D::Down, false,
              true, true, 2),
        Full(19, 5, "tutorial-lightning", "New item!", "Lightning Bubbles remove\na row of bubbles when popped!",
             "lightning"),
        Small(19, 6, "Don't forget to use the item!", "lightning", D::Down, false, true, true, 2),
        Full(31, 0, "frozen-bubble-tutorial", "Check It!",
             "Pop bubbles next to\nFrozen Bubble to reveal\nbubbles of the same color!"),
        Full(71, 0, "portalbubblepurple-tutorial", "Check It!",
             "Black holes suck unmatched\nbubbles that are shot close to it."),
        Full(131, 0, "question-bubble-tutorial", "Check It!", "Morph Bubbles change color\nevery move!"),
        Full(221, 0, "character-bubble-tutorial", "Check It!", "When the ghosts are\ntransparent you can't match it!"),
        Full(281, 0, "cloud-bubble-tutorial", "Check It!",
             "Clouds can hold up other\nbubbles. Hit them to drop\neverything they're touching!"),
        Full(341, 0, "earth-bubble-tutorial", "Check It!",
             "Hit Wood Bubbles with\nany bubble to weaken\nand break it!"),
        Full(401, 0, "portalbubble-tutorial", "Check It!",
             "Check out the Switch black hole!\nIt becomes dangerously\nsucking every other shot!"),
        Full(521, 0, "minus-bubble-tutorial", "Check It!", "Don't Pop the (-) Bubble\nor you will lose 2 moves!"),
        Full(571, 0, "plus-bubble-tutorial", "Check It!", "Pop the (+) Bubble\nto get 2 moves!"),
        Full(611, 0, "two-color-bubble-tutorial", "Check It!", "Duo Bubbles must be\nmatched twice."),
        Full(641, 0, "bubble-tutorial", "Check It!",
             "Pop a Paint Bubble to\nrandomly change the color\nof the bubbles around it!"),
    };
}

}  // namespace

const std::vector<TutorialInfo::Tutorial>& TutorialInfo::tutorials() {
    // A function-local static is initialised once, even if threads race to the first call, and
    // being const it never reallocates under a pointer already handed out.
    static const std::vector<Tutorial> table = Build();
    return table;
}

// The result points into the table, so the caller must not delete it.
const TutorialInfo::Tutorial* TutorialInfo::GetTutorial(int32_t num, int32_t step) {
    // Bound by reference because the address is returned; that of a copy would dangle. For (12, 5)
    // the scan passes nine rows, the last being (12, 0), and stops at the tenth.
    for (const Tutorial& t : tutorials())
        if (t.num == num && t.step == step) return &t;
    // Not every level starts at step 0: (2, 0) ends here, while (2, 1) and (2, 2) are found.
    return nullptr;
}
