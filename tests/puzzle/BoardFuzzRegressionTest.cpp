// The board fuzz case on a fixed set of random inputs, so that every test run exercises random
// boards and shots through matching and the drop, not only the fuzz build.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../../fuzz/puzzle_board_fuzz.h"
#include "PuzzleBoardFixture.h"

namespace {

using plk::test::PuzzleBoardTest;

TEST_F(PuzzleBoardTest, RandomBoardsAndShotsKeepEveryCellConsistent) {
    std::mt19937 gen(20261227);
    for (int i = 0; i < 150; ++i) {
        std::vector<uint8_t> bytes(static_cast<size_t>(gen() % 400));
        for (auto& b : bytes) b = static_cast<uint8_t>(gen());
        // Dense boards of few colours make groups, specials and drops likely.
        if (bytes.size() > 3) bytes[2] = 200;
        for (size_t k = 3; k + 3 < bytes.size() && k < 3 + 4 * 200; k += 4) {
            bytes[k + 2] = static_cast<uint8_t>(bytes[k + 2] % 3);
            if (i % 2 == 0) bytes[k + 3] = static_cast<uint8_t>(bytes[k + 3] % 4 == 0 ? bytes[k + 3] : 1);
        }
        ASSERT_TRUE(plk::fuzz::RunBoardCase(bytes.data(), bytes.size())) << "input " << i;
        rt::Engine::Reset();
        VHPool::Reset();
        rt::Templates::Clear();
        PuzzleArea::Register();
    }
}

}  // namespace
