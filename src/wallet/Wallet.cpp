/*
 * Gives the whole program one current wallet behind static calls, each of which passes its work to
 * the installed WalletInstance. Most calls take their own counted handle first, so the instance
 * lives until the call ends even if it is replaced meanwhile. Without a wallet these calls log an
 * error and do nothing, or return an empty, zero or false answer. SetCurrent must therefore come
 * before any use.
 */
#include "wallet/Wallet.h"

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"

namespace Vornhale {

namespace {

std::shared_ptr<WalletInstance>& Current() {
    // A static inside the function is built on first use, so it is ready even for calls made while
    // other static objects are being set up.
    static std::shared_ptr<WalletInstance> w;
    return w;
}

// A counted handle, so that a handler replacing the wallet during a call cannot pull it away
// from under that call.
std::shared_ptr<WalletInstance> Checked() {
    std::shared_ptr<WalletInstance> w = Current();
    if (!w) rt::Log::Error("Wallet.current is null");
    return w;
}

}  // namespace

std::shared_ptr<WalletInstance> Wallet::current() { return Checked(); }

// Logs nothing when there is no wallet. The raw pointer does not keep the wallet alive, so it must
// not be held across a replacement or reset.
WalletInstance* Wallet::Peek() { return Current().get(); }

void Wallet::SetCurrent(std::shared_ptr<WalletInstance> wallet) {
    // The outgoing wallet is saved before it is released, but only if it had loaded; one that
    // never loaded has no state worth storing.
    if (auto old = Current(); old && old->loaded()) old->Save();
    Current() = std::move(wallet);
}

const std::vector<Wallet::ItemPtr>& Wallet::inventory() {
    // The function returns a reference, so the empty answer needs a list that outlives the call.
    static const std::vector<ItemPtr> none;
    auto w = Checked();
    // The handle ends with this call, so the returned list is good only while the wallet stays
    // installed or is held elsewhere.
    return w ? w->inventory() : none;
}

Wallet::ItemPtr Wallet::Get(std::string_view id) {
    auto w = Checked();
    return w ? w->Get(id) : nullptr;
}

int32_t Wallet::GetItemCount(std::string_view id) {
    auto w = Checked();
    return w ? w->GetItemCount(id) : 0;
}

void Wallet::Gain(const std::string& inventoryItemId, int32_t count, std::string_view where) {
    if (auto w = Checked()) w->Gain(inventoryItemId, count, where);
}

void Wallet::Gain(const ShopItem& shopItem, std::string_view where) {
    if (auto w = Checked()) w->Gain(shopItem, where);
}

bool Wallet::Use(const std::string& id, int32_t count, std::string_view where) {
    auto w = Checked();
    return w ? w->Use(id, count, where) : false;
}

void Wallet::Refund(const ShopItem& shopItem) {
    if (auto w = Checked()) w->Refund(shopItem);
}

bool Wallet::Save() {
    auto w = Checked();
    return w ? w->Save() : false;
}

void Wallet::MigrationFromBalanceToInventory(const std::string& inventoryItemId) {
    if (auto w = Checked()) w->MigrationFromBalanceToInventory(inventoryItemId);
}

bool Wallet::hasNonConsumable() {
    auto w = Checked();
    return w ? w->hasNonConsumable() : false;
}

bool Wallet::IsValid() {
    // Reads the slot directly, since having no wallet is a normal answer here and not an error to
    // log.
    WalletInstance* w = Current().get();
    return w && w->loaded();
}

void Wallet::Reset() {
    // Drops the wallet without saving, unlike SetCurrent, and removes the handlers of both
    // callbacks, so listeners must register again afterwards.
    Current().reset();
    itemChangedCallback.Clear();
    loadingDoneCallback.Clear();
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("Wallet", [] { Wallet::Reset(); });
}  // namespace

}  // namespace Vornhale
