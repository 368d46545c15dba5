/*
 * Checks the random generators, the index derived from an advertising id, the screen queries and
 * the colour packing. Seed, screen and calendar are shared by the whole process, so the fixture
 * restores them around each test. Most random tests start from seed 1 and compare with its known
 * first values, which makes the order of the draws part of what is checked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "core/Profile.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/Screen.h"
#include "runtime/time/Time.h"
#include "util/MSRandom.h"
#include "util/VHTool.h"

using VHCommon::VHTool;
using Vornhale::MSRandom;

namespace {

class VHToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::SetStderr(false);
        rt::Screen::Reset();
        // SetSeed also switches seeded drawing on, so the switch has to be cleared after it, not
        // before.
        VHTool::SetSeed(0);
        VHTool::SetUseSeed(false);
    }
    void TearDown() override {
        rt::Screen::Reset();
        VHTool::SetSeed(0);
        VHTool::SetUseSeed(false);
        rt::Calendar::UseSystem();
    }
};

TEST_F(VHToolTest, GeneratorFromSeedOneGivesKnownValuesInEveryForm) {
    int32_t s = 1;
    // The state is advanced in place, so repeated calls on one variable walk through the sequence.
    EXPECT_EQ(VHTool::MS_Rand(s), 41);
    EXPECT_EQ(VHTool::MS_Rand(s), 18467);
    EXPECT_EQ(VHTool::MS_Rand(s), 6334);

    MSRandom r(1);
    EXPECT_EQ(r.Next(), 41);
    // RandomTable takes the next value from the same state as Next.
    EXPECT_EQ(r.RandomTable(), 18467);
    EXPECT_EQ(r.Next(), 6334);

    VHTool::SetSeed(1);
    // The range is larger than either draw, so the remainder leaves the raw generator values
    // visible.
    EXPECT_EQ(VHTool::Rand(0, 32768), 41);
    EXPECT_EQ(VHTool::Rand(0, 32768), 18467);
    int32_t two = 1;
    VHTool::MS_Rand(two);
    VHTool::MS_Rand(two);
    // Each Rand call stored its advanced state back into the seed, so two draws equal two steps by
    // hand.
    EXPECT_EQ(VHTool::Seed(), two);
}

TEST_F(VHToolTest, BothSeedWidthsGiveTheSameSequence) {
    // Starting near INT_MAX pushes the 32-bit state past its range early. The sequences agree only
    // if the wrapped state still has the bits that the wider one draws from.
    int32_t narrow = INT_MAX - 5;
    MSRandom wide(INT_MAX - 5);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(VHTool::MS_Rand(narrow), wide.Next()) << "step " << i;
    MSRandom negative(-123456789);
    int32_t n2 = -123456789;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(VHTool::MS_Rand(n2), negative.Next());
}

TEST_F(VHToolTest, SeededRandRangesUseTheTruncatedRemainder) {
    // Values from seed 1: 41, 18467, 6334, 26500.
    struct Case { int32_t min, max, want; };
    // The seed is set once, so each case uses up one draw and their order matters. The first gives
    // 10 + 1 = 11. The second gives 0 + 2 = 2, above min although max lies below it. In the last
    // two the wrapped range is -1 or 1, so the remainder is 0 and min comes back.
    const Case cases[] = {
        {10, 20, 10 + 41 % 10},
        {0, -5, 18467 % 5},               // never negative, whatever the sign of the range
        {INT_MIN, INT_MAX, INT_MIN},      // the range wraps to -1
        {INT_MAX, INT_MIN, INT_MAX},      // wraps to 1
    };
    VHTool::SetSeed(1);
    for (const auto& c : cases) EXPECT_EQ(VHTool::Rand(c.min, c.max), c.want) << c.min << ".." << c.max;
}

TEST_F(VHToolTest, EmptySeededRangeTakesNoStepButMSRandomDoes) {
    VHTool::SetSeed(1);
    EXPECT_EQ(VHTool::Rand(5, 5), 5);
    EXPECT_EQ(VHTool::Seed(), 1);

    MSRandom r(1);
    // With a zero range MSRandom takes no remainder and adds the whole draw, giving 46, outside
    // the range asked for.
    EXPECT_EQ(r.Next(5, 5), 5 + 41);
    EXPECT_EQ(r.Next(), 18467);
    MSRandom m(1);
    EXPECT_EQ(m.Next(0), 41);
    EXPECT_EQ(m.Next(10), 18467 % 10);
    EXPECT_EQ(m.Next(-7), 6334 % 7);
    // The range is -10 and 26500 leaves no remainder, so the result is 100 itself.
    EXPECT_EQ(m.Next(100, 90), 100 + 26500 % 10);
}

TEST_F(VHToolTest, SeedPropertySwitchesSeededDrawsOnAndUnseededIgnoresIt) {
    EXPECT_FALSE(VHTool::UseSeed());
    VHTool::SetSeed(7);
    EXPECT_TRUE(VHTool::UseSeed());
    VHTool::SetUseSeed(false);
    for (int i = 0; i < 200; ++i) {
        const int v = VHTool::Rand(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
    }
    // The 200 unseeded draws left the stored seed alone.
    EXPECT_EQ(VHTool::Seed(), 7);
    EXPECT_EQ(VHTool::Rand(9, 9), 9);
}

TEST_F(VHToolTest, DefaultMSRandomSeedIsUnixSecondsOnTheCalendar) {
    using namespace std::chrono;
    const auto utc = sys_days{2024y / 3 / 1} + hours(5) + milliseconds(700);
    // The nine-hour offset must not enter the seed, and the extra 700 ms must be cut off, not
    // rounded up.
    rt::Calendar::SetFixed(time_point_cast<system_clock::duration>(utc), hours(9));
    MSRandom r;
    EXPECT_EQ(r.seed, duration_cast<seconds>(utc.time_since_epoch()).count());
}

TEST_F(VHToolTest, ForEachRandomIndexVisitsEachNumberOnceUntilFalse) {
    int calls = 0;
    // With the lower bound above the upper one there is nothing to visit.
    VHTool::ExecuteForEachRandomIndex(3, 1, [&](int) { ++calls; return true; });
    EXPECT_EQ(calls, 0);

    // A multiset, because a plain set would hide a number visited twice.
    std::multiset<int> seen;
    VHTool::ExecuteForEachRandomIndex(0, 9, [&](int i) { seen.insert(i); return true; });
    EXPECT_EQ(seen, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    std::set<int> some;
    VHTool::ExecuteForEachRandomIndex(-5, 5, [&](int i) {
        some.insert(i);
        // The third number returns false and ends the walk. The order is random, so only the count
        // and the inclusive bounds can be checked.
        return some.size() < 3;
    });
    EXPECT_EQ(some.size(), 3u);
    for (int i : some) EXPECT_TRUE(i >= -5 && i <= 5);
}

TEST_F(VHToolTest, UniqueIndexFromAdvertiserIdBytes) {
    struct Case { const char* adid; int32_t max, want; };
    // The index is the sum of the bytes, reduced by max: 97 + 98 + 99 = 294, and 294 % 30 = 24. A
    // max of 0 leaves the sum whole, and "abd" gives 295 % -7 = 1.
    const Case cases[] = {
        {"abc", 30, 24},   {"abc", 0, 294},  {"abc", -1, 0},   {"", 30, 0},
        {"abd", -7, 1},    // truncated remainder of a positive sum
        {"\xC3\xA9", 0, 63},  // one character outside ASCII counts as '?'
        {"a\xFF", 0, 97 + 63},
    };
    for (const auto& c : cases) EXPECT_EQ(VHTool::UniqueIndexOf(c.adid, c.max), c.want) << c.adid << " " << c.max;
}

TEST_F(VHToolTest, UniqueIndexReadsTheProfilesAdvertisingId) {
    rt::Store::OpenMemory();
    // The id is stored before Profile is reset and read, so ADID() returns this value; its index
    // is the 24 worked out above.
    rt::Store::SetString("DeviceUniqueId", "abc");
    Vornhale::Profile::Reset();
    EXPECT_EQ(Vornhale::Profile::ADID(), "abc");
    EXPECT_EQ(VHTool::GetUniqueIndex(30), 24);
    Vornhale::Profile::Reset();
    rt::Store::Close();
}

TEST_F(VHToolTest, UnreportedDpiFallsBackWithALogLine) {
    // NaN fails every ordered comparison, so a check for zero or less alone would let it through.
    const float bad[] = {0.0f, -10.0f, std::nanf("")};
    for (float dpi : bad) {
        rt::Screen::Set(720, 1280, dpi);
        rt::LogCapture cap;
        EXPECT_EQ(VHTool::GetScreenDPI(), 160.0f);
        EXPECT_EQ(cap.texts(), std::vector<std::string>{"This device is not supported. Default DPI Return."});
    }
    rt::Screen::Set(1080, 1920, 480.0f);
    rt::LogCapture cap;
    EXPECT_EQ(VHTool::GetScreenDPI(), 480.0f);
    EXPECT_TRUE(cap.texts().empty());
    EXPECT_EQ(VHTool::GetScreenPixelSize(), rt::Vec2(1080, 1920));
}

TEST_F(VHToolTest, ColoursPackAsArgb) {
    const rt::Color32 c{0x11, 0x22, 0x33, 0x44};
    // The fields stand in the order r, g, b, a, but alpha moves to the top byte: 44, then 11, 22,
    // 33.
    EXPECT_EQ(VHTool::ColorToUInt(c), 0x44112233u);
    EXPECT_EQ(VHTool::UIntToColor(0x44112233u), c);
    EXPECT_EQ(VHTool::UIntToColor(0xFF000000u), (rt::Color32{0, 0, 0, 255}));
}

}  // namespace
