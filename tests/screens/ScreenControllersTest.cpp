// The play screen's controller is the one the puzzle's turn loop asks for while "PlayScene" is
// up, although it woke when the screens were built, before any screen was current.
#include <gtest/gtest.h>

#include "PlaySceneFixture.h"

namespace plk::test {
namespace {

TEST_F(PlaySceneTest, TheScreensControllerIsThePlayControllerFromItsWake) {
    Coordinate::PlayPC = {};
    Coordinate::ChallengePC = {};
    BuildScreen(MakeLevel(3));
    ASSERT_FALSE(Scene::CurrentScene()) << "built before any screen is current";
    EXPECT_EQ(Coordinate::PlayPC.get(), pc.get());
    EXPECT_NE(Coordinate::ChallengePC.get(), pc.get());
    Enter(Entry(false));
    EXPECT_EQ(Coordinate::PC().get(), pc.get());
}

}  // namespace
}  // namespace plk::test
