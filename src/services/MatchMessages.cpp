/*
 * Translates a Message to and from its packet bytes. For writing, std::visit picks the Write
 * overload of the held type, which tags the JSON with that type's name; for reading, TypeOf looks
 * the name up and the matching ReadAs checks each member it needs before a value is returned. Both
 * directions rest on kNames, whose positions are the indices of Message's alternatives. A new
 * message type therefore needs an alternative, a name at the same position, a Write, a ReadAs and
 * a case in ByteArrayToObject.
 */
#include "services/MatchMessages.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace Vornhale::MultiPlayer {
namespace {

using Json = nlohmann::json;

constexpr const char* kTypeKey = "$type";
// Indexed by Message::index(), so the order must follow the variant: a PlayMessage has index 4 and
// is written as "MatchPlayMessage". The empty first entry stands for std::monostate.
constexpr std::string_view kNames[] = {"",
                                       "Int32",
                                       "MatchUserData",
                                       "MatchReadyMessage",
                                       "MatchPlayMessage",
                                       "MatchFinishMessage",
                                       "MatchImplBase+ReadyPacket"};

// The pointer parameter is there only to let the compiler deduce the alternatives; it is null and
// never dereferenced. A type that is not among them gives their count, one past the last valid
// index.
template <class T, class... Ts>
constexpr size_t IndexIn(const std::variant<Ts...>*) {
    constexpr bool same[] = {std::is_same_v<T, Ts>...};
    for (size_t i = 0; i < sizeof...(Ts); ++i)
        if (same[i]) return i;
    return sizeof...(Ts);
}
// The alternative of Message that holds T.
template <class T>
constexpr size_t IndexOf() {
    return IndexIn<T>(static_cast<const Message*>(nullptr));
}
// Compares the counts only; keeping the names in the variant's order is up to whoever edits either
// list.
static_assert(std::size(kNames) == std::variant_size_v<Message>);

// --- writing ---------------------------------------------------------------------------------

Json Typed(size_t index) {
    Json j = Json::object();
    j[kTypeKey] = std::string(kNames[index]);
    return j;
}

Json Write(const UserData& m) {
    Json j = Typed(IndexOf<UserData>());
    j["name"] = m.name;
    j["level"] = m.level;
    return j;
}
Json Write(const ReadyMessage& m) {
    Json j = Typed(IndexOf<ReadyMessage>());
    j["seed"] = m.seed;
    j["gameVariant"] = m.gameVariant;
    return j;
}
Json Write(const PlayMessage& m) {
    Json j = Typed(IndexOf<PlayMessage>());
    j["turn"] = m.turn;
    // The float widens to double without loss and reads back as the same value. NaN or infinity
    // would be dumped as null, which Float refuses.
    j["angle"] = m.angle;
    j["score"] = m.score;
    return j;
}
Json Write(const FinishMessage& m) {
    Json j = Typed(IndexOf<FinishMessage>());
    j["score"] = m.score;
    j["cleared"] = m.cleared;
    return j;
}
Json Write(const ReadyPacket& m) {
    Json j = Typed(IndexOf<ReadyPacket>());
    // Each nested part carries its own type name, which the reader of ReadyPacket checks again.
    j["userData"] = Write(m.userData);
    j["message"] = Write(m.message);
    return j;
}
// A bare JSON number has no room for a type name, so the value is wrapped in an object.
Json Write(int32_t v) {
    Json j = Typed(IndexOf<int32_t>());
    j["value"] = v;
    return j;
}
// This goes one way only: null is not an object, so TypeOf finds no type in it and the reader
// refuses it.
Json Write(std::monostate) { return nullptr; }

// --- reading: one reader per known type, each checking every member it takes -----------------

bool Int(const Json& j, const char* key, int32_t& out) {
    auto it = j.find(key);
    // A number written with a fraction, even 3.0, is not an integer to the parser and is refused.
    if (it == j.end() || !it->is_number_integer()) return false;
    // The parser stores non-negative integers as unsigned. They are compared as such, since a
    // value beyond the int64 range could turn negative if read as signed. 2147483647 passes and
    // 2147483648 is refused instead of wrapping.
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    const auto v = it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}
bool Float(const Json& j, const char* key, float& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return false;
    const double v = it->get<double>();
    // Checked while still a double, because casting a value outside float's range is undefined;
    // 1e39 is refused. A whole number such as 45 is accepted.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(v);
    return true;
}
bool Bool(const Json& j, const char* key, bool& out) {
    auto it = j.find(key);
    // Numbers do not stand in for booleans: 0 and 1 are refused.
    if (it == j.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}
bool Text(const Json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// The index of the known type the object names, or none.
std::optional<size_t> TypeOf(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(kTypeKey);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    const auto& name = it->get_ref<const std::string&>();
    // Starts at 1 so that an empty type name cannot match the entry of std::monostate.
    for (size_t i = 1; i < std::size(kNames); ++i)
        if (name == kNames[i]) return i;
    return std::nullopt;
}

// Declared without a body: each readable type supplies its own specialisation, and using a type
// that has none fails at link time.
template <class T>
std::optional<T> ReadAs(const Json& j);

template <>
std::optional<UserData> ReadAs(const Json& j) {
    UserData m;
    // An empty optional never equals an index, so an unknown type fails here as well. Members not
    // asked for are ignored, and a half-filled record is never returned.
    if (TypeOf(j) != IndexOf<UserData>() || !Text(j, "name", m.name) || !Int(j, "level", m.level)) return std::nullopt;
    return m;
}
template <>
std::optional<ReadyMessage> ReadAs(const Json& j) {
    ReadyMessage m;
    if (TypeOf(j) != IndexOf<ReadyMessage>() || !Int(j, "seed", m.seed) || !Int(j, "gameVariant", m.gameVariant))
        return std::nullopt;
    return m;
}
template <>
std::optional<PlayMessage> ReadAs(const Json& j) {
    PlayMessage m;
    if (TypeOf(j) != IndexOf<PlayMessage>() || !Int(j, "turn", m.turn) || !Float(j, "angle", m.angle) ||
        !Int(j, "score", m.score))
        return std::nullopt;
    return m;
}
template <>
std::optional<FinishMessage> ReadAs(const Json& j) {
    FinishMessage m;
    if (TypeOf(j) != IndexOf<FinishMessage>() || !Int(j, "score", m.score) || !Bool(j, "cleared", m.cleared))
        return std::nullopt;
    return m;
}
template <>
std::optional<ReadyPacket> ReadAs(const Json& j) {
    if (TypeOf(j) != IndexOf<ReadyPacket>()) return std::nullopt;
    auto user = j.find("userData");
    auto message = j.find("message");
    if (user == j.end() || message == j.end()) return std::nullopt;
    // The nested readers demand the right type name and members of their own part, so one bad part
    // refuses the whole packet.
    auto u = ReadAs<UserData>(*user);
    auto m = ReadAs<ReadyMessage>(*message);
    if (!u || !m) return std::nullopt;
    return ReadyPacket{std::move(*u), *m};
}
template <>
std::optional<int32_t> ReadAs(const Json& j) {
    int32_t v = 0;
    if (TypeOf(j) != IndexOf<int32_t>() || !Int(j, "value", v)) return std::nullopt;
    return v;
}

template <class T>
std::optional<Message> AsMessage(const Json& j) {
    auto m = ReadAs<T>(j);
    if (!m) return std::nullopt;
    return Message(std::move(*m));
}

}  // namespace

std::string_view TypeNameOf(const Message& m) { return kNames[m.index()]; }

bool MatchCodec::IsCommand(uint8_t byte) {
    // Relies on the commands being numbered without gaps: 1 to 5 pass, 0 and 6 do not. A command
    // added after REMATCH has to move the upper bound.
    return byte >= static_cast<uint8_t>(PACKET::READY) && byte <= static_cast<uint8_t>(PACKET::REMATCH);
}

bool MatchCodec::Fits(PACKET command, const Message& message) {
    switch (command) {
        case PACKET::READY: return std::holds_alternative<ReadyPacket>(message);
        case PACKET::PLAY: return std::holds_alternative<PlayMessage>(message);
        case PACKET::FIN:
        case PACKET::REQFIN: return std::holds_alternative<FinishMessage>(message);
        // Only yes (1) or no (2) settles a rematch; any other answer would leave it waiting.
        case PACKET::REMATCH: {
            // The pointer is null for any other alternative, so the answer is read only when the
            // message holds an int32.
            const auto* answer = std::get_if<int32_t>(&message);
            return answer && (*answer == 1 || *answer == 2);
        }
    }
    return false;
}

std::vector<uint8_t> MatchCodec::ObjectToByteArray(PACKET command, const Message& message) {
    const Json j = std::visit([](const auto& m) { return Write(m); }, message);
    // The library throws on strings that are not valid UTF-8, so a user name has to be UTF-8
    // before it is sent.
    const std::string text = j.dump();
    std::vector<uint8_t> out;
    out.reserve(text.size() + 1);
    out.push_back(static_cast<uint8_t>(command));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

std::optional<Message> MatchCodec::ByteArrayToObject(std::span<const uint8_t> bytes, size_t offset) {
    // A packet of the command byte alone ends here: size 1 with offset 1 leaves nothing to parse.
    // It also keeps the start iterator below within the span.
    if (offset >= bytes.size()) return std::nullopt;
    // Malformed or cut-short text is reported as discarded rather than thrown.
    const Json j = Json::parse(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    const auto type = TypeOf(j);
    if (!type) return std::nullopt;
    // The labels are compile-time indices taken from the variant itself, so they follow any
    // reordering of Message.
    switch (*type) {
        case IndexOf<int32_t>(): return AsMessage<int32_t>(j);
        case IndexOf<UserData>(): return AsMessage<UserData>(j);
        case IndexOf<ReadyMessage>(): return AsMessage<ReadyMessage>(j);
        case IndexOf<PlayMessage>(): return AsMessage<PlayMessage>(j);
        case IndexOf<FinishMessage>(): return AsMessage<FinishMessage>(j);
        case IndexOf<ReadyPacket>(): return AsMessage<ReadyPacket>(j);
        default: return std::nullopt;
    }
}

}  // namespace Vornhale::MultiPlayer
