#include "tools/automation/Job.h"

#include <exception>
#include <utility>

namespace QTR {

std::optional<JobResponse> Job::Response() const {
    std::lock_guard lock(mutex_);
    return response_;
}

bool Job::Finish(EState state, JobResponse response) {
    {
        std::lock_guard lock(mutex_);
        if (IsComplete()) return false;
        response_ = std::move(response);
        state_ = state;
        signalled_ = true;
        ++signals_;
    }
    done_.notify_all();
    return true;
}

bool Job::Fail(JobResponse response) {
    response.SetStatus(JobResponse::EStatus::UnhandledError);
    return Finish(EState::ERROR, std::move(response));
}

void Job::Process() {
    {
        std::lock_guard lock(mutex_);
        // Checked under the lock: a stop that finished the job has signalled its waiter, and that
        // signal must not be taken back by the reset of a first step.
        if (IsComplete()) return;
        if (state_ == EState::IDLE) signalled_ = false;
        state_ = EState::RUNNING;
    }
    if (!request_) {
        Fail(Responses::StringResponse("Job has no request"));
        return;
    }
    // The command runs without the lock: a stop may finish the job meanwhile, and then the
    // command's own answer is dropped.
    try {
        std::optional<JobResponse> answer = request_->Process();
        if (!answer) return;
        answer->SetStatus(JobResponse::EStatus::Success);
        Finish(EState::COMPLETE, std::move(*answer));
    } catch (const std::exception& e) {
        Fail(Responses::StringResponse(e.what()));
    } catch (...) {
        Fail(Responses::StringResponse("Unknown failure"));
    }
}

void Job::Await() const {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return signalled_; });
}

bool Job::AwaitFor(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, limit, [&] { return signalled_; });
}

int Job::Signals() const {
    std::lock_guard lock(mutex_);
    return signals_;
}

}  // namespace QTR
