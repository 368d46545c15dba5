#pragma once
// A level of the level data: its start board, its rules and its progress record.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/ContextHolder.h"

namespace Data {

// One bubble of a start board. `c` is a colour value (0-5, 99 random, low + high * 10
// two-coloured, or a wood's strength), `t` a bubble kind.
struct Bubble {
    int32_t x = 0;
    int32_t y = 0;
    int32_t c = 0;
    int32_t t = 0;
};

// A level's rules. A null array means the resource did not give it (not the same as empty).
struct BoardCondition {
    std::optional<std::vector<int32_t>> color;
    std::optional<std::vector<int32_t>> startColor;
    std::optional<std::vector<int32_t>> starScore;
    int32_t moveCount = 40;
};

class Level : public ContextHolder<LevelRecord> {
public:
    using Record = LevelRecord;

    Level() = default;

    std::optional<std::string> key;
    std::optional<std::string> author;
    int32_t index = 0;  // the editor's 1-based number across the set
    int32_t num = 0;    // position inside its package, from 0
    std::optional<std::vector<std::shared_ptr<Bubble>>> bubbles;
    std::shared_ptr<BoardCondition> boardCondition = std::make_shared<BoardCondition>();
    int32_t d = 0;            // difficulty class 1-5
    int32_t levelNumber = 0;  // run-time: running position over all packages

protected:
    const std::optional<std::string>& KeyField() const override { return key; }
};

}  // namespace Data
