#pragma once
// The editor's checks before a level is written or test-played, and its star-1 score.
//
// The editor makes levels whose goal is to pop every bubble: a level must hold bubbles, name
// each colour once in its colour setting, cover every colour painted on the board and carry no
// goal creatures. Each broken rule shows its own alert, all of them at once, so the designer
// sees every fault of the level in one go.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/Level.h"

class LevelValidation {
public:
    // How an alert is shown: title, message, positive button, negative button ("" for none),
    // and the answer (true for the positive button).
    using Alert = std::function<void(const std::string& title, const std::string& message, const std::string& positive,
                                     const std::string& negative, std::function<void(bool)> answer)>;
    // The platform's system alert (`Vornhale::Platform::SystemAlert`).
    static Alert SystemAlert();

    // The sum of the pop scores of the level's bubbles (`BubbleScore::matchScore`).
    static int32_t GetStar1Score(const Data::Level& level);
    // Writes the star-1 score into the first star score, when the level has one.
    static void SetStar1Score(Data::Level& level);

    // The colours painted on the board, in order of first appearance, each once: the high
    // colour of a two-coloured bubble, the colour of a plain, ghost or baby bubble; random
    // colours and other kinds add none.
    static std::vector<int32_t> BoardColors(const Data::Level& level);

    // True when every rule holds; one alert per broken rule, in the rules' order.
    static bool IsValidLevel(const Data::Level& level, const Alert& alert = SystemAlert());

    // The star check of a package: "NotValid Level : " followed by "<position>, " for each
    // level (counted from 1) whose star scores are given but are not three scores of 1 or
    // more. Logged by `LogStarCheck`.
    static std::string StarCheckLine(const std::vector<std::shared_ptr<Data::Level>>& package);
    static void LogStarCheck(const std::vector<std::shared_ptr<Data::Level>>& package);
};
