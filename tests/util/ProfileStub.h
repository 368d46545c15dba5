#pragma once
// Test stand-in for the profile's advertiser id until the platform library provides it.
#include <string>

namespace plk_test {
void SetAdid(std::string adid);
}
