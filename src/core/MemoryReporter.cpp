/*
 * Keeps at most one memory listener and logs each trim together with the machine's physical
 * memory. StartReporting fills the single slot, Instance reads it, and Reset, also registered with
 * the runtime's resets, destroys the object, so a pointer taken from Instance must not be kept
 * across a reset.
 */
#include "core/MemoryReporter.h"

#include <unistd.h>

#include <fmt/format.h>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"

namespace Vornhale {
namespace {

std::unique_ptr<MemoryReporter>& Single() {
    static std::unique_ptr<MemoryReporter> reporter;
    return reporter;
}

}  // namespace

void MemoryReporter::StartReporting() {
    auto& single = Single();
    if (single) {
        rt::Log::Warning("MemoryReporter aleady running...");
        return;
    }
    single = std::make_unique<MemoryReporter>();
}

MemoryReporter* MemoryReporter::Instance() { return Single().get(); }

void MemoryReporter::onTrimMemory(int32_t level, const std::string& pss) {
    rt::Log::Info(
        fmt::format("MemoryReporter.OnTrimMemory({0}) : {1}mb", level, pss + "/" + std::to_string(SystemMemoryMB())));
}

int64_t MemoryReporter::SystemMemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    // The product is formed in 64 bits before dividing: 2097152 pages of 4096 bytes give 8192.
    return static_cast<int64_t>(pages) * size / (1024 * 1024);
}

void MemoryReporter::Reset() { Single().reset(); }

namespace {
[[maybe_unused]] const bool kReset = rt::Resets::Add("MemoryReporter", [] { MemoryReporter::Reset(); });
}  // namespace

}  // namespace Vornhale
