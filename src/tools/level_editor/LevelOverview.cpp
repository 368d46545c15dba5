/*
 * Writes a CSV table with one row a level: moves, colours, bubble count, bubble rows and a count
 * for each bubble kind. MakeLevelInfo asks the designer first, then Export derives the project
 * folder from the data folder and has MakeText read the episode packages in number order.
 * GetBubbleInfo supplies the kind counts at the end of each row. The text is complete before the
 * output file is touched, so a package that does not read or a level without bubbles means that
 * nothing is written.
 */
#include "tools/level_editor/LevelOverview.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "puzzle/BubbleKinds.h"
#include "runtime/kernel/Log.h"
#include "tools/level_editor/LevelTextTree.h"

namespace fs = std::filesystem;

// The first six headings match the fields MakeText writes itself, and the next twelve follow the
// order of the kinds listed in GetBubbleInfo; a change to one needs the same change in the other.
// Adjacent literals join without a comma, so "마이너스" and "플러스" form one heading.
const std::string LevelOverview::HEADER =
    "Episode Num,Level Num,move,color,bubble,bubble "
    "row,기본버블,강철,얼음,블랙홀,변신,유령,구름,나무,스위치블랙홀,마이너스"
    "플러스,듀오,물감,기타버블";

namespace {

// The application data folder ends in "Assets"; the project folder is what comes before it.
constexpr size_t kAssetsCut = 6;

std::string KindName(int32_t kind) {
    const std::string_view name = BubbleTypeName(kind);
    // A kind without a name is shown by its number, so a warning still tells which one it was.
    return name.empty() ? std::to_string(kind) : std::string(name);
}

}  // namespace

std::string LevelOverview::GetBubbleInfo(const Data::Level& level) {
    // A vector of pairs, not a map, because the order of the entries is the order of the columns.
    std::vector<std::pair<int32_t, int>> counters;
    // Seeding with zero gives each of these kinds its column even in a level that has none of
    // them.
    for (int32_t kind : {0, 1, 2, 3, 4, 20, 9, 10, 30, 60, 11, 62}) counters.emplace_back(kind, 0);
    if (level.bubbles) {
        for (const auto& b : *level.bubbles) {
            if (!b) continue;
            int32_t kind = b->t;
            if (kind == ToInt(BubbleType::Normal)) {
                // Normal bubbles are split by colour: RANDOM_COLOR and values below 10 count as
                // kind 0, others as Duo. A colour of 3 goes to kind 0, and a 12 that is not
                // RANDOM_COLOR goes to Duo.
                kind = (b->c == BubbleColors::RANDOM_COLOR || b->c < 10) ? 0 : ToInt(BubbleType::Duo);
            } else if (kind == ToInt(BubbleType::GhostDisable)) {
                // Both states of a ghost share one counter; the spike's two states, and Minus with
                // Plus, are merged the same way.
                kind = ToInt(BubbleType::GhostEnable);
            } else if (kind == ToInt(BubbleType::SpikeDisable)) {
                kind = ToInt(BubbleType::SpikeEnable);
            } else if (kind == ToInt(BubbleType::Minus)) {
                kind = ToInt(BubbleType::Plus);
            }
            auto it = std::find_if(counters.begin(), counters.end(), [&](const auto& c) { return c.first == kind; });
            // A kind outside the list gets a counter at the end, so the fixed columns keep their
            // places. The warning comes once a level for each such kind, since the next bubble
            // finds the counter.
            if (it == counters.end()) {
                rt::Log::Warning("추가하세요 : " + KindName(kind));
                counters.emplace_back(kind, 0);
                // emplace_back may move the storage, so the iterator is taken anew.
                it = counters.end() - 1;
            }
            ++it->second;
        }
    }
    std::string text;
    for (size_t i = 0; i < counters.size(); ++i) {
        if (i) text += ",";
        if (i < 20) {
            text += std::to_string(counters[i].second);
        } else {
            text += KindName(counters[i].first) + ":" + std::to_string(counters[i].second) + "/";
        }
    }
    return text;
}

std::optional<std::string> LevelOverview::MakeText(const std::string& textFolder) {
    std::error_code ec;
    if (!fs::is_directory(textFolder, ec)) {
        rt::Log::Error("LevelInfo: no text folder " + textFolder);
        return std::nullopt;
    }
    int episodes = 0;
    for (const auto& entry : fs::directory_iterator(textFolder, ec)) {
        const std::string name = entry.path().filename().string();
        // "Episode" has 7 characters and "_package.txt" has 12, so below 19 the two would overlap.
        // The length test comes first because substr needs at least 12 characters.
        if (name.size() >= 19 && name.rfind("Episode", 0) == 0 && name.substr(name.size() - 12) == "_package.txt")
            ++episodes;
    }
    // A folder that cannot be listed ends up here too, as its iterator is empty.
    if (episodes == 0) {
        rt::Log::Error("LevelInfo: no episode package in " + textFolder + "; build the level data first");
        return std::nullopt;
    }
    std::string text = HEADER + "\n";
    // Level numbers run on across episodes: after an episode of 20 levels, the next one starts at
    // 21.
    int running = 0;
    // An empty folder stays empty, since adding "/" would turn a relative path into one from the
    // file system's root.
    const std::string folder = textFolder.empty() || textFolder.back() == '/' ? textFolder : textFolder + "/";
    // The count serves as the highest number, so the packages must be numbered from 1 without a
    // gap: with only 1 and 3 present, the count is 2 and reading package 2 fails.
    for (int e = 1; e <= episodes; ++e) {
        const std::string file = folder + "Episode" + std::to_string(e) + "_package.txt";
        std::string error;
        auto levels = LevelTextTree::ReadPackage(file, &error);
        if (!levels) {
            rt::Log::Error("LevelInfo: " + error);
            return std::nullopt;
        }
        for (size_t i = 0; i < levels->size(); ++i) {
            const auto& level = (*levels)[i];
            ++running;
            if (!level || !level->bubbles || level->bubbles->empty() || !level->bubbles->back()) {
                // The bubble row is read off the last bubble: a level without one has none.
                rt::Log::Error("LevelInfo: level " + std::to_string(i + 1) + " of " + file +
                               " has no bubbles; nothing written");
                return std::nullopt;
            }
            const auto& rules = level->boardCondition;
            // A level without rules or a colour list shows 0 colours; without rules its moves read
            // 40.
            const size_t colors = rules && rules->color ? rules->color->size() : 0;
            const int32_t moves = rules ? rules->moveCount : 40;
            // Rows count from 0, so a last bubble at y 11 gives 12 rows. This takes the last
            // bubble in the list to lie in the lowest row.
            text += std::to_string(e) + "," + std::to_string(running) + "," + std::to_string(moves) + "," +
                    std::to_string(colors) + "," + std::to_string(level->bubbles->size()) + "," +
                    std::to_string(level->bubbles->back()->y + 1) + "," + GetBubbleInfo(*level) + "\n";
        }
    }
    return text;
}

std::string LevelOverview::Export(const std::string& dataFolder, const std::string& setName) {
    // A shorter name would make the subtraction below wrap around, as sizes are unsigned.
    if (dataFolder.size() < kAssetsCut) {
        rt::Log::Error("LevelInfo: the data folder '" + dataFolder + "' is no project's Assets folder");
        return {};
    }
    // The set name goes into both the tree's path and the CSV's file name, so it is checked before
    // either is formed.
    if (!LevelTextTree::IsSafeSetName(setName)) {
        rt::Log::Error("LevelInfo: refused the data-set name '" + setName + "'");
        return {};
    }
    // "game/Assets" becomes "game/", and plain "Assets" becomes an empty root.
    const std::string project = dataFolder.substr(0, dataFolder.size() - kAssetsCut);
    const LevelTextTree tree(project, setName);
    auto text = MakeText(tree.TextFolder());
    // MakeText has already logged the reason.
    if (!text) return {};

    // The ".." puts LevelInfo beside the data folder, not inside it.
    const std::string infoFolder = dataFolder + "/../LevelInfo";
    std::error_code ec;
    fs::create_directories(infoFolder, ec);
    const std::string outPath = infoFolder + "/LevelInfo" + setName + ".csv";
    std::string error;
    if (!LevelTextTree::WriteText(outPath, *text, &error)) {
        rt::Log::Error("LevelInfo: " + error);
        return {};
    }
    rt::Log::Info("outPath : " + outPath);
    return outPath;
}

void LevelOverview::MakeLevelInfo(const std::string& dataFolder, const std::string& setName,
                                  const LevelValidation::Alert& alert) {
    if (!alert) return;
    // Both strings are captured by value, so the answer can come after the caller's strings are
    // gone. Without an alert there is no one to ask, and nothing is exported.
    alert("확인", "Build/UpdateBinary후 사용이 맞습니까?", "확인", "취소", [dataFolder, setName](bool yes) {
        if (yes) Export(dataFolder, setName);
    });
}
