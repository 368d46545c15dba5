#include "util/VHTool.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/Profile.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/Screen.h"
#include "util/MSRandom.h"
#include "util/StringExt.h"

namespace VHCommon {

namespace {

int32_t g_seed = 0;
bool g_useSeed = false;

std::mt19937& EngineRandom() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// The engine's integer range: min inclusive, max exclusive; an empty range gives min. A reversed
// range draws from (max, min].
int32_t EngineRange(int32_t min, int32_t max) {
    if (min == max) return min;
    const int64_t span = static_cast<int64_t>(max) - min;
    const int64_t width = span > 0 ? span : -span;
    std::uniform_int_distribution<int64_t> pick(0, width - 1);
    const int64_t offset = pick(EngineRandom());
    return static_cast<int32_t>(span > 0 ? min + offset : min - offset);
}

int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

float VHTool::GetScreenDPI() {
    const float dpi = rt::Screen::dpi();
    // A device that reports nothing usable (0, or nonsense such as a negative or NaN figure)
    // gets the common baseline density.
    if (!(dpi > 0.0f) || !std::isfinite(dpi)) {
        rt::Log::Info("This device is not supported. Default DPI Return.");
        return 160.0f;
    }
    return dpi;
}

rt::Vec2 VHTool::GetScreenPixelSize() {
    return {static_cast<float>(rt::Screen::width()), static_cast<float>(rt::Screen::height())};
}

int32_t VHTool::Seed() { return g_seed; }
void VHTool::SetSeed(int32_t value) {
    g_seed = value;
    g_useSeed = true;
}
bool VHTool::UseSeed() { return g_useSeed; }
void VHTool::SetUseSeed(bool on) { g_useSeed = on; }

int32_t VHTool::Rand(int32_t min, int32_t max) {
    if (!g_useSeed) return EngineRange(min, max);
    if (max == min) return max;
    const int32_t v = Vornhale::detail::LcgStep(g_seed);
    const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(max) - static_cast<uint32_t>(min));
    return WrapAdd(min, v % d);  // v >= 0, so the remainder lies in 0 .. |d| - 1
}

int32_t VHTool::MS_Rand(int32_t& _seed) { return Vornhale::detail::LcgStep(_seed); }

void VHTool::ExecuteForEachRandomIndex(int32_t beginIndex, int32_t endIndex, const std::function<bool(int32_t)>& action) {
    if (endIndex < beginIndex) return;
    std::vector<int32_t> left;
    left.reserve(static_cast<size_t>(static_cast<int64_t>(endIndex) - beginIndex + 1));
    for (int64_t i = beginIndex; i <= endIndex; ++i) left.push_back(static_cast<int32_t>(i));
    while (!left.empty()) {
        const auto pos = static_cast<size_t>(EngineRange(0, static_cast<int32_t>(left.size())));
        const int32_t index = left[pos];
        // Order among the numbers not yet visited does not matter: swap the last one in.
        left[pos] = left.back();
        left.pop_back();
        if (!action || !action(index)) return;
    }
}

int32_t VHTool::GetUniqueIndex(int32_t max) { return UniqueIndexOf(Vornhale::Profile::ADID(), max); }

int32_t VHTool::UniqueIndexOf(const std::string& advertisingId, int32_t max) {
    uint32_t sum = 0;  // wraps like a 32-bit integer would for an absurdly long id
    for (char c : Vornhale::StringExt::ToAscii(advertisingId)) sum += static_cast<unsigned char>(c);
    const auto s = static_cast<int32_t>(sum);
    if (max == 0) return s;
    if (max == -1) return 0;
    return s % max;
}

uint32_t VHTool::ColorToUInt(rt::Color32 c) {
    return (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) |
           static_cast<uint32_t>(c.b);
}

rt::Color32 VHTool::UIntToColor(uint32_t argb) {
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

}  // namespace VHCommon
