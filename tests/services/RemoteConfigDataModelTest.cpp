/*
 * Pins the exact results of the remote config model's helpers: the file hash, the version
 * comparison, the fetch messages, the start-up gate and the wait on a task. The model is reached
 * through one shared instance, while hashing and version comparison are static calls. The logging
 * cases capture the log and compare whole lists of texts, so an extra, missing or reordered line
 * fails them.
 */
#include <cstdio>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "services/RemoteConfigDataModel.h"
#include "services/ServicesTestSupport.h"

using API::RemoteConfig::RemoteConfigDataModel;
using API::RemoteConfig::TaskState;

namespace {

class RemoteConfigDataModelTest : public plk::test::ServicesTest {};

TEST_F(RemoteConfigDataModelTest, Md5OfAFileIsLowerCaseHex) {
    const std::string path = std::string(PLK_TEST_BINARY_DIR) + "/md5-test.bin";
    {
        // The inner scope closes the stream, so every byte is on disk before the hash reads the
        // file.
        std::ofstream out(path, std::ios::binary);
        out << "The quick brown fox jumps over the lazy dog";
    }
    EXPECT_EQ(RemoteConfigDataModel::CalculateMD5(path), "9e107d9d372bb6826bd81d3542a419d6");
    std::remove(path.c_str());
    // A file that can't be opened gives the empty text, not the hash of empty input, which would
    // be 32 digits.
    EXPECT_EQ(RemoteConfigDataModel::CalculateMD5(path), "");
}

TEST_F(RemoteConfigDataModelTest, VersionCheckAndFetchLogs) {
    rt::LogCapture log;
    EXPECT_TRUE(RemoteConfigDataModel::VersionCheck("3", "3"));
    EXPECT_FALSE(RemoteConfigDataModel::VersionCheck("4", "3"));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Version Check A : 3 , B : 3", "Version Check passed",
                                                     "Version Check A : 4 , B : 3", "Version Check failed"}));
    log.Clear();
    auto& model = RemoteConfigDataModel::s_Instance();
    model.FetchComplete(TaskState{true, true, true, {}});
    model.FetchComplete(TaskState{false, true, true, {}});
    model.FetchComplete(TaskState{false, false, true, {}});
    // The flags are tested in order: cancelled wins over error, and error over success. With none
    // set nothing is logged, hence three texts for four calls.
    model.FetchComplete(TaskState{false, false, false, {}});
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Fetch canceled.", "Fetch encountered an error.",
                                                     "Fetch completed successfully!"}));
}

TEST_F(RemoteConfigDataModelTest, InitNeedsThePlatformServiceCheck) {
    auto& model = RemoteConfigDataModel::s_Instance();
    rt::LogCapture log;
    Vornhale::Platform::ServicesReady = false;
    model.Init();
    EXPECT_FALSE(model.isInitialized());
    EXPECT_EQ(log.lines().size(), 1u);
    Vornhale::Platform::ServicesReady = true;
    // A refused Init leaves the model uninitialised but can simply be called again.
    model.Init();
    EXPECT_TRUE(model.isInitialized());
}

TEST_F(RemoteConfigDataModelTest, TaskWaitEndsWhenTheTaskCompletes) {
    auto task = std::make_shared<TaskState>();
    auto inProgress = std::make_shared<bool>(true);
    RemoteConfigDataModel::WaitForTaskCompletion wait(task, inProgress);
    EXPECT_TRUE(wait.keepWaiting());
    EXPECT_TRUE(*inProgress);
    task->IsCompleted = true;
    task->IsFaulted = true;
    task->exception = "boom";
    // The poll that sees completion does the closing work: it clears the shared flag and keeps the
    // task's exception text for the caller.
    EXPECT_FALSE(wait.keepWaiting());
    EXPECT_FALSE(*inProgress);
    EXPECT_EQ(wait.takenException(), "boom");
}

}  // namespace
