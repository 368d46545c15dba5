/*
 * Holds one lazily created model in a function-local slot and gives it small, separate operations:
 * setting an initialised flag, logging a task's outcome, building a path, hashing a file and
 * comparing two version texts. The model's state is the flag and two listener lists, which Reset
 * clears in place, so references from s_Instance stay good across an engine reset. Waiting on a
 * task works by polling: Wait wraps keepWaiting as a routine's condition, and the call that first
 * returns false also records the outcome.
 */
#include "services/RemoteConfigDataModel.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include <openssl/evp.h>

#include "core/Platform.h"
#include "runtime/kernel/Resets.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"

namespace API::RemoteConfig {

namespace {

std::shared_ptr<RemoteConfigDataModel>& Slot() {
    static std::shared_ptr<RemoteConfigDataModel> instance;
    return instance;
}

// The model is process state: an engine reset (a test fixture, the clean stop of the game)
// forgets whether it was initialised and who listens to it.
[[maybe_unused]] const bool kReset = rt::Resets::Add("RemoteConfigDataModel", [] {
    // Reads the slot directly rather than through s_Instance, so a reset does not create a model.
    if (auto& m = Slot()) m->Reset();
}, rt::Resets::World);

}  // namespace

RemoteConfigDataModel& RemoteConfigDataModel::s_Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_shared<RemoteConfigDataModel>();
    return *slot;
}

void RemoteConfigDataModel::Reset() {
    initialized_ = false;
    OnDownloadComplete.Clear();
    OnFetchComplete.Clear();
}

void RemoteConfigDataModel::Init() {
    if (!Vornhale::Platform::ServicesReady) {
        rt::Log::Error("RemoteConfigDataModel : the service's dependencies are missing");
        return;
    }
    // The table the finished model would hand to the service as its defaults.
    std::map<std::string, std::string> defaults;
    for (const char* key : {"DataURL", "ApkVersion", "DataVersion", "checksum", "AndroidURL"})
        defaults[key] = "default local string";
    initialized_ = true;
}

void RemoteConfigDataModel::FetchComplete(const TaskState& task) {
    // Cancellation and fault are tested before completion because a task may have IsCompleted set
    // as well; one that is both faulted and completed logs the error line.
    if (task.IsCanceled)
        rt::Log::Info("Fetch canceled.");
    else if (task.IsFaulted)
        rt::Log::Info("Fetch encountered an error.");
    else if (task.IsCompleted)
        rt::Log::Info("Fetch completed successfully!");
}

void RemoteConfigDataModel::DisplayData() { rt::Log::Info("Remote Data:"); }

std::string RemoteConfigDataModel::DownloadFileAsync() {
    return std::filesystem::path(rt::Store::DefaultPath()).parent_path().string() + "/levelData.bin.bytes";
}

std::string RemoteConfigDataModel::CalculateMD5(const std::string& filename) {
    std::ifstream in(filename, std::ios::binary);
    if (!in) return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return {};
    std::string result;
    if (EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1) {
        std::vector<char> buf(1 << 16);
        bool ok = true;
        // The last read may fill only part of the buffer and still end the loop, so gcount decides
        // how much is hashed: a 70000-byte file gives 65536 bytes, then 4464.
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            const auto n = in.gcount();
            if (n > 0 && EVP_DigestUpdate(ctx, buf.data(), static_cast<size_t>(n)) != 1) ok = false;
        }
        // Reaching the end of the file sets the fail bit too, so only bad() tells a real read
        // error; it leaves the result empty rather than the hash of a partial file.
        if (in.bad()) ok = false;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (ok && EVP_DigestFinal_ex(ctx, digest, &len) == 1) {
            static const char* hex = "0123456789abcdef";
            for (unsigned int i = 0; i < len; ++i) {
                // High half first, so the byte 0xAF becomes "af".
                result += hex[digest[i] >> 4];
                result += hex[digest[i] & 15];
            }
        }
    }
    EVP_MD_CTX_free(ctx);
    return result;
}

bool RemoteConfigDataModel::VersionCheck(const std::string& newVersion, const std::string& currentVersion) {
    rt::Log::Info("Version Check A : " + newVersion + " , B : " + currentVersion);
    // Compares the texts exactly, with no ordering: "1.0" and "1.00" do not match.
    if (newVersion == currentVersion) {
        rt::Log::Info("Version Check passed");
        return true;
    }
    rt::Log::Info("Version Check failed");
    return false;
}

RemoteConfigDataModel::WaitForTaskCompletion::WaitForTaskCompletion(std::shared_ptr<TaskState> task,
                                                                    std::shared_ptr<bool> inProgress)
    : task_(std::move(task)), inProgress_(std::move(inProgress)) {}

bool RemoteConfigDataModel::WaitForTaskCompletion::keepWaiting() {
    // A null task counts as finished, so the wait ends on the first poll.
    if (task_ && !task_->IsCompleted) return true;
    if (inProgress_) *inProgress_ = false;
    if (task_ && task_->IsFaulted) exception_ = task_->exception;
    return false;
}

rt::WaitWhile RemoteConfigDataModel::WaitForTaskCompletion::Wait() {
    // The condition captures this, so the WaitForTaskCompletion must stay alive and in place for
    // as long as the returned wait is polled.
    return rt::WaitWhile{[this] { return keepWaiting(); }};
}

}  // namespace API::RemoteConfig
