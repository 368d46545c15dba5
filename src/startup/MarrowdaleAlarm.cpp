#include "startup/MarrowdaleAlarm.h"

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"

namespace {
std::function<void()>& Impl() {
    static std::function<void()> impl;
    return impl;
}
}  // namespace

void MarrowdaleAlarm::RegisterAlarm() {
    if (Impl()) {
        Impl()();
        return;
    }
    rt::Log::Info("MarrowdaleAlarm.RegisterAlarm : no reminder registry in this build, nothing registered.");
}

void MarrowdaleAlarm::SetImplementation(std::function<void()> registerAlarm) { Impl() = std::move(registerAlarm); }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("MarrowdaleAlarm", [] { MarrowdaleAlarm::SetImplementation(nullptr); });
}  // namespace
