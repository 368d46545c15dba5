/*
 * Looks up generator package names by bounds-checked index and resets the conditions.
 */
#include "tools/level_editor/EditLevelConditions.h"

namespace GeneratorPackage {

std::string_view Name(GENERATOR_PACKAGE_NAME choice) {
    // A negative choice turns into a huge index, so the one size test rejects it too.
    const auto i = static_cast<size_t>(static_cast<int32_t>(choice));
    return i < NAMES.size() ? NAMES[i] : std::string_view{};
}

}  // namespace GeneratorPackage

void EditLevelConditions::Init() {
    move = 40;
    difficulty = 0;
    color = {0, 1, 2, 3};
    starCount = {0, 0, 0};
    fixedBubble = {0, 1};
}
