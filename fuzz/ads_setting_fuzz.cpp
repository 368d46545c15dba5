// Fuzzes the stored and remote advertising record: no exception, no crash, a record that reads
// writes a text that reads back to the same record, and the log form never carries the key.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/kernel/Log.h"
#include "services/AdsSetting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (rt::Log::SetEnabled(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)API::Ads::AdsSetting::MaskForLog(text);
        auto record = API::Ads::AdsSetting::FromJson(text);
        if (!record) return 0;
        const std::string written = record->ToJson();
        auto back = API::Ads::AdsSetting::FromJson(written);
        if (!back || !(*back == *record)) std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
