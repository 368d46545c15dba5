/*
 * Maps a data set, an episode and a level number to a path in the level text tree, and lists,
 * reads, copies, deletes and replaces files. Paths come from a LevelTextTree built at each call
 * from the one shared project root, so SetProjectRoot has to run before a path is asked for. A
 * replacement goes through Prepare, which makes a synced temporary file, and then Commit, which
 * renames it over the target; WritePair runs both steps for two files and can undo the first.
 * Failures come back as false or an empty result, with a reason where the method takes an error
 * string.
 */
#include "tools/level_editor/LevelFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/Level.h"
#include "data/TextForm.h"
#include "tools/level_editor/LevelTextTree.h"

namespace fs = std::filesystem;

namespace {

// The root that the static methods share. As a local static it exists from its first use, so the
// start-up order of source files does not matter. SetProjectRoot and Reset change it in place,
// which a reference held from ProjectRoot() sees.
std::string& Root() {
    static std::string root;
    return root;
}

// Writes all of `bytes` to the descriptor; false on the first failure.
bool WriteAll(int fd, std::string_view bytes) {
    // One write may take fewer bytes than offered: if 4 of 10 are taken, the next turn offers the
    // remaining 6. Empty input needs no turn and counts as written.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // A signal stopped the call before any byte was taken, so the same bytes are offered
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

void LevelFiles::SetProjectRoot(std::string root) { Root() = std::move(root); }
const std::string& LevelFiles::ProjectRoot() { return Root(); }

// The paths are the text tree's; only a refused set name reads as none here.
bool LevelFiles::IsSafeSetName(std::string_view name) { return LevelTextTree::IsSafeSetName(name); }

std::optional<std::string> LevelFiles::TextFolder(std::string_view setName) {
    // The name is checked before it can become part of a path; EpisodeFolder and LevelPath keep
    // the same order.
    if (!IsSafeSetName(setName)) return std::nullopt;
    return LevelTextTree(Root(), std::string(setName)).TextFolder();
}

std::optional<std::string> LevelFiles::EpisodeFolder(std::string_view setName, int32_t episode) {
    if (!IsSafeSetName(setName)) return std::nullopt;
    return LevelTextTree(Root(), std::string(setName)).EpisodeFolder(episode);
}

std::optional<std::string> LevelFiles::LevelPath(std::string_view setName, int32_t episode, int32_t level) {
    if (!IsSafeSetName(setName)) return std::nullopt;
    return LevelTextTree(Root(), std::string(setName)).LevelFile(episode, level);
}

std::optional<LevelFiles::Listing> LevelFiles::List(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    Listing out;
    for (const fs::directory_entry& entry : it) {
        const fs::path& p = entry.path();
        if (p.extension() != ".txt") continue;
        ++out.count;
        const std::string stem = p.stem().string();
        int32_t n = 0;
        const auto [end, err] = std::from_chars(stem.data(), stem.data() + stem.size(), n);
        // The whole name must be a number that fits an int32_t: "12" gives 12, while "12_old" adds
        // to the count alone. Files 1, 2 and "notes" give count 3 and highest 2, and files 1 and 3
        // give count 2 and highest 3; Consistent() is false for both.
        if (err == std::errc() && end == stem.data() + stem.size() && n > out.highest) out.highest = n;
    }
    return out;
}

bool LevelFiles::Exists(const std::string& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

std::shared_ptr<Data::Level> LevelFiles::Read(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + file + ": " + std::strerror(errno);
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    std::shared_ptr<Data::Level> level = Data::TextForm::ReadLevel(text.str(), &why);
    if (!level && error) *error = file + ": " + why;
    return level;
}

bool LevelFiles::Write(const std::string& file, Data::Level& level, std::string* error) {
    return WriteBytes(file, Data::TextForm::WriteLevel(level), error);
}

bool LevelFiles::Copy(const std::string& from, const std::string& to, std::string* error) {
    // The source is read into memory in full before the target is touched, so even a copy of a
    // file onto itself keeps its bytes.
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + from + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return WriteBytes(to, bytes.str(), error);
}

bool LevelFiles::Remove(const std::string& file, std::string* error) {
    std::error_code ec;
    // remove gives false without an error code when the file did not exist, which is why the
    // message below has two endings.
    if (fs::remove(file, ec)) return true;
    if (error) *error = "cannot delete " + file + (ec ? ": " + ec.message() : std::string(": no such file"));
    return false;
}

bool LevelFiles::WriteBytes(const std::string& file, std::string_view bytes, std::string* error) {
    std::optional<std::string> temp = Prepare(file, bytes, error);
    return temp && Commit(*temp, file, error);
}

bool LevelFiles::WritePair(const std::string& fileA, Data::Level& levelA, const std::string& fileB, Data::Level& levelB,
                           std::string* error) {
    std::error_code ec;
    // One file cannot take two levels: both temporary files would share a name.
    if (fileA == fileB || fs::equivalent(fileA, fileB, ec)) {
        if (error) *error = "cannot write two levels to one file " + fileA;
        return false;
    }
    std::optional<std::string> tempA = Prepare(fileA, Data::TextForm::WriteLevel(levelA), error);
    if (!tempA) return false;
    std::optional<std::string> tempB = Prepare(fileB, Data::TextForm::WriteLevel(levelB), error);
    if (!tempB) {
        // Neither level file has been touched yet, so dropping the first temporary file undoes
        // everything.
        fs::remove(*tempA, ec);
        return false;
    }
    // The old first file stays under a second name until the second replace has worked, so a
    // failed second replace can put it back: a swap must never leave one level in both files.
    const std::string backup = fileA + ".keeping";
    // A backup left by an earlier run would make create_hard_link fail, as it does not overwrite.
    fs::remove(backup, ec);
    const bool hadA = fs::exists(fileA, ec);
    if (hadA) {
        // A second link is enough to keep the old content, because Commit's rename replaces the
        // name and not the data behind it. File systems without hard links get a real copy
        // instead.
        fs::create_hard_link(fileA, backup, ec);
        if (ec) fs::copy_file(fileA, backup, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            if (error) *error = "cannot keep " + fileA + ": " + ec.message();
            fs::remove(*tempA, ec);
            fs::remove(*tempB, ec);
            return false;
        }
    }
    // On failure Commit has already removed its own temporary file, so the second one and the
    // backup are what remains to clear.
    if (!Commit(*tempA, fileA, error)) {
        fs::remove(*tempB, ec);
        fs::remove(backup, ec);
        return false;
    }
    // The first file is new by now. Undoing means renaming the backup over it, or deleting it if
    // there was no such file before. If that rename fails too, the old level is still there under
    // the ".keeping" name.
    if (!Commit(*tempB, fileB, error)) {
        if (hadA)
            fs::rename(backup, fileA, ec);
        else
            fs::remove(fileA, ec);
        if (ec && error) *error += "; " + fileA + " could not be put back: " + ec.message();
        return false;
    }
    fs::remove(backup, ec);
    return true;
}

std::optional<std::string> LevelFiles::Prepare(const std::string& file, std::string_view bytes, std::string* error) {
    const fs::path folder = fs::path(file).parent_path();
    std::error_code ec;
    // A bare file name has no parent folder and means the working directory, which needs no check.
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        if (error) *error = "no folder " + folder.string() + " for " + file;
        return std::nullopt;
    }
    // The temporary name does not end in ".txt", so a leftover of a crash is never taken for a
    // level when the folder is counted.
    std::string temp = file + ".saving";
    // The file lies in the target's own folder because a rename cannot cross file systems. O_TRUNC
    // lets a leftover of the same name be reused.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot write " + temp + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // The bytes must be on disk before Commit gives them the level's name; otherwise a power cut
    // could leave that name on an incomplete file.
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close can change errno, so the reason of a failed write or sync is saved first. If writing
    // worked and close failed, the message uses close's own errno.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        if (error) *error = "cannot write " + temp + ": " + std::strerror(written ? errno : writeErrno);
        fs::remove(temp, ec);
        return std::nullopt;
    }
    return temp;
}

bool LevelFiles::Commit(const std::string& temp, const std::string& file, std::string* error) {
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        if (error) *error = "cannot replace " + file + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    // The rename itself lasts once the folder is synced.
    const fs::path folder = fs::path(file).parent_path();
    const std::string dir = folder.empty() ? std::string(".") : folder.string();
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The replacement already stands, so the result is true whether or not the folder can be
    // opened and synced.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Set up at start like the resource roots, so no process reset forgets it.
void LevelFiles::Reset() { Root().clear(); }
