#pragma once
// One queued automation command on its way from the HTTP thread to the main thread and back.
//
// The HTTP thread makes the job and waits on its completion event; the main thread steps it once
// a frame until it has an answer. A server stop may finish a job from another thread while the
// main thread is stepping it: whoever finishes first wins, the job is finished exactly once and
// its event is signalled exactly once, and the answer is never rewritten afterwards.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tools/automation/JobRequest.h"
#include "tools/automation/JobResponse.h"

namespace QTR {

class Job {
public:
    enum class EState : int { IDLE = 0, RUNNING = 1, COMPLETE = 2, ERROR = 3 };

    Job() = default;
    explicit Job(std::unique_ptr<JobRequest> request) : request_(std::move(request)) {}
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    JobRequest* Request() const { return request_.get(); }
    void SetRequest(std::unique_ptr<JobRequest> request) { request_ = std::move(request); }

    // Present once the job is complete (a copy: the HTTP thread reads it while the main thread
    // may still hold the job).
    std::optional<JobResponse> Response() const;
    EState State() const { return state_.load(); }
    bool IsComplete() const {
        const EState s = state_.load();
        return s == EState::COMPLETE || s == EState::ERROR;
    }

    // One step on the main thread: the command's answer completes the job with status 0, none
    // leaves it running for the next frame, a failure completes it with status 13 and the
    // failure's message. A job that is already complete is left alone.
    void Process();
    // Completes the job as ERROR with this answer unless it is complete already; true when this
    // call finished it.
    bool Fail(JobResponse response);

    // Blocks until the job is complete (the HTTP side), without a time limit.
    void Await() const;
    // The same with a limit; false when the job is still not complete.
    bool AwaitFor(std::chrono::milliseconds limit) const;
    // How often the completion event was signalled (0 or 1).
    int Signals() const;

private:
    bool Finish(EState state, JobResponse response);

    std::unique_ptr<JobRequest> request_;
    std::atomic<EState> state_{EState::IDLE};
    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    bool signalled_ = false;
    int signals_ = 0;
    std::optional<JobResponse> response_;
};

}  // namespace QTR
