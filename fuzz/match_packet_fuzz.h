#pragma once
// One fuzz case of the match's packet reading: the bytes are one packet from the other player.
// The reader must refuse or accept without failing; a message it accepts must be one of the
// known types and must cross the wire again unchanged; and handing the packet to the match
// must leave it in one of its states.
//
// Shared by the libFuzzer target and a regression test that feeds it random inputs.
#include <cstdint>
#include <span>

#include "services/Match.h"

namespace plk::fuzz {

inline bool RunMatchPacketCase(const uint8_t* data, size_t size) {
    using namespace Vornhale::MultiPlayer;
    const std::span<const uint8_t> bytes(data, size);
    if (auto message = MatchCodec::ByteArrayToObject(bytes)) {
        if (message->index() == 0) return false;  // none is never read
        const auto again = MatchCodec::ByteArrayToObject(MatchCodec::ObjectToByteArray(PACKET::PLAY, *message));
        if (!again || !(*again == *message)) return false;
    }
    MatchImplBase match;
    match.OnRecvPacket(bytes);
    const int state = static_cast<int>(MatchImplBase::State());
    MatchImplBase::ResetState();
    Match::InitUser();
    return state >= 0 && state <= static_cast<int>(MatchImplBase::STATE::REMATCH);
}

}  // namespace plk::fuzz
