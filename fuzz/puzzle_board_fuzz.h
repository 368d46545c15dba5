#pragma once
// One fuzz case of the board rules: bytes become a board of records (any kind, any colour, odd
// cells included), then shots that land in cells and go through matching and the drop, with
// frames stepped between them so the pop and fall routines run and report. Afterwards every
// cell must hold nothing or a view whose record names that cell.
//
// Shared by the libFuzzer target and a regression test that feeds it random inputs.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "pool/VHPool.h"
#include "puzzle/BubbleGrid.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleCtrl.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Object.h"
#include "util/Coordinate.h"

namespace plk::fuzz {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The world must be reset and the pool's "Bubble" template registered by the caller.
inline bool RunBoardCase(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    auto root = rt::GameObject::Create("fuzz");
    auto ctrl = root->AddComponent<PuzzleCtrl>();
    auto grid = rt::GameObject::Create("board")->AddComponent<BubbleGrid>();
    grid->gameObject().SetParent(root);
    grid->random = Vornhale::MSRandom(in.next());
    ctrl->random.Seed(in.next());
    ctrl->grid = grid;
    ctrl->state = GAMESTATE::PLAY;
    grid->Init();

    static const std::vector<int32_t> colors{0, 1, 2, 3, 4, 5};
    const int records = in.next();
    for (int i = 0; i < records && in.more(); ++i) {
        const uint8_t a = in.next(), b = in.next(), c = in.next(), t = in.next();
        // Mostly small boards; now and then a row far down or a column off the board.
        const int32_t x = static_cast<int32_t>(a % 12) - (a & 0x80 ? 1 : 0);
        const int32_t y = (b & 0x80) ? static_cast<int32_t>(b) * 7 - 300 : static_cast<int32_t>(b % 16);
        const int32_t colour = c < 200 ? static_cast<int32_t>(c % 60) : 99;
        grid->Create(Data::Bubble{x, y, colour, static_cast<int32_t>(t % 34) - 1}, colors);
    }

    const int shots = in.next() % 8;
    for (int s = 0; s < shots && in.more(); ++s) {
        const uint8_t a = in.next(), b = in.next(), k = in.next(), c = in.next();
        const Point cell{static_cast<int32_t>(a % 11), static_cast<int32_t>(b % 18)};
        if (!Coordinate::IsCellOnBoard(cell.x, cell.y)) continue;
        auto view = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, grid->gameObjectRef());
        if (!view) return false;
        static const BubbleType shotKinds[] = {BubbleType::Normal, BubbleType::Normal, BubbleType::Normal,
                                               BubbleType::Fire,   BubbleType::Lightning, BubbleType::Rainbow,
                                               BubbleType::Beam};
        const BubbleType kind = shotKinds[k % 7];
        view->SetData(std::make_shared<Data::Bubble>(Data::Bubble{cell.x, cell.y, c % 6, ToInt(kind)}));
        ctrl->parkingStateInfo.destPoint = cell;
        if (kind != BubbleType::Beam) {
            if (grid->Get(cell)) VHPool::Abandon(grid->Get(cell)->gameObjectRef());
            grid->Destroy(cell);
            grid->Set(cell, view);
        }
        ctrl->moveShooter = view;
        ctrl->InitComboScore();
        ctrl->Match([](float) {});
        ctrl->Drop(ctrl->matchPump->dropBubbles);
        for (int f = 0; f < (c % 4) + 1; ++f) rt::Engine::Step();
    }
    for (int f = 0; f < 240; ++f) rt::Engine::Step();

    bool ok = true;
    for (int32_t y = 0; y < grid->cols; ++y)
        for (int32_t x = 0; x < grid->rows; ++x) {
            const auto v = grid->Get(x, y);
            if (v && (!v->data || v->x() != x || v->y() != y)) ok = false;
        }
    return ok;
}

}  // namespace plk::fuzz
