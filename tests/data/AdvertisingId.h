#pragma once
// The advertising id the data tests run with, set through the real profile.
#include <string>

namespace plk_test {
// Call after the store has been opened; the id holds until the next call.
void SetAdvertisingId(std::string id);
}  // namespace plk_test
