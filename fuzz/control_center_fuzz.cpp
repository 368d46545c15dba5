// Fuzzes the message service's receiving side (see control_center_fuzz.h for the checks and
// the input's form).
#include <cstdlib>

#include "control_center_fuzz.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        rt::Log::SetEnabled(false);
        rt::Log::SetStderr(false);
        rt::Store::OpenMemory();
        rt::Engine::Reset();
        plk::fuzz::PrepareControlCenterCase();
        return true;
    }();
    (void)ready;
    if (!plk::fuzz::RunControlCenterCase(data, size)) std::abort();
    return 0;
}
