/*
 * Keeps the current level data tree for the process and moves trees between storage and memory in
 * two forms, binary and text. Data() decodes the binary resource on first use, and the postfix
 * picks which resource that is. Reload and LoadBinaryFromFile replace the held tree, while Load,
 * Save and SaveBinary work on trees passed in or returned and leave the held one alone. Every load
 * empties the context pool before it builds a tree, so that the pool ends up listing the new
 * tree's record holders.
 */
#include "data/DataContainer.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "data/BinaryFormat.h"
#include "data/JsonFileSystem.h"
#include "data/TextForm.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Resets.h"

namespace {

constexpr const char* kRoot = Data::Root::FULL_NAME;

struct State {
    std::shared_ptr<Data::Root> instance;
    std::string postfix;
    std::string dataFolder;
    // A flag of its own, because an empty folder is a valid value: the parent path of a bare file
    // name is empty.
    bool dataFolderSet = false;
};

// Built on the first call, so static initializers in other files can use it whatever order they
// run in.
State& S() {
    static State s;
    return s;
}

using Clock = std::chrono::steady_clock;

// Seconds as the log shows them: the shortest text that reads back as the same float, plain
// for everyday magnitudes, E-notation for the very small or large.
std::string Seconds(Clock::time_point start) {
    const float v = std::chrono::duration<float>(Clock::now() - start).count();
    char buf[64];
    const float a = std::fabs(v);
    std::to_chars_result r;
    // Zero needs its own test because it lies below the lower bound. 0.25 prints as "0.25", while
    // 0.000002 goes to the other branch and becomes "2E-06". Within these bounds the fixed form
    // fits easily in the buffer.
    if (v == 0.0f || (a >= 1e-5f && a < 1e15f)) {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        for (char* p = buf; p != r.ptr; ++p) {
            if (*p == 'e') *p = 'E';
        }
    }
    return std::string(buf, r.ptr);
}

}  // namespace

// A failed load leaves the instance null, so the caller may get null and the next call tries the
// load again. The returned pointer keeps its tree alive even after a reload replaces the held one.
std::shared_ptr<Data::Root> DataContainer::Data() {
    if (!S().instance) S().instance = LoadBinary();
    return S().instance;
}

void DataContainer::SetData(std::shared_ptr<Data::Root> tree) { S().instance = std::move(tree); }

bool DataContainer::HasData() { return S().instance != nullptr; }

// Changes names only: a tree already held stays in place until Reload or another load replaces it.
void DataContainer::SetPostfix(const std::string& name) {
    rt::Log::Info("DataContainer.SetPostfix : " + name);
    S().postfix = name;
    ResourceFileSystem::subPath = name;
}

const std::string& DataContainer::GetPostfix() { return S().postfix; }

// The old tree is released only after the new one is decoded. A failed load stores null, so the
// old tree is not kept as a fallback.
void DataContainer::Reload() { S().instance = LoadBinary(); }

std::string DataContainer::ResourceName() {
    std::string name = kRoot;
    if (!S().postfix.empty()) name += "." + S().postfix;
    return name + ".bin";
}

std::shared_ptr<Data::Root> DataContainer::LoadBinary() {
    JsonFileSystem::Get();  // installs the default file system when none is
    // Must come before decoding: holders join the pool as they are constructed, so a reset
    // afterwards would drop the new tree's records from LoadAllContext and SaveAllContext.
    ContextPool::Reset();
    const auto start = Clock::now();
    const std::string name = ResourceName();
    std::shared_ptr<Data::Root> tree;
    std::optional<std::vector<uint8_t>> bytes = rt::Resources::LoadBytes(name);
    if (!bytes) {
        rt::Log::Error("DataContainer.LoadBinary : resource " + name + " not found");
    } else {
        std::string error;
        tree = Data::BinaryReader::DecodeRoot(*bytes, &error);
        if (!tree) rt::Log::Error("DataContainer.LoadBinary : resource " + name + " cannot be decoded : " + error);
    }
    rt::Log::Info(std::string(kRoot) + "." + S().postfix + " Binary Loading done - " + Seconds(start));
    return tree;
}

// Has two different failure results: text that cannot be read gives a new empty root, text that
// cannot be parsed gives null. The held instance is not touched; a caller that wants this tree as
// the current one passes it to SetData.
std::shared_ptr<Data::Root> DataContainer::Load() {
    ContextPool::Reset();
    const auto start = Clock::now();
    std::string why;
    std::optional<std::string> text = JsonFileSystem::Read(kRoot, &why);
    if (!text) {
        rt::Log::Warning(why + " " + kRoot + ".Load() Fail, Making empty one");
        return std::make_shared<Data::Root>();
    }
    Data::TextForm::Error error;
    auto read = [](const std::string& name, std::string* e) { return JsonFileSystem::Read(name, e); };
    std::shared_ptr<Data::Root> tree = Data::TextForm::ReadRoot(*text, read, &error);
    if (!tree) {
        // An error without a file name is reported against the root text.
        const std::string file = error.file.empty() ? std::string(kRoot) : error.file;
        rt::Log::Error("JsonDeserializationException : " + error.message + "  on " + file + ".txt Line:" +
                       std::to_string(error.line) + "  Col:" + std::to_string(error.column));
    }
    rt::Log::Info(std::string(kRoot) + " Loading done - " + Seconds(start));
    return tree;
}

void DataContainer::Save(const std::shared_ptr<Data::Root>& tree) {
    rt::Log::Info(std::string(kRoot) + " Saving");
    if (!tree) {
        rt::Log::Error("DataContainer.Save : no tree to save");
        return;
    }
    // Lets WriteRoot store texts under names it chooses while it runs; the root's own text is
    // written last, once WriteRoot has returned it.
    auto write = [](const std::string& name, const std::string& content) { return JsonFileSystem::Write(name, content); };
    const std::string text = Data::TextForm::WriteRoot(*tree, write);
    JsonFileSystem::Write(kRoot, text);
}

// With postfix "pavokB" the file name is kRoot followed by ".pavokB.bin.bytes", which is
// ResourceName() plus ".bytes". The two must change together.
std::string DataContainer::BinaryFilePath() {
    std::string file = DataFolder() + "/Data/Resources/" + kRoot;
    if (!S().postfix.empty()) file += "." + S().postfix;
    return file + ".bin.bytes";
}

bool DataContainer::SaveBinary(const std::shared_ptr<Data::Root>& tree) {
    rt::Log::Info(std::string(kRoot) + "." + S().postfix + " Saving");
    if (!tree) {
        rt::Log::Error("DataContainer.SaveBinary : no tree to save");
        return false;
    }
    std::error_code ec;
    // The error code overload does not throw, and a folder that already exists is no error.
    std::filesystem::create_directories(DataFolder() + "/Data/Resources", ec);
    const std::string file = BinaryFilePath();
    std::string error;
    if (!FolderFileSystem::WriteReplacing(file, Data::BinaryWriter::Encode(*tree, /*withZeros=*/true), error)) {
        rt::Log::Error("DataContainer.SaveBinary : " + error);
        return false;
    }
    rt::Log::Info(file + " Saving Done");
    return true;
}

std::shared_ptr<Data::Root> DataContainer::LoadBinaryFromFile(const std::string& path) {
    JsonFileSystem::Get();
    rt::Log::Info("start loading down loaded file : " + path);
    ContextPool::Reset();
    const auto start = Clock::now();
    std::error_code ec;
    // Rejects folders as well as missing paths, since opening a folder as a stream can succeed on
    // some platforms.
    const bool exists = std::filesystem::is_regular_file(path, ec);
    rt::Log::Info((exists ? "File Exist : " : "File not Exist : ") + path);
    std::shared_ptr<Data::Root> tree;
    std::ifstream in(path, std::ios::binary);
    if (!exists || !in) {
        rt::Log::Error("DataContainer.LoadBinaryFromFile : cannot read " + path);
    } else {
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        tree = Data::BinaryReader::DecodeRoot(bytes, &error);
        if (!tree) rt::Log::Error("DataContainer.LoadBinaryFromFile : " + path + " cannot be decoded : " + error);
    }
    rt::Log::Info("Download Binary Loading done - " + Seconds(start));
    // Stored even when null, so after a failed read the next Data() call falls back to the binary
    // resource.
    S().instance = tree;
    return tree;
}

const std::string& DataContainer::DataFolder() {
    State& s = S();
    if (!s.dataFolderSet) {
        // The folder of the key-value store, so records and data files live side by side.
        s.dataFolder = std::filesystem::path(rt::Store::DefaultPath()).parent_path().string();
        s.dataFolderSet = true;
    }
    return s.dataFolder;
}

void DataContainer::SetDataFolder(std::string folder) {
    S().dataFolder = std::move(folder);
    S().dataFolderSet = true;
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("DataContainer", [] {
    // If this frees the tree, its holders leave the pool. That works before or after the pool's
    // own reset, because Remove ignores holders of an earlier generation.
    DataContainer::SetData(nullptr);
    DataContainer::SetPostfix("");
});
}  // namespace
