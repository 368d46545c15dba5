/*
 * Makes Vornhale::Profile::ADID() return whatever string a test last passed to SetAdid.
 */
#include "ProfileStub.h"

#include "core/Profile.h"

namespace {
std::string g_adid;
}

namespace plk_test {
void SetAdid(std::string adid) { g_adid = std::move(adid); }
}  // namespace plk_test

std::string Vornhale::Profile::ADID() { return g_adid; }
