#pragma once
// One fuzz case of the message service's receiving side: the decryption of an answer and the
// validation and grant of the message set inside it. No exception; a decryption that succeeds
// gives text that encrypts and decrypts back to itself; a message set writes no stored key but
// its messages' own used-markers and the wallet, never marks a message without an idx, and
// never takes anything from the wallet.
//
// First byte: 0 the rest is an answer (Base64 cipher text), 1 the rest is a message set in
// plain JSON, 2 the rest is plain text encrypted and decrypted again.
//
// Shared by the libFuzzer target and a regression test that replays the corpus and feeds it
// random inputs. Both call PrepareControlCenterCase once the engine and the store are up.
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "runtime/store/Store.h"
#include "services/ControlCenter.h"
#include "services/ControlCenterSetting.h"
#include "services/Encryptor.h"
#include "wallet/InventoryItem.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace plk::fuzz {

inline constexpr const char* kControlCenterItems[] = {"coin", "fire", "lightning", "rainbow", "beam"};
// The key the corpus's cipher texts were made with.
inline constexpr const char* kControlCenterKey = "fade2468cabe1357";

// The cipher key and a wallet of a few consumable items, three of each.
inline void PrepareControlCenterCase() {
    Vornhale::ControlCenterSetting::Configure({kControlCenterKey, "", 1});
    TillmoorCatalogue c;
    for (const char* id : kControlCenterItems) {
        auto item = std::make_shared<Vornhale::InventoryItem>(id);
        item->count = 3;
        item->consumable = true;
        c.inventoryItems.push_back(item);
    }
    TillmoorContext::CreateHolder(std::move(c));
}

inline bool CheckControlCenterMessages(const std::string& json) {
    using Vornhale::ControlCenter;
    const auto before = rt::Store::KeysWithPrefix("");
    int32_t counts[std::size(kControlCenterItems)];
    for (size_t i = 0; i < std::size(kControlCenterItems); ++i)
        counts[i] = Vornhale::Wallet::GetItemCount(kControlCenterItems[i]);
    auto set = ControlCenter::ParseControlCenterInfo(json);
    if (!set) return true;
    for (const auto& msg : set->message) {
        if (msg.idx.empty()) return false;  // validation keeps no message without an idx
        const bool marked = ControlCenter::UseMessage(msg);
        if (marked != rt::Store::HasKey(ControlCenter::UsedKey(msg.idx))) return false;
    }
    for (const auto& key : rt::Store::KeysWithPrefix("")) {
        if (key.rfind(ControlCenter::kUsedPrefix, 0) == 0 || key == "wallet_inventory") continue;
        bool known = false;
        for (const auto& b : before) known = known || b == key;
        if (!known) return false;
    }
    for (size_t i = 0; i < std::size(kControlCenterItems); ++i)
        if (Vornhale::Wallet::GetItemCount(kControlCenterItems[i]) < counts[i]) return false;
    return true;
}

// False when a check fails (the fuzz target aborts on it).
inline bool RunControlCenterCase(const uint8_t* data, size_t size) {
    using Vornhale::ControlCenter;
    using Vornhale::Encryptor;
    if (size == 0) return true;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    bool ok = true;
    try {
        switch (data[0] % 3) {
            case 0:
                if (auto plain = Encryptor::Decrypt(text)) {
                    ok = Encryptor::Decrypt(Encryptor::Encrypt(*plain)) == *plain && CheckControlCenterMessages(*plain);
                }
                break;
            case 1: ok = CheckControlCenterMessages(text); break;
            default: {
                auto once = Encryptor::Decrypt(Encryptor::Encrypt(text));
                // Whatever the text, its own cipher text decrypts, and again to the same.
                if (!once || Encryptor::Decrypt(Encryptor::Encrypt(*once)) != *once) {
                    ok = false;
                    break;
                }
                bool ascii = true;
                for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
                ok = !ascii || *once == text;
                break;
            }
        }
    } catch (...) {
        ok = false;  // outside input must never throw out of the reader
    }
    // Keep the store small: forget the markers between inputs.
    for (const auto& key : rt::Store::KeysWithPrefix(ControlCenter::kUsedPrefix)) rt::Store::DeleteKey(key);
    return ok;
}

}  // namespace plk::fuzz
