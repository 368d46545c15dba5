#pragma once
// The common library's small static tools: screen metrics, random numbers and colour packing.
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/Math.h"

namespace VHCommon {

class VHTool {
public:
    // --- Screen metrics
    // The device's dots per inch; 160 (with a log line) when the device reports none.
    static float GetScreenDPI();
    // The screen size in pixels, as floats.
    static rt::Vec2 GetScreenPixelSize();

    // --- Random numbers
    // Writing the seed also switches the seeded generator on.
    static int32_t Seed();
    static void SetSeed(int32_t value);
    static bool UseSeed();
    static void SetUseSeed(bool on);

    // An integer from min (inclusive) to max (exclusive): from the seeded generator when UseSeed
    // is on, from the engine's random source otherwise.
    static int32_t Rand(int32_t min, int32_t max);
    // One generator step on the caller's seed; 0 to 32767.
    static int32_t MS_Rand(int32_t& _seed);
    // Calls action with each number of beginIndex..endIndex once, in random order, until it
    // answers false.
    static void ExecuteForEachRandomIndex(int32_t beginIndex, int32_t endIndex, const std::function<bool(int32_t)>& action);
    // A stable per-install number from the advertiser id: the sum of its ASCII bytes, mod max
    // (the bare sum for 0, 0 for -1).
    static int32_t GetUniqueIndex(int32_t max);
    // The same rule for a given advertising id.
    static int32_t UniqueIndexOf(const std::string& advertisingId, int32_t max);

    // --- Colours, packed as ARGB (a in the top byte).
    static uint32_t ColorToUInt(rt::Color32 color);
    static rt::Color32 UIntToColor(uint32_t argb);
};

}  // namespace VHCommon
