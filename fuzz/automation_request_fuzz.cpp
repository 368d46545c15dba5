// Fuzzes the automation's request reading: the HTTP request parser, the action JSON and the
// parameter readers never crash, and a complete request keeps within the caps.
#include <cstdlib>

#include "automation_request_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!plk::fuzz::RunRequestCase(data, size)) std::abort();
    return 0;
}
