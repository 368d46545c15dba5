// Fuzzes the match's packet reading: a packet from the other player is read through the fixed
// list of message types or refused, and never brings the match down.
#include <cstdlib>

#include "match_packet_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!plk::fuzz::RunMatchPacketCase(data, size)) std::abort();
    return 0;
}
