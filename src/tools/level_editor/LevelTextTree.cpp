/*
 * Turns a project folder and a set name into the paths of the level text tree, and reads and
 * writes the files found there. The constructor judges the set name once, and the path methods
 * build on each other from TextRoot down, each giving "" after a refusal. The static readers and
 * the writer take a finished path and know nothing of that refusal. They report failure through
 * the return value and, when the caller passes one, an error text.
 */
#include "tools/level_editor/LevelTextTree.h"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "data/DataContainer.h"
#include "data/JsonFileSystem.h"
#include "data/TextForm.h"
#include "runtime/kernel/Log.h"

namespace fs = std::filesystem;

namespace {

// Nine digits is the limit because 999999999 still fits an int, while ten digits may not.
std::optional<int> ParsePositive(std::string_view digits) {
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot use, so "12a" would pass as 12 without the
    // check that it reached the end.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Binary mode keeps the bytes as stored, line endings included. An empty file gives "" and not
// none, which leaves the verdict to the parser.
std::optional<std::string> ReadWhole(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + file;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// A refused name does not throw: the object stays usable, with valid_ false and empty paths.
LevelTextTree::LevelTextTree(std::string projectRoot, std::string setName)
    : root_(std::move(projectRoot)), set_(std::move(setName)) {
    if (!IsSafeSetName(set_)) {
        rt::Log::Error("Refused the data-set name '" + set_ + "': only letters, digits and _ are allowed");
        valid_ = false;
    }
    // An empty root must stay empty, since a slash added to it would turn the relative paths into
    // absolute ones.
    if (!root_.empty() && root_.back() != '/') root_ += '/';
}

// The set name is copied here, so a tree made earlier does not follow a later change of the active
// set.
LevelTextTree LevelTextTree::ForActiveSet(std::string projectRoot) {
    return LevelTextTree(std::move(projectRoot), DataContainer::GetPostfix());
}

// The ranges are spelled out because isalnum depends on the locale. An empty name passes, as the
// loop finds nothing to refuse.
bool LevelTextTree::IsSafeSetName(std::string_view name) {
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string LevelTextTree::TextRoot() const { return valid_ ? root_ + "Assets/Data/text/" : std::string(); }

// Without a set the part is left out whole, because adding "" and "/" would double the slash.
std::string LevelTextTree::TextFolder() const {
    if (!valid_) return {};
    return set_.empty() ? TextRoot() : TextRoot() + set_ + "/";
}

std::string LevelTextTree::EpisodesFolder() const { return valid_ ? TextFolder() + "000_NORMAL" : std::string(); }

// The padding is a minimum width: episode 7 gives "/007_episode7" and episode 1234 gives
// "/1234_episode1234".
std::string LevelTextTree::EpisodeFolder(int episode) const {
    return valid_ ? EpisodesFolder() + fmt::format("/{:03}_episode{}", episode, episode) : std::string();
}

std::string LevelTextTree::LevelFile(int episode, int level) const {
    return valid_ ? EpisodeFolder(episode) + "/" + std::to_string(level) + ".txt" : std::string();
}

std::string LevelTextTree::EpisodePackage(int episode) const {
    return valid_ ? TextFolder() + "Episode" + std::to_string(episode) + "_package.txt" : std::string();
}

std::string LevelTextTree::PatternPackage(const std::string& pattern) const {
    return valid_ ? TextRoot() + "pattern_" + pattern + "_package.txt" : std::string();
}

std::string LevelTextTree::GeneratorPackage(const std::string& name) const {
    return valid_ ? TextRoot() + "generator_" + name + "_package.txt" : std::string();
}

std::optional<int> LevelTextTree::EpisodeOfFolderName(std::string_view name) {
    const size_t cut = name.find("_episode");
    if (cut == std::string_view::npos) return std::nullopt;
    const auto padded = ParsePositive(name.substr(0, cut));
    // The 8 is the length of "_episode", so "007_episode7" is cut at 3 and leaves "007" and "7".
    const auto plain = ParsePositive(name.substr(cut + 8));
    if (!padded || !plain || *padded != *plain || *plain < 1) return std::nullopt;
    // Rebuilding the name accepts just the spelling EpisodeFolder writes: "07_episode7" has
    // matching numbers but is refused, since 7 is written "007".
    if (fmt::format("{:03}_episode{}", *plain, *plain) != name) return std::nullopt;
    return plain;
}

std::optional<int> LevelTextTree::LevelOfFileName(std::string_view name) {
    // Five characters are the least that hold one digit and ".txt". Leading zeros are accepted, so
    // "01.txt" also gives 1.
    if (name.size() < 5 || name.substr(name.size() - 4) != ".txt") return std::nullopt;
    return ParsePositive(name.substr(0, name.size() - 4));
}

std::optional<std::vector<std::shared_ptr<Data::Level>>> LevelTextTree::ReadEpisode(const std::string& folder,
                                                                                    std::string* error) {
    std::error_code ec;
    // Keyed by number because a directory lists its entries in no fixed order, and sorting by name
    // would put 10.txt before 2.txt.
    std::map<int, fs::path> files;
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".txt") continue;
        // Counts files whose names give no number too, so that a stray notes.txt shows up as a
        // difference from files.size().
        ++count;
        if (auto level = LevelOfFileName(entry.path().filename().string())) files[*level] = entry.path();
    }
    // A folder that cannot be opened yields no entries, so without this check it would pass below
    // as an episode of no levels.
    if (ec) {
        if (error) *error = "cannot list " + folder + ": " + ec.message();
        return std::nullopt;
    }
    const int last = files.empty() ? 0 : files.rbegin()->first;
    // With 1, 2 and 4 the last number is 4 but the count 3, which reveals the gap. With 1.txt and
    // 01.txt the count is 2 but the map holds one entry. A folder without text files has 0 on both
    // sides and gives an empty list, not none.
    if (static_cast<size_t>(last) != count || files.size() != count) {
        if (error)
            *error = folder + " does not hold exactly the level files 1.txt to " + std::to_string(count) + ".txt";
        return std::nullopt;
    }
    std::vector<std::shared_ptr<Data::Level>> levels;
    for (const auto& [number, file] : files) {
        auto text = ReadWhole(file.string(), error);
        // One unreadable level gives up the whole episode, because skipping it would shift the
        // positions of the levels after it.
        if (!text) return std::nullopt;
        std::string why;
        auto level = Data::TextForm::ReadLevel(*text, &why);
        if (!level) {
            if (error) *error = file.string() + " is no level: " + why;
            return std::nullopt;
        }
        levels.push_back(std::move(level));
    }
    return levels;
}

std::optional<std::vector<std::shared_ptr<Data::Level>>> LevelTextTree::ReadPackage(const std::string& file,
                                                                                    std::string* error) {
    auto text = ReadWhole(file, error);
    if (!text) return std::nullopt;
    std::string why;
    auto levels = Data::TextForm::ReadLevels(*text, &why);
    if (!levels) {
        if (error) *error = file + " is no level package: " + why;
        return std::nullopt;
    }
    return levels;
}

bool LevelTextTree::WriteText(const std::string& file, std::string_view text, std::string* error) {
    std::error_code ec;
    const fs::path parent = fs::path(file).parent_path();
    // A bare file name has no parent and means the working directory, so it skips the test. The
    // error-code form makes a failed lookup count as "no folder" instead of throwing.
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        if (error) *error = "no folder " + parent.string();
        return false;
    }
    std::string why;
    if (!FolderFileSystem::WriteReplacing(file, text, why)) {
        if (error) *error = why;
        return false;
    }
    return true;
}
