#pragma once
// The game's side of the makers' message service: the parameters that identify the install,
// and the gift and notice messages the service answers with (validated against those already
// used, shown in a native alert, granted to the wallet).
//
// The parameters are built at the first fetch and kept. The fetch asks the configured address
// ("messageUrl" of ControlCenterSetting); the game ships none, so every fetch fails at once,
// nothing leaves the game and nothing is granted. The platform facade fetches at start-up and
// on every resume that is a game pause.
//
// A message's idx comes from the server. It only ever names the message's own used-marker,
// "ControlCenter.used." + idx, so that no message can overwrite another stored key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/ServiceEvent.h"
#include "services/WWWVornhale.h"

namespace Vornhale {

class ControlCenter {
public:
    struct Msg {
        std::string idx;     // unique id of the message
        std::string title;   // URL-escaped
        std::string desc;    // URL-escaped
        std::string item;    // a wallet item id, "gamemoney" for coins, empty for a notice
        std::string amount;  // an integer as text
        std::string needAck;
        std::string url;
    };
    struct Data {
        std::string protocolVer;
        int32_t userLv = 0;
        std::vector<Msg> message;
    };

    static constexpr const char* kProtocolVersion = "2.1";
    static constexpr const char* kUsedPrefix = "ControlCenter.used.";
    // The coin item of the message set and the wallet's own id for coins.
    static constexpr const char* kGameMoney = "gamemoney";
    static constexpr const char* kCoinItem = "coin";

    // Handlers that take over arriving messages; without any, a message is shown with ShowAlert.
    static inline rt::ServiceEvent<const Msg&> OnMessageArrived;

    static const std::string& protocolVersion();
    static const std::string& requestParam();  // empty before the start-up
    // The last message set the fetch received, none before.
    static const std::optional<Data>& data();

    // The message fetch; its first call runs the start-up (the parameters, and a routine on the
    // shared runner that waits for the platform's service check). A fetch still under way is
    // not started twice.
    static void GetControlCenterInfo();

    // The parameters of this install in the order the server reads them.
    static WWWVornhale::Table ParamTable();
    static std::string InitParam();

    // A message set from JSON, validated; none for text that is no JSON object.
    static std::optional<Data> ParseControlCenterInfo(std::string_view json);
    // Keeps messages with an item or a description, a non-empty idx, and no used-marker.
    static void ValidateMessage(Data& data);
    static bool IsValid(const Msg& msg);

    static void InvokeMessageCallback(const Msg& msg);
    static void ShowAlert(const Msg& msg);
    // Grants the gift (an amount above 0 of a catalogue item) and marks the message used. True
    // when the message was marked.
    static bool UseMessage(const Msg& msg);

    static std::string UsedKey(std::string_view idx);
    // The alert's body: the description, and for a gift "<name> x <amount>"; none when the
    // message shows no alert.
    static std::optional<std::string> AlertBody(const Msg& msg);

    static void Reset();  // forgets the start-up, the parameters, the set and the handlers
};

}  // namespace Vornhale
