#pragma once
// The level overview: one CSV row per level of a data set, read from the episode packages the
// level data build writes, so that designers can compare move counts, colours, board heights
// and the bubble kinds of every level in a spreadsheet.
#include <optional>
#include <string>

#include "data/Level.h"
#include "tools/level_editor/LevelValidation.h"

class LevelOverview {
public:
    static const std::string HEADER;  // the first line, without its line feed

    // The kind counts of one level, joined by ",": Normal, Metal, Ice, Spike, Morph, ghosts,
    // Cloud, Wood, switching spikes, Plus and Minus, two-coloured, Paint, then one column per
    // further kind met (logged as "추가하세요 : " and the kind's name), the 21st column and
    // later as "<name>:<count>/".
    static std::string GetBubbleInfo(const Data::Level& level);

    // The overview text of the episode packages "Episode1_package.txt" .. "EpisodeN_package.txt"
    // of `textFolder` (N the number of such files). None, logged, when the folder is missing,
    // holds none, a package does not read or a level has no bubbles.
    static std::optional<std::string> MakeText(const std::string& textFolder);

    // The export without its question. `dataFolder` is the application data folder (the
    // project folder followed by "Assets"); the overview goes to
    // dataFolder + "/../LevelInfo/LevelInfo" + setName + ".csv". Returns that path, or "" with
    // the reason logged when nothing was written.
    static std::string Export(const std::string& dataFolder, const std::string& setName);

    // The editor's command: asks whether the level data was built first and exports on "확인".
    static void MakeLevelInfo(const std::string& dataFolder, const std::string& setName,
                              const LevelValidation::Alert& alert = LevelValidation::SystemAlert());
};
