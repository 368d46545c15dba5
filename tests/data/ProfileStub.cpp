#include "ProfileStub.h"

#include "core/Profile.h"
#include "runtime/Store.h"

#ifdef PLK_HAVE_CORE

// The real profile takes the device's stored id ("DeviceUniqueId") on its first read after a
// reset.
void plk_test::SetAdvertisingId(std::string id) {
    rt::Store::SetString("DeviceUniqueId", id);
    Vornhale::Profile::Reset();
}

#else

namespace {
std::string& Id() {
    static std::string id = "00000000-0000-0000-0000-000000000000";
    return id;
}
}  // namespace

void plk_test::SetAdvertisingId(std::string id) { Id() = std::move(id); }

std::string Vornhale::Profile::ADID() { return Id(); }

#endif
