#pragma once
// The advertising id the data tests run with: through the real profile when it is linked,
// else through a stand-in of Vornhale::Profile::ADID.
#include <string>

namespace plk_test {
// Call after the store has been opened; the id holds until the next call.
void SetAdvertisingId(std::string id);
}  // namespace plk_test
