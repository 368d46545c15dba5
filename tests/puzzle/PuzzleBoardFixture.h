#pragma once
// A board under a root object, with the pooled "Bubble" view registered and no resources, so
// each test builds its own small board cell by cell.
#include <string>
#include <vector>

#include "pool/VHPool.h"
#include "puzzle/BubbleGrid.h"
#include "puzzle/PuzzleCtrl.h"
#include "util/Coordinate.h"
#include "puzzle/PuzzleArea.h"
#include "runtime/store/Resources.h"
#include "support/EngineFixture.h"

namespace plk::test {

class PuzzleBoardTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedRoots_ = rt::Resources::Roots();
        rt::Resources::SetRoots({});
        VHPool::Reset();
        PuzzleArea::Register();
        board = rt::GameObject::Create("board")->AddComponent<BubbleGrid>();
        board->random = Vornhale::MSRandom(7);
        board->Init();
    }
    void TearDown() override {
        VHPool::Reset();
        rt::Templates::Clear();
        rt::Resources::SetRoots(savedRoots_);
        EngineTest::TearDown();
    }
    // A bubble of the level at (x, y).
    BubbleGrid::View Put(int x, int y, int c = 0, BubbleType t = BubbleType::Normal) {
        return board->Create(Data::Bubble{x, y, c, ToInt(t)}, allColors);
    }
    // The cells of views, in their order.
    static std::vector<Point> Cells(const std::vector<BubbleGrid::View>& views) {
        std::vector<Point> out;
        for (const auto& v : views) out.push_back({v->x(), v->y()});
        return out;
    }

    rt::Ref<BubbleGrid> board;
    std::vector<int32_t> allColors{0, 1, 2, 3, 4, 5};

private:
    std::vector<std::string> savedRoots_;
};

}  // namespace plk::test
