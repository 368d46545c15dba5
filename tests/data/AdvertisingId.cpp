#include "AdvertisingId.h"

#include "core/Profile.h"
#include "runtime/store/Store.h"

// The profile takes the device's stored id ("DeviceUniqueId") on its first read after a reset.
void plk_test::SetAdvertisingId(std::string id) {
    rt::Store::SetString("DeviceUniqueId", id);
    Vornhale::Profile::Reset();
}
