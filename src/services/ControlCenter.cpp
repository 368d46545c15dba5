/*
 * Fetches message sets, drops the messages already used, and passes the rest to handlers or a
 * native alert, whose OK grants the gift. An answer travels from the GET callback through OnInfo,
 * parsing and validation to InvokeMessageCallback; without handlers it goes on to ShowAlert and
 * UseMessage. The session's state sits in one static record that Reset replaces, with a generation
 * number telling old answers from new. What stops a gift from being taken twice is a marker in the
 * store, checked both when a set is parsed and again when a message is used.
 */
#include "services/ControlCenter.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "core/Context.h"
#include "core/NativeInterface.h"
#include "core/Platform.h"
#include "core/PlatformContext.h"
#include "core/Profile.h"
#include "core/UrlText.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Store.h"
#include "runtime/time/Routine.h"
#include "services/ControlCenterSetting.h"
#include "services/VornhaleRequest.h"
#include "util/TaskManager.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace Vornhale {
namespace {

struct State {
    // Set by the first fetch, so the parameters are built once and kept until Reset.
    bool started = false;
    // True from the start of a request until its own answer arrives; a second call in between
    // sends nothing.
    bool fetching = false;
    int generation = 0;  // a reset drops the answers of fetches started before it
    std::string protocolVersion;
    std::string requestParam;
    std::optional<ControlCenter::Data> data;
};

State& S() {
    // A local static is built at first use, so it is ready even if something calls in while other
    // files' statics are still being initialised.
    static State state;
    return state;
}

std::string PlatformCode(PlatformContext::StoreType type) {
    switch (type) {
        case PlatformContext::StoreType::AppleStore: return "ap";
        case PlatformContext::StoreType::GoogleStore: return "go";
        case PlatformContext::StoreType::AmazonStore: return "az";
        default: return "";
    }
}

// The whole text as a decimal int32, spaces around it allowed; none for anything else.
std::optional<int32_t> ParseAmount(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so it is taken off first: " +5 " gives 5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing end with the end of the text rejects trailing characters such as "12a", and ec
    // covers overflow such as "3000000000".
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The wallet item a message's item names: coins come as "gamemoney".
std::string WalletItemOf(const ControlCenter::Msg& msg) {
    return msg.item == ControlCenter::kGameMoney ? ControlCenter::kCoinItem : msg.item;
}

// Null when the wallet context is not set up; callers take null to mean that the item cannot be
// shown or granted.
std::shared_ptr<InventoryItem> CatalogueItem(const std::string& id) {
    auto holder = Context::Tillmoor;
    return holder ? holder->GetInventoryItemByID(id) : nullptr;
}

// A member of another type reads as empty, the same as a missing one, so an amount sent as the
// number 5 instead of "5" comes out as no amount.
std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

rt::Task WaitForServiceCheck() {
    while (!Platform::ServicesCheckFinished) co_await rt::NextFrame{};
}

void OnInfo(const std::string& text) {
    // The empty text is every failure: no server, a network or server error, an answer that
    // does not decrypt. Nothing is granted then.
    if (text.empty()) return;
    auto set = ControlCenter::ParseControlCenterInfo(text);
    if (!set) return;
    // Stored before the callbacks run, so a handler that asks data() sees the new set. The loop
    // below walks the local copy, so a handler that calls Reset does not pull the list away from
    // it.
    S().data = set;
    for (const auto& msg : set->message) ControlCenter::InvokeMessageCallback(msg);
}

}  // namespace

const std::string& ControlCenter::protocolVersion() { return S().protocolVersion; }
const std::string& ControlCenter::requestParam() { return S().requestParam; }
const std::optional<ControlCenter::Data>& ControlCenter::data() { return S().data; }

void ControlCenter::GetControlCenterInfo() {
    State& s = S();
    if (!s.started) {
        s.started = true;
        s.protocolVersion = kProtocolVersion;
        s.requestParam.clear();
        s.requestParam = InitParam();
        // The routine runs on its own; the request below goes out without waiting for it.
        TaskManager::StartRoutine(WaitForServiceCheck());
    }
    if (s.fetching) return;
    const std::string& address = ControlCenterSetting::Current().messageUrl;
    std::string url;
    // The parameters join an existing query with "&" and otherwise open one with "?": an address
    // ending in "/msg" gets "?p=", one ending in "/msg?a=1" gets "&p=". With no address the url
    // stays empty.
    if (!address.empty()) url = address + (address.find('?') == std::string::npos ? "?" : "&") + "p=" + s.requestParam;
    // Set before the request, so that an answer delivered inside GET would clear the flag and not
    // have it set again afterwards.
    s.fetching = true;
    const int generation = s.generation;
    VornhaleRequest::GET(url, [generation](const std::string& text) {
        // A stale answer leaves before touching the flag, because by now the flag may belong to a
        // fetch started after the reset.
        if (S().generation != generation) return;
        S().fetching = false;
        OnInfo(text);
    });
}

WWWVornhale::Table ControlCenter::ParamTable() {
    // May be null; the app id and platform code are then sent empty, and the table keeps its full
    // list of names.
    auto platform = Context::VHPlatform;
    return {
        {"protocolVer", kProtocolVersion},
        {"appId", platform ? platform->appID : std::string()},
        {"UUID", Profile::UUID()},
        {"aid", Profile::ADID()},
        {"it", Profile::InstallTimeStr()},
        {"iv", Profile::InstallVersion()},
        {"cv", NativeInterface::GetBundleVersion()},
        {"country", NativeInterface::GetCurrentLocaleID()},
        {"platform", platform ? PlatformCode(platform->storeType) : std::string()},
        {"device", "phone"},
    };
}

std::string ControlCenter::InitParam() { return WWWVornhale::GetParametar(ParamTable()); }

std::optional<ControlCenter::Data> ControlCenter::ParseControlCenterInfo(std::string_view json) {
    const auto j = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    Data set;
    set.protocolVer = Text(j, "protocolVer");
    if (auto it = j.find("userLv"); it != j.end() && it->is_number_integer()) {
        const auto lv = it->get<int64_t>();
        // A level outside int32 is dropped and the default 0 stays; it does not fail the set.
        if (lv >= INT32_MIN && lv <= INT32_MAX) set.userLv = static_cast<int32_t>(lv);
    }
    if (auto it = j.find("message"); it != j.end() && it->is_array()) {
        for (const auto& m : *it) {
            // One malformed entry is skipped so that the others still arrive.
            if (!m.is_object()) continue;
            // The values fill Msg by position and are all strings, so a change in the order of its
            // fields would still compile and put texts in the wrong members.
            set.message.push_back(Msg{Text(m, "idx"), Text(m, "title"), Text(m, "desc"), Text(m, "item"),
                                      Text(m, "amount"), Text(m, "needAck"), Text(m, "url")});
        }
    }
    ValidateMessage(set);
    return set;
}

bool ControlCenter::IsValid(const Msg& msg) {
    if (msg.item.empty() && msg.desc.empty()) return false;
    // The marker is written when a message is used, not when it is shown. Two messages with one
    // idx in the same set therefore both pass here, and UseMessage stops the second.
    return !msg.idx.empty() && !rt::Store::HasKey(UsedKey(msg.idx));
}

void ControlCenter::ValidateMessage(Data& data) {
    std::erase_if(data.message, [](const Msg& m) { return !IsValid(m); });
}

void ControlCenter::InvokeMessageCallback(const Msg& msg) {
    // Handlers replace the alert entirely, so using the message is then up to them.
    if (!OnMessageArrived.empty()) {
        OnMessageArrived.Invoke(msg);
        return;
    }
    ShowAlert(msg);
}

// For desc "Thanks", item "gamemoney" and amount "50" the body is "Thanks", a line break and "coin
// x 50". A gift with an unreadable amount or an item not in the catalogue gives none, so ShowAlert
// shows nothing.
std::optional<std::string> ControlCenter::AlertBody(const Msg& msg) {
    if (msg.item.empty() && msg.desc.empty()) return std::nullopt;
    std::string body = UrlText::Unescape(msg.desc);
    if (msg.item.empty()) return body;
    const auto amount = ParseAmount(msg.amount);
    if (!amount) return std::nullopt;
    std::string name;
    if (msg.item == kGameMoney) {
        name = "coin";
    } else {
        auto item = CatalogueItem(msg.item);
        if (!item) return std::nullopt;
        name = item->name.empty() ? item->id : item->name;
    }
    if (!body.empty()) body += "\n";
    return body + name + " x " + std::to_string(*amount);
}

void ControlCenter::ShowAlert(const Msg& msg) {
    auto body = AlertBody(msg);
    if (!body) return;
    // The callback holds its own copy of the message, as the reference may be gone by the time the
    // player answers. Any answer but OK leaves the message unmarked, so a later fetch can offer it
    // again.
    NativeInterface::ShowAlert(UrlText::Unescape(msg.title), *body, "OK", [msg](bool ok) {
        if (ok) UseMessage(msg);
    });
}

// Each refusal returns before the marker is written, so a refused message stays unused. A notice
// has no item and goes straight to the marker.
bool ControlCenter::UseMessage(const Msg& msg) {
    if (msg.item.empty() && msg.desc.empty()) return false;
    // Without an idx there is no marker, and without one the gift could be taken again.
    if (msg.idx.empty()) return false;
    const std::string marker = UsedKey(msg.idx);
    if (rt::Store::HasKey(marker)) return false;  // taken already: a second OK grants nothing
    if (!msg.item.empty()) {
        const auto amount = ParseAmount(msg.amount);
        // A count of 0 or less is no gift (a negative one would read as an infinite count).
        if (amount && *amount <= 0) return false;
        const std::string id = WalletItemOf(msg);
        if (!CatalogueItem(id)) return false;
        // An amount that does not parse grants nothing, but the message is still marked as used
        // below.
        if (amount) {
            Wallet::Gain(id, *amount, "ControlCenter_" + msg.idx);
            Wallet::Save();
        }
    }
    // Written after the gift is granted and the wallet saved, so a message is not marked ahead of
    // its gift.
    rt::Store::SetInt(marker, 1);
    rt::Store::Save();
    return true;
}

std::string ControlCenter::UsedKey(std::string_view idx) { return std::string(kUsedPrefix) + std::string(idx); }

void ControlCenter::Reset() {
    State& s = S();
    // The number must outlive the wipe: if it went back to 0, an answer from before the reset
    // could match a new fetch. At generation 3, the state is cleared and goes on with 4.
    const int generation = s.generation + 1;
    s = State{};
    s.generation = generation;
    OnMessageArrived.Clear();
}

namespace {
[[maybe_unused]] const bool kReset = rt::Resets::Add("ControlCenter", [] { ControlCenter::Reset(); });
}  // namespace

}  // namespace Vornhale
