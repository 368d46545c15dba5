#include "tools/level_editor/EditLevelConditions.h"

void EditLevelConditions::Init() {
    move = 40;
    difficulty = 0;
    color = {0, 1, 2, 3};
    starCount = {0, 0, 0};
    fixedBubble = {0, 1};
}
