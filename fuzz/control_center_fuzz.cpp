// Fuzzes the message service's receiving side: the decryption of an answer and the validation
// and grant of the message set inside it. No crash, no exception; a decryption that succeeds
// gives text that encrypts and decrypts back to itself; a message set writes no stored key but
// its messages' own used-markers and the wallet, never marks a message without an idx, and
// never takes anything from the wallet.
//
// First byte: 0 the rest is an answer (Base64 cipher text), 1 the rest is a message set in
// plain JSON, 2 the rest is plain text encrypted and decrypted again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "services/ControlCenter.h"
#include "services/ControlCenterSetting.h"
#include "services/Encryptor.h"
#include "wallet/InventoryItem.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace {

using Vornhale::ControlCenter;
using Vornhale::Encryptor;

const char* const kItems[] = {"coin", "fire", "lightning", "rainbow", "beam"};

TillmoorCatalogue Catalogue() {
    TillmoorCatalogue c;
    for (const char* id : kItems) {
        auto item = std::make_shared<Vornhale::InventoryItem>(id);
        item->count = 3;
        item->consumable = true;
        c.inventoryItems.push_back(item);
    }
    return c;
}

void CheckMessages(const std::string& json) {
    const auto before = rt::Store::KeysWithPrefix("");
    int32_t counts[std::size(kItems)];
    for (size_t i = 0; i < std::size(kItems); ++i) counts[i] = Vornhale::Wallet::GetItemCount(kItems[i]);
    auto set = ControlCenter::ParseControlCenterInfo(json);
    if (!set) return;
    for (const auto& msg : set->message) {
        if (msg.idx.empty()) std::abort();  // validation keeps no message without an idx
        const bool marked = ControlCenter::UseMessage(msg);
        if (marked != rt::Store::HasKey(ControlCenter::UsedKey(msg.idx))) std::abort();
    }
    for (const auto& key : rt::Store::KeysWithPrefix("")) {
        if (key.rfind(ControlCenter::kUsedPrefix, 0) == 0 || key == "wallet_inventory") continue;
        bool known = false;
        for (const auto& b : before) known = known || b == key;
        if (!known) std::abort();
    }
    for (size_t i = 0; i < std::size(kItems); ++i)
        if (Vornhale::Wallet::GetItemCount(kItems[i]) < counts[i]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        rt::Log::SetEnabled(false);
        rt::Log::SetStderr(false);
        rt::Store::OpenMemory();
        rt::Engine::Reset();
        Vornhale::ControlCenterSetting::Configure({"fade2468cabe1357", "", 1});
        TillmoorContext::CreateHolder(Catalogue());
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 3) {
            case 0:
                if (auto plain = Encryptor::Decrypt(text)) {
                    if (Encryptor::Decrypt(Encryptor::Encrypt(*plain)) != *plain) std::abort();
                    CheckMessages(*plain);
                }
                break;
            case 1: CheckMessages(text); break;
            default: {
                auto once = Encryptor::Decrypt(Encryptor::Encrypt(text));
                if (!once) std::abort();  // whatever the text, its own cipher text decrypts
                if (Encryptor::Decrypt(Encryptor::Encrypt(*once)) != *once) std::abort();
                bool ascii = true;
                for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
                if (ascii && *once != text) std::abort();
                break;
            }
        }
    } catch (...) {
        std::abort();  // outside input must never throw out of the reader
    }
    // Keep the store small: forget the markers between inputs.
    for (const auto& key : rt::Store::KeysWithPrefix(ControlCenter::kUsedPrefix)) rt::Store::DeleteKey(key);
    return 0;
}
