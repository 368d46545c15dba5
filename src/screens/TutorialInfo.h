#pragma once
// The tutorial's fixed steps: for a shown level and a step number (the one the level controller
// sends with "ShowTutorial"), what the tutorial popup shows and where it points.
#include <cstdint>
#include <string>
#include <vector>

#include "util/Point.h"

enum class ArrowDirection : int32_t { Up = 0, Down = 1, RightUp = 2, RightDown = 3, Left = 4, None = 5 };

class TutorialInfo {
public:
    // One step. Every field is given by the table; the initialisers are what a step would hold
    // without it.
    class Tutorial {
    public:
        int32_t num = 0;                 // the shown level (levelNumber + 1)
        int32_t step = 0;                // the step within the level, 0 at its start
        std::string popupType = "full";  // "small": a message box; "full": a card
        std::string spriteName = "level_1";
        std::string title;
        std::string message;             // lines separated by '\n'
        std::string arrowType = "none";  // what the pointer aims at
        ArrowDirection arrowDirection = ArrowDirection::None;
        bool isFinger = false;
        Point point{1, 1};  // the board cell of the "point" target
        bool isMask = false;
        int32_t maskSize = 1;
        bool isShowBg = true;
        float posY = 400;  // vertical position of the small box

        Tutorial() = default;
        Tutorial(int32_t num, int32_t step, std::string popupType, std::string spriteName, std::string title,
                 std::string message, std::string arrowType, ArrowDirection arrowDirection, bool isFinger, Point point,
                 bool isMask, int32_t maskSize, bool isShowBg, float posY);

        bool IsSmall() const { return popupType == "small"; }
        bool IsFull() const { return popupType == "full"; }
    };

    // Every step, in table order; built on first use and never changed.
    static const std::vector<Tutorial>& tutorials();

    // The first step of the table for the shown level `num` and step `step`, or nullptr.
    static const Tutorial* GetTutorial(int32_t num, int32_t step);
};
