#pragma once
// A listener for the system's memory-trim callback that logs each call. Nothing starts it in the
// game; a platform layer that delivers trim callbacks would call StartReporting and then hand
// each callback to Instance().
#include <cstdint>
#include <memory>
#include <string>

namespace Vornhale {

// What the platform calls on a memory trim (the Android listener
// "com.vornhale.vornhaleext.MemoryListener").
class MemoryListener {
public:
    static constexpr const char* kInterfaceName = "com.vornhale.vornhaleext.MemoryListener";
    virtual ~MemoryListener() = default;
    virtual void onTrimMemory(int32_t level, const std::string& pss) = 0;
};

class MemoryReporter : public MemoryListener {
public:
    // Creates the one reporter; a second call only warns "MemoryReporter aleady running...".
    static void StartReporting();
    static MemoryReporter* Instance();  // none before StartReporting

    // Logs "MemoryReporter.OnTrimMemory(<level>) : <pss>/<total memory in MB>mb".
    void onTrimMemory(int32_t level, const std::string& pss) override;

    // The machine's physical memory in megabytes.
    static int64_t SystemMemoryMB();

    static void Reset();
};

}  // namespace Vornhale
