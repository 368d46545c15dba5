#pragma once
// Where the level editor keeps its files: the level text tree below a project folder. One
// level a file in episode folders, the packages the level data build makes from them, the
// pattern packages the generator stacks and the generator's own packages.
//
// Every path is the project folder followed by "Assets/Data/text/"; the episode folders and
// packages of a data set sit below the set's name, the pattern and generator packages are
// shared by all sets. The set name becomes a path component, so only plain names are taken.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/Level.h"

class LevelTextTree {
public:
    // `projectRoot` "" means the working directory (paths stay relative); `setName` "" means
    // no set part.
    explicit LevelTextTree(std::string projectRoot = "", std::string setName = "");
    // The tree of the active data set (`DataContainer::GetPostfix`).
    static LevelTextTree ForActiveSet(std::string projectRoot = "");

    // "" or letters, digits and "_" only: anything else could climb out of the tree.
    static bool IsSafeSetName(std::string_view name);
    // False (logged once, by the constructor) when the set name was refused; every path is
    // then "" and nothing is read or written.
    bool valid() const { return valid_; }

    const std::string& projectRoot() const { return root_; }
    const std::string& setName() const { return set_; }

    std::string TextRoot() const;                                  // <root>Assets/Data/text/
    std::string TextFolder() const;                                // TextRoot() + set part ("pavokA/" or "")
    std::string EpisodesFolder() const;                            // TextFolder() + "000_NORMAL"
    std::string EpisodeFolder(int episode) const;                  // EpisodesFolder() + "/007_episode7"
    std::string LevelFile(int episode, int level) const;           // EpisodeFolder(e) + "/3.txt"
    std::string EpisodePackage(int episode) const;                 // TextFolder() + "Episode7_package.txt"
    std::string PatternPackage(const std::string& pattern) const;  // TextRoot() + "pattern_hexa_package.txt"
    std::string GeneratorPackage(const std::string& name) const;   // TextRoot() + "generator_hexa_package.txt"

    // The episode number a folder name like "007_episode7" stands for, or none.
    static std::optional<int> EpisodeOfFolderName(std::string_view name);
    // The level number of a file name like "12.txt", or none.
    static std::optional<int> LevelOfFileName(std::string_view name);

    // The levels 1.txt to N.txt of an episode folder, in order. None, with the reason in
    // `error`, when the folder cannot be listed, is not exactly 1..N or a file does not read.
    static std::optional<std::vector<std::shared_ptr<Data::Level>>> ReadEpisode(const std::string& folder,
                                                                                std::string* error = nullptr);
    // A package file: a JSON array of levels. None, with the reason, when it does not read.
    static std::optional<std::vector<std::shared_ptr<Data::Level>>> ReadPackage(const std::string& file,
                                                                                std::string* error = nullptr);
    // Writes a text file through a temporary file and a rename, so an interrupted write never
    // leaves half a file. Creates no folders. False, with the reason, when not written.
    static bool WriteText(const std::string& file, std::string_view text, std::string* error = nullptr);

private:
    std::string root_;
    std::string set_;
    bool valid_ = true;
};
