#pragma once
// A two-dimensional grid of bytes indexed [x, y]: x from 0 to width - 1, y from 0 to height - 1.
// The block-geometry tools use it for bitmaps and label grids.
// Indexing outside the grid with at() is refused with std::out_of_range (VHTool::Grid reads 0
// there instead). A size outside 0..kMaxSide per side is refused with std::length_error, so a
// stray coordinate cannot ask for an enormous grid.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace VHCommon {

class ByteGrid {
public:
    static constexpr int32_t kMaxSide = 4096;

    ByteGrid() = default;
    ByteGrid(int32_t width, int32_t height, uint8_t fill = 0) : w_(width), h_(height) {
        if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
            throw std::length_error("ByteGrid: size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is out of range");
        cells_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    }

    int32_t width() const { return w_; }
    int32_t height() const { return h_; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

    uint8_t& at(int32_t x, int32_t y) {
        Check(x, y);
        return cells_[Index(x, y)];
    }
    uint8_t at(int32_t x, int32_t y) const {
        Check(x, y);
        return cells_[Index(x, y)];
    }
    bool operator==(const ByteGrid&) const = default;

private:
    size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(x) + static_cast<size_t>(y) * w_; }
    void Check(int32_t x, int32_t y) const {
        if (!Contains(x, y))
            throw std::out_of_range("ByteGrid: [" + std::to_string(x) + "," + std::to_string(y) + "] is outside " +
                                    std::to_string(w_) + " x " + std::to_string(h_));
    }
    int32_t w_ = 0;
    int32_t h_ = 0;
    std::vector<uint8_t> cells_;
};

}  // namespace VHCommon
