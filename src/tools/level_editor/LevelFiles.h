#pragma once
// The editor's level text tree on disk: one JSON file a level, in one folder an episode, below
// "Assets/Data/text/[<set>/]000_NORMAL" of the project root. Everything here is plain file
// work without alerts, so the scene handler decides what the designer is told and the tools
// that come later (overview, generator) find the same paths.
//
// The data-set name becomes a folder of the path; only names made of letters, digits and "_"
// are accepted, so no name can lead a read or a write out of the tree. Writes go to a
// temporary file beside the level that is synced and renamed into place: a save cut short
// leaves the old level or the new one, never half of one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Data {
class Level;
}

class LevelFiles {
public:
    // The folder the text tree is relative to; empty (the default) is the working directory.
    static void SetProjectRoot(std::string root);
    static const std::string& ProjectRoot();

    // Letters, digits and "_" only (the four shipped names pass); empty means no set folder.
    static bool IsSafeSetName(std::string_view name);

    // "Assets/Data/text/" + "<set>/" (nothing without a set), relative to the project root as
    // given. None when the set name is refused.
    static std::optional<std::string> TextFolder(std::string_view setName);
    // TextFolder + "000_NORMAL/{E:D3}_episode{E}".
    static std::optional<std::string> EpisodeFolder(std::string_view setName, int32_t episode);
    // EpisodeFolder + "/" + L + ".txt".
    static std::optional<std::string> LevelPath(std::string_view setName, int32_t episode, int32_t level);

    // The level number across the episodes: L + 20 * E - 20.
    static int32_t GlobalIndex(int32_t episode, int32_t level) { return level + 20 * episode - 20; }

    // The ".txt" files of a folder: how many there are and the highest number among their names
    // (0 when none parses). None when the folder cannot be listed.
    struct Listing {
        int32_t count = 0;
        int32_t highest = 0;
        bool Consistent() const { return highest == count; }
    };
    static std::optional<Listing> List(const std::string& folder);

    static bool Exists(const std::string& file);
    // The level of a file; null (the reason in `error`) when it cannot be read or parsed.
    static std::shared_ptr<Data::Level> Read(const std::string& file, std::string* error = nullptr);
    // The level as the compact JSON of the level data, replacing the file in one step. The
    // folder must exist: the editor creates none. False, the reason in `error`, on failure.
    static bool Write(const std::string& file, Data::Level& level, std::string* error = nullptr);
    // Two levels written as one exchange: both are made in full beside their files before
    // either file is replaced, and the old first file is kept until the second is replaced
    // and put back if that fails, so a failed write or replace leaves both files as they were.
    // Two names of one file are refused.
    static bool WritePair(const std::string& fileA, Data::Level& levelA, const std::string& fileB, Data::Level& levelB,
                          std::string* error = nullptr);
    // The bytes of `from` over `to`, in the same one step.
    static bool Copy(const std::string& from, const std::string& to, std::string* error = nullptr);
    static bool Remove(const std::string& file, std::string* error = nullptr);

    static void Reset();  // back to the working directory

private:
    static bool WriteBytes(const std::string& file, std::string_view bytes, std::string* error);
    // The synced temporary file beside `file`; its name, or none (the reason in `error`).
    static std::optional<std::string> Prepare(const std::string& file, std::string_view bytes, std::string* error);
    static bool Commit(const std::string& temp, const std::string& file, std::string* error);
};
