/*
 * Moves levels between a data set's tree of packages and the text files of the editor's project
 * folder, in both directions. Episodes count from 1 and packages sit at index episode - 1, so the
 * functions convert at each access. Merging changes the tree; the two functions that write the
 * tree out put back the level fields they save beforehand, so a later step sees the same data.
 * Failures return false with the reason in `error`, and files written before a failure stay on
 * disk.
 */
#include "tools/datatool/EpisodeFolders.h"

#include <filesystem>
#include <map>
#include <tuple>

#include "data/TextForm.h"
#include "tools/datatool/PatternPackages.h"
#include "tools/level_editor/LevelTextTree.h"

namespace fs = std::filesystem;

namespace DataTool {

std::string EditorRoot(const std::string& content) { return (fs::path(content) / "editor").string(); }

bool MergeEpisodes(Data::Root& tree, const std::string& editorRoot, const std::string& set, std::string& error,
                   int* merged) {
    if (merged) *merged = 0;
    const LevelTextTree text(editorRoot, set);
    if (!text.valid()) {
        error = "refused the data-set name '" + set + "'";
        return false;
    }
    std::error_code ec;
    const fs::path episodes = text.EpisodesFolder();
    // A set without an episodes folder is a success: the tree stays untouched and `merged` stays
    // 0.
    if (!fs::is_directory(episodes, ec)) return true;  // no level of this set was edited

    // Everything is read into this map before the tree is touched, so an unreadable folder can't
    // leave a half-merged set. Being sorted by episode, it also makes the package check below
    // report the lowest bad episode, whatever order the directory lists.
    std::map<int, std::vector<std::shared_ptr<Data::Level>>> found;
    for (const auto& entry : fs::directory_iterator(episodes, ec)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        const auto episode = LevelTextTree::EpisodeOfFolderName(name);
        if (!episode) {
            error = entry.path().string() + " is no episode folder (expected a name like 007_episode7)";
            return false;
        }
        auto levels = LevelTextTree::ReadEpisode(entry.path().string(), &error);
        if (!levels) return false;
        // A folder without levels doesn't empty its package; the package keeps the levels it
        // already has.
        if (levels->empty()) continue;
        found[*episode] = std::move(*levels);
    }
    // When the folder can't be opened, the iterator starts at its end and the loop body never
    // runs, so the failure has to be caught here or it would pass as "no episodes".
    if (ec) {
        error = "cannot list " + episodes.string() + ": " + ec.message();
        return false;
    }
    // This pass must finish before the next loop starts replacing levels. With 5 packages, episode
    // 6 stops the merge here while the tree is still whole.
    const size_t packages = tree.packages ? tree.packages->size() : 0;
    for (const auto& [episode, levels] : found) {
        if (static_cast<size_t>(episode) > packages || !(*tree.packages)[static_cast<size_t>(episode) - 1]) {
            error = "episode " + std::to_string(episode) + " of " + set + " has no package (the set has " +
                    std::to_string(packages) + ")";
            return false;
        }
    }
    for (auto& [episode, levels] : found) {
        Data::Package& package = *(*tree.packages)[static_cast<size_t>(episode) - 1];
        // A package without a key gets one built from its name: for "E1" the first level's key
        // becomes "packages.E1.levels.0".
        const std::string packageKey = package.key.value_or("packages." + package.name.value_or(""));
        for (size_t j = 0; j < levels.size(); ++j) {
            Data::Level& level = *levels[j];
            // The editor numbers levels across episodes; the game finds a level by its
            // position in the package, and its progress record by its key.
            level.num = static_cast<int32_t>(j);
            level.key = packageKey + ".levels." + std::to_string(j);
        }
        package.levels = std::move(levels);
        package.levelCount = static_cast<int32_t>(package.levels->size());
        if (merged) ++*merged;
    }
    // The game numbers levels over all packages when it starts; the text form carries the same
    // running number, so an episode taken back unchanged leaves its package's text unchanged.
    if (found.empty()) return true;
    int32_t running = 0;
    for (size_t p = 0; p < tree.packages->size(); ++p) {
        const auto& package = (*tree.packages)[p];
        if (!package || !package->levels) continue;
        // The loop above moved the level lists out of `found`, but its episode numbers remain and
        // still tell which packages were taken.
        const bool taken = found.count(static_cast<int>(p) + 1) > 0;
        for (const auto& level : *package->levels) {
            if (taken && level) level->levelNumber = running;
            // Levels of untaken packages, and null entries, advance the number without being
            // written. If only episode 2 is taken and package 1 holds 20 levels, episode 2 starts
            // at 20.
            ++running;
        }
    }
    return true;
}

bool WriteEpisodePackages(Data::Root& tree, const std::string& editorRoot, const std::string& set, std::string& error) {
    const LevelTextTree text(editorRoot, set);
    if (!text.valid()) {
        error = "refused the data-set name '" + set + "'";
        return false;
    }
    std::error_code ec;
    fs::create_directories(text.TextFolder(), ec);
    if (!tree.packages) return true;
    for (size_t p = 0; p < tree.packages->size(); ++p) {
        const auto& package = (*tree.packages)[p];
        std::vector<std::shared_ptr<Data::Level>> levels;
        // Copies the pointers, not the levels, so keys set while writing land in the tree's own
        // levels. A missing package leaves the list empty but still gets its file.
        if (package && package->levels) levels = *package->levels;
        // Writing sets the levels' keys for the package form; the tree keeps its own.
        std::vector<std::optional<std::string>> keys;
        // Null levels get an empty slot too, which keeps `keys[i]` lined up with `levels[i]`.
        for (const auto& l : levels) keys.push_back(l ? l->key : std::nullopt);
        const std::string body = Data::TextForm::WriteLevels(levels);
        for (size_t i = 0; i < levels.size(); ++i) {
            if (levels[i]) levels[i]->key = keys[i];
        }
        if (!LevelTextTree::WriteText(text.EpisodePackage(static_cast<int>(p) + 1), body, &error)) return false;
    }
    return true;
}

bool ExportEpisode(Data::Root& tree, const std::string& editorRoot, const std::string& set, int episode,
                   std::string& error) {
    const LevelTextTree text(editorRoot, set);
    if (!text.valid()) {
        error = "refused the data-set name '" + set + "'";
        return false;
    }
    // The order matters: numbers below 1 are rejected before the cast to size_t, and the bounds
    // are checked before the package is read.
    if (episode < 1 || !tree.packages || static_cast<size_t>(episode) > tree.packages->size() ||
        !(*tree.packages)[static_cast<size_t>(episode) - 1]) {
        error = set + " has no package " + std::to_string(episode);
        return false;
    }
    const fs::path folder = text.EpisodeFolder(episode);
    std::error_code ec;
    if (fs::exists(folder, ec)) {
        error = folder.string() + " exists already; it is the source of that package";
        return false;
    }
    fs::create_directories(folder, ec);
    const auto& package = *(*tree.packages)[static_cast<size_t>(episode) - 1];
    if (!package.levels) return true;
    for (size_t j = 0; j < package.levels->size(); ++j) {
        const auto& source = (*package.levels)[j];
        if (!source) continue;
        // The editor's numbering goes into the file only; the tree keeps its own.
        Data::Level& level = *source;
        // make_tuple copies the values; holding references instead would restore the changed
        // numbers.
        const auto kept = std::make_tuple(level.key, level.index, level.num);
        const int l = static_cast<int>(j) + 1;
        // Counts twenty levels to an episode: level 3 of episode 7 gets index 3 + 140 - 20 = 123
        // and num 122.
        level.index = l + 20 * episode - 20;
        level.num = level.index - 1;
        const std::string body = Data::TextForm::WriteLevel(level);
        // Restored before the file is written, so the early return on a failed write leaves the
        // tree unchanged as well.
        std::tie(level.key, level.index, level.num) = kept;
        if (!LevelTextTree::WriteText(text.LevelFile(episode, l), body, &error)) return false;
    }
    return true;
}

bool WritePatternPackages(const std::string& editorRoot, std::string& error) {
    const LevelTextTree text(editorRoot, "");
    std::error_code ec;
    fs::create_directories(text.TextRoot(), ec);
    // PatternPackages() builds new levels on each call, so nothing has to be restored after
    // writing them.
    for (auto& package : PatternPackages()) {
        if (!LevelTextTree::WriteText(text.PatternPackage(package.name),
                                      Data::TextForm::WriteLevels(package.levels, true), &error)) {
            return false;
        }
    }
    return true;
}

}  // namespace DataTool
