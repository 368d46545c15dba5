#pragma once
// The messages of a two-player match and their byte form on the wire.
//
// A packet is one command byte (PACKET) followed by the message as compact JSON whose "$type"
// member names its type. The reader knows a fixed list of types and nothing else: a type it
// does not list, a message that does not fit its command, a member of the wrong kind or a
// packet cut short is refused, and the transport drops the packet. Nothing turns a type name
// from the wire into anything but a lookup in that list.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Vornhale::MultiPlayer {

enum class PACKET : uint8_t { READY = 1, PLAY = 2, FIN = 3, REQFIN = 4, REMATCH = 5 };

// The game's own messages: who plays, what both boards start from, one shot, the end.
struct UserData {
    std::string name;
    int32_t level = 0;
    bool operator==(const UserData&) const = default;
};
struct ReadyMessage {
    int32_t seed = 0;  // both boards are dealt from it
    int32_t gameVariant = 0;
    bool operator==(const ReadyMessage&) const = default;
};
struct PlayMessage {
    int32_t turn = 0;
    float angle = 0;  // the shot's direction, degrees from straight up
    int32_t score = 0;
    bool operator==(const PlayMessage&) const = default;
};
struct FinishMessage {
    int32_t score = 0;
    bool cleared = false;
    bool operator==(const FinishMessage&) const = default;
};
// What a READY packet carries: the sender's user data and its ready message.
struct ReadyPacket {
    UserData userData;
    ReadyMessage message;
    bool operator==(const ReadyPacket&) const = default;
};

// A message value: none, a rematch answer (int32), or one of the records above.
using Message = std::variant<std::monostate, int32_t, UserData, ReadyMessage, PlayMessage, FinishMessage, ReadyPacket>;

// The type names the wire carries, in the order of Message's alternatives (none has no name).
std::string_view TypeNameOf(const Message& m);

class MatchCodec {
public:
    // The whole packet: the command byte, then the message.
    static std::vector<uint8_t> ObjectToByteArray(PACKET command, const Message& message);
    // The message read from `offset` on (1 for a whole packet), or none when it is not one of
    // the known types or is malformed.
    static std::optional<Message> ByteArrayToObject(std::span<const uint8_t> bytes, size_t offset = 1);
    // Whether `message` is what `command` carries (READY a ready packet, PLAY a play message,
    // FIN and REQFIN a finish message, REMATCH an int32 of 1 (yes) or 2 (no)).
    static bool Fits(PACKET command, const Message& message);
    // A command byte that names one of the five commands.
    static bool IsCommand(uint8_t byte);
};

}  // namespace Vornhale::MultiPlayer
