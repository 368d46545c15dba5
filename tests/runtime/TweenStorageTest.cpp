// The tween records lie in update order and are packed when tweens die: what must hold across
// packing, slot reuse and chunk boundaries.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

class TweenStorageTest : public plk::test::EngineTest {};

// A linear tween from 0 to `end` that notes its name each time it writes.
Tween Logged(std::vector<std::string>& log, const std::string& name, float end = 1, float duration = 10) {
    return Tweens::To([] { return 0.0f; }, [&log, name](float) { log.push_back(name); }, end, duration)
        .SetEase(Ease::Linear);
}

TEST_F(TweenStorageTest, UpdateOrderStaysCreationOrderAcrossKillsAndReusedSlots) {
    std::vector<std::string> log;
    Tween a = Logged(log, "a"), b = Logged(log, "b"), c = Logged(log, "c"), d = Logged(log, "d");
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
    b.Kill();
    c.Kill();
    Frames(1);  // packs b and c away
    Tween e = Logged(log, "e"), f = Logged(log, "f");  // into b's and c's slots
    log.clear();
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "d", "e", "f"}));
    // The old handles name their own tweens only, not the ones now in their slots.
    EXPECT_FALSE(b.IsActive());
    EXPECT_FALSE(c.IsActive());
    for (const Tween* t : {&a, &d, &e, &f}) EXPECT_TRUE(t->IsActive());
    b.Kill();
    c.Complete();
    log.clear();
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "d", "e", "f"}));
    EXPECT_EQ(Tweens::ActiveCount(), 4);
}

TEST_F(TweenStorageTest, KillsAndNewTweensDuringAnUpdateTakeEffectInOrder) {
    std::vector<std::string> log;
    Tween later = Logged(log, "later");
    Tween made;
    Tween first = Logged(log, "first");
    first.OnUpdate([&] {
        if (made) return;
        later.Kill();                   // before it, in the same update: it does not write
        made = Logged(log, "made");     // waits for the next update
    });
    // `later` was made first, so it writes before `first` in frame 1 and is killed after.
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"later", "first"}));
    log.clear();
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "made"}));
    EXPECT_FALSE(later.IsActive());
}

// A setter that throws ends its own tween only: the tweens on either side of it in the update
// order still write in that frame and the frames after.
TEST_F(TweenStorageTest, AThrowingSetterKillsOnlyItsTweenMidUpdate) {
    LogCapture log;
    std::vector<std::string> writes;
    Tween before = Logged(writes, "before");
    Tween bad = Tweens::To([] { return 0.0f; }, [](float) { throw std::runtime_error("bad setter"); }, 1.0f, 10.0f);
    Tween badStart = Tweens::To([]() -> float { throw std::runtime_error("bad getter"); }, [](float) {}, 1.0f, 10.0f);
    Tween after = Logged(writes, "after");
    Frames(1);
    EXPECT_EQ(writes, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(log.Contains("Exception in tween: bad setter"));
    EXPECT_TRUE(log.Contains("Exception in tween: bad getter"));
    EXPECT_FALSE(bad.IsActive());
    EXPECT_FALSE(badStart.IsActive());
    writes.clear();
    Frames(2);
    EXPECT_EQ(writes, (std::vector<std::string>{"before", "after", "before", "after"}));
    EXPECT_TRUE(before.IsActive() && after.IsActive());
}

// More tweens than one storage chunk holds; every other one dies, so the pack moves records
// across chunks. The survivors keep their setters, times and callbacks.
TEST_F(TweenStorageTest, PackedSurvivorsKeepTheirStateAcrossChunks) {
    constexpr int kCount = 3000;
    std::vector<float> values(kCount, -1.0f);
    std::vector<int> completed(kCount, 0);
    std::vector<Tween> tweens;
    for (int i = 0; i < kCount; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        int* done = &completed[static_cast<size_t>(i)];
        tweens.push_back(Tweens::To([v] { return 0.0f; }, [v](float x) { *v = x; }, static_cast<float>(i), 1.0f)
                             .SetEase(Ease::Linear)
                             .OnComplete([done] { ++*done; }));
    }
    Frames(30);
    for (int i = 0; i < kCount; i += 2) tweens[static_cast<size_t>(i)].Kill();
    Frames(1);
    // Refill the freed slots with tweens that must not disturb the survivors.
    float sink = 0;
    for (int i = 0; i < kCount / 2; ++i) Tweens::To([&sink] { return sink; }, [&sink](float x) { sink = x; }, 1, 100);
    Frames(14);
    for (int i = 1; i < kCount; i += 2) EXPECT_NEAR(values[static_cast<size_t>(i)], i * 0.75f, i * 1e-4f + 1e-4f) << i;
    Frames(15);
    for (int i = 0; i < kCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (i % 2 == 0) {
            EXPECT_NEAR(values[k], i * 0.5f, i * 1e-4f + 1e-4f) << i;  // stopped where it was killed
            EXPECT_EQ(completed[k], 0) << i;
        } else {
            EXPECT_EQ(values[k], static_cast<float>(i)) << i;
            EXPECT_EQ(completed[k], 1) << i;
        }
    }
}

TEST_F(TweenStorageTest, SequenceTweensOutlivePacksAroundThem) {
    float x = 0, y = 0;
    std::vector<Tween> noise;
    float sink = 0;
    for (int i = 0; i < 50; ++i) noise.push_back(Tweens::To([&sink] { return sink; }, [&sink](float v) { sink = v; }, 1, 5));
    Sequence seq = Sequence::Create();
    seq.Append(Tweens::To([&x] { return x; }, [&x](float v) { x = v; }, 1, 0.5f).SetEase(Ease::Linear));
    seq.Append(Tweens::To([&y] { return y; }, [&y](float v) { y = v; }, 2, 0.5f).SetEase(Ease::Linear));
    bool done = false;
    seq.OnComplete([&] { done = true; });
    for (int i = 0; i < 60; ++i) {
        if (i < 50) noise[static_cast<size_t>(i)].Kill();
        Frames(1);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
