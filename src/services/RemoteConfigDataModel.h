#pragma once
// An unfinished model for level data delivered through remote configuration. Nothing in the
// game reaches it and the engine calls none of its operations; it is kept so that a later
// version can finish it.
#include <memory>
#include <string>

#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"
#include "runtime/kernel/ServiceEvent.h"

namespace API::RemoteConfig {

// The state of an asynchronous service task as the model reads it.
struct TaskState {
    bool IsCanceled = false;
    bool IsFaulted = false;
    bool IsCompleted = false;
    std::string exception;  // set for a faulted task
};

class RemoteConfigDataModel : public rt::Component {
    RT_COMPONENT(RemoteConfigDataModel, rt::Component, "API.RemoteConfig.RemoteConfigDataModel")
public:
    // Created when first asked for; attached to no scene object. An engine reset puts it back
    // to its first state (not initialised, no listeners).
    static RemoteConfigDataModel& s_Instance();
    void Reset();

    rt::ServiceEvent<bool> OnDownloadComplete;
    rt::ServiceEvent<bool> OnFetchComplete;
    bool isInitialized() const { return initialized_; }

    void Init();
    void FetchComplete(const TaskState& task);
    void DisplayData();
    // The path the level data would be downloaded to; nothing is downloaded.
    std::string DownloadFileAsync();
    // MD5 of the file's bytes as 32 lower-case hexadecimal digits; empty when it cannot be read.
    static std::string CalculateMD5(const std::string& filename);
    static bool VersionCheck(const std::string& newVersion, const std::string& currentVersion);

    // A routine's wait for a service task: it keeps waiting while the task has not completed;
    // on completion it clears the in-progress flag and takes a faulted task's exception
    // without reporting it.
    class WaitForTaskCompletion {
    public:
        WaitForTaskCompletion(std::shared_ptr<TaskState> task, std::shared_ptr<bool> inProgress);
        bool keepWaiting();
        rt::WaitWhile Wait();
        const std::string& takenException() const { return exception_; }

    private:
        std::shared_ptr<TaskState> task_;
        std::shared_ptr<bool> inProgress_;
        std::string exception_;
    };

private:
    bool initialized_ = false;
};

}  // namespace API::RemoteConfig
