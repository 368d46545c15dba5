#pragma once
// The board's effect and pop-up templates over the built resources (atlases, sounds, skeletons),
// with helpers that take a pooled object and count the frames until it is given back.
#include <string>
#include <string_view>
#include <vector>

#include "pool/VHPool.h"
#include "puzzle/PuzzleEffects.h"
#include "runtime/store/Resources.h"
#include "support/EngineFixture.h"

namespace plk::test {

// Every channel within `eps` of the expected colour.
inline void ExpectColor(rt::Color actual, rt::Color expected, float eps) {
    EXPECT_NEAR(actual.r, expected.r, eps);
    EXPECT_NEAR(actual.g, expected.g, eps);
    EXPECT_NEAR(actual.b, expected.b, eps);
    EXPECT_NEAR(actual.a, expected.a, eps);
}

class EffectsTest : public EngineTest {
protected:
    static constexpr int kFps = 60;

    void SetUp() override {
        EngineTest::SetUp();
        savedRoots_ = rt::Resources::Roots();
        rt::Resources::SetRoots(
            {std::string(PLK_TEST_BINARY_DIR) + "/resources", std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
        VHPool::Reset();
        PuzzleEffects::Register();
    }
    void TearDown() override {
        VHPool::Reset();
        rt::Templates::Clear();
        rt::Resources::SetRoots(savedRoots_);
        EngineTest::TearDown();
    }

    template <class H>
    static rt::Ref<H> Take(std::string_view name, const rt::Ref<rt::GameObject>& parent = {}) {
        return VHPool::GetItem<H>(name, parent);
    }
    // Frames stepped until the object is no longer handed out (limit + 1 when it never is).
    static int FramesUntilGivenBack(const rt::Ref<rt::GameObject>& go, int limit) {
        for (int n = 1; n <= limit; ++n) {
            Frames(1);
            if (!VHPool::IsOccupied(go)) return n;
        }
        return limit + 1;
    }

private:
    std::vector<std::string> savedRoots_;
};

}  // namespace plk::test
