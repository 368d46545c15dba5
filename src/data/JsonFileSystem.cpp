/*
 * Routes text files and progress records through one process-wide file system that can be
 * exchanged at run time. The static forwarders go through Get, which fills an empty slot with a
 * ResourceFileSystem. Both implementations build paths from the shared subPath and check names
 * before touching the disk. They differ in where records live: the key-value store for one, a map
 * that ends with the object for the other.
 */
#include "data/JsonFileSystem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/DataContainer.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Resets.h"

namespace {

// A function static is built at the first call, so code running during static initialization can
// use the slot too. The reference lets callers assign through it.
std::shared_ptr<IJsonFileSystem>& Installed() {
    static std::shared_ptr<IJsonFileSystem> fs;
    return fs;
}

std::optional<std::string> ReadWholeFile(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "Could not find file '" + file + "'.";
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file inserts nothing, which sets the fail bit on `text` alone; the result is then
    // an empty string, not none.
    text << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "Could not read file '" + file + "'.";
        return std::nullopt;
    }
    return text.str();
}

}  // namespace

// Only looks and installs nothing, so it stays false until Get or SetFileSystem has filled the
// slot.
bool JsonFileSystem::HasVaileFileSystem() { return Installed() != nullptr; }

// Passing null empties the slot, and the next Get installs the default again.
void JsonFileSystem::SetFileSystem(std::shared_ptr<IJsonFileSystem> fs) { Installed() = std::move(fs); }

std::shared_ptr<IJsonFileSystem> JsonFileSystem::Get() {
    if (!Installed()) Installed() = std::make_shared<ResourceFileSystem>();
    return Installed();
}

std::optional<std::string> JsonFileSystem::Read(const std::string& path, std::string* error) {
    return Get()->Read(path, error);
}

bool JsonFileSystem::Write(const std::string& path, const std::string& content) { return Get()->Write(path, content); }

std::string JsonFileSystem::LoadContext(const std::string& key) { return Get()->LoadContext(key); }

void JsonFileSystem::SaveContext(const std::string& key, const std::string& content) {
    Get()->SaveContext(key, content);
}

// ---------------------------------------------------------------------------------------------

std::string ResourceFileSystem::subPath;

std::optional<std::string> ResourceFileSystem::Read(const std::string& path, std::string* error) {
    // An empty subPath means no sub-folder and skips the check; otherwise both parts enter the
    // path and both must pass.
    if (!rt::Resources::IsSafeName(path) || (!subPath.empty() && !rt::Resources::IsSafeName(subPath))) {
        if (error) *error = "Refused file name '" + path + "'.";
        return std::nullopt;
    }
    return ReadWholeFile(DataContainer::DataFolder() + "/Data/text/" + subPath + "/" + path + ".txt", error);
}

bool ResourceFileSystem::Write(const std::string& path, const std::string&) {
    rt::Log::Error("ResourceFileSystem.Write is not implemented while writing " + path);
    return false;
}

// A missing record and one stored as empty text look the same to the caller.
std::string ResourceFileSystem::LoadContext(const std::string& key) { return rt::Store::GetString(key, ""); }

void ResourceFileSystem::SaveContext(const std::string& key, const std::string& content) {
    rt::Store::SetString(key, content);
}

// ---------------------------------------------------------------------------------------------

std::string FolderFileSystem::FilePath(const std::string& path) const {
    const std::string& sub = ResourceFileSystem::subPath;
    // The empty string can stand for a refusal because every accepted path ends in ".txt".
    if (!rt::Resources::IsSafeName(path) || (!sub.empty() && !rt::Resources::IsSafeName(sub))) return {};
    std::string file = root_;
    // Root "/d" and path "a" give "/d/a.txt"; with the sub-folder "pavokA" they give
    // "/d/pavokA/a.txt".
    if (!sub.empty()) file += "/" + sub;
    return file + "/" + path + ".txt";
}

std::optional<std::string> FolderFileSystem::Read(const std::string& path, std::string* error) {
    const std::string file = FilePath(path);
    if (file.empty()) {
        if (error) *error = "Refused file name '" + path + "'.";
        return std::nullopt;
    }
    return ReadWholeFile(file, error);
}

bool FolderFileSystem::Write(const std::string& path, const std::string& content) {
    const std::string file = FilePath(path);
    if (file.empty()) {
        rt::Log::Error("FolderFileSystem.Write refused the file name " + path);
        return false;
    }
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the temporary file
    // fails and WriteReplacing reports it.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::string error;
    if (!WriteReplacing(file, content, error)) {
        rt::Log::Error("FolderFileSystem.Write " + error);
        return false;
    }
    return true;
}

bool FolderFileSystem::WriteReplacing(const std::string& file, std::string_view bytes, std::string& error) {
    // Same folder as the target, so the rename does not cross file systems. The name is fixed, so
    // two writers of one file must not overlap.
    const std::string temp = file + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so the check has to come after it to catch a late write
        // error. A failed open ends up in the same check.
        out.close();
        if (!out) {
            // The message is built before the removal, which could change errno.
            error = "cannot write " + file + ": " + std::strerror(errno);
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot replace " + file + ": " + ec.message();
        // Reuses `ec`, so its message has to be taken first.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::string FolderFileSystem::LoadContext(const std::string& key) {
    // Looks up with find because operator[] would add an empty record for each unknown key.
    auto it = records_.find(key);
    return it == records_.end() ? std::string() : it->second;
}

void FolderFileSystem::SaveContext(const std::string& key, const std::string& content) { records_[key] = content; }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("JsonFileSystem", [] {
    // Records held by a FolderFileSystem go with it when the slot was its last owner.
    Installed().reset();
    ResourceFileSystem::subPath.clear();
});
}  // namespace
