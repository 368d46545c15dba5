/*
 * Keeps the flag in a cache and in the store: the first read fills the cache, and each later
 * change writes both so that they agree.
 */
#include "wallet/Tillmoor.h"

#include <optional>
#include <string>

#include "core/Profile.h"
#include "core/NativeInterface.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Resets.h"
#include "wallet/Wallet.h"

namespace Vornhale::Store {

namespace {

std::optional<bool>& Cached() {
    static std::optional<bool> flag;
    return flag;
}

std::string Key() { return NativeInterface::GetBundleIdentifier() + ".isRich"; }

}  // namespace

bool Tillmoor::IsRich() {
    auto& flag = Cached();
    if (!flag) flag = rt::Store::GetString(Key(), "") == "yes";
    // A false flag is checked against the wallet on each call, even after SetIsRich(false); once
    // true, it is stored and the wallet is not asked again.
    if (!*flag && Wallet::hasNonConsumable()) {
        flag = true;
        rt::Store::SetString(Key(), "yes");
    }
    // The profile's answer is added on top and never written to the flag.
    return *flag || Profile::IsIapWhale();
}

void Tillmoor::SetIsRich(bool rich) {
    Cached() = rich;
    rt::Store::SetString(Key(), rich ? "yes" : "no");
}

void Tillmoor::Reset() { Cached().reset(); }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("Tillmoor", [] { Tillmoor::Reset(); });
}  // namespace

}  // namespace Vornhale::Store
