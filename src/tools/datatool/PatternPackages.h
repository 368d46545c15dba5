#pragma once
// The small pattern levels the level editor's generator stacks into random levels, one
// package a shape family: hexagons, squares, triangles and columns.
#include <memory>
#include <string>
#include <vector>

#include "data/Level.h"

namespace DataTool {

struct PatternPackage {
    std::string name;  // "hexa", "quad", "tri", "ver"
    std::vector<std::shared_ptr<Data::Level>> levels;
};

// The four packages in the generator's order, every bubble a random-colour Normal bubble.
std::vector<PatternPackage> PatternPackages();

// Parses one drawn pattern: each line is a board row, cells two characters apart, odd rows
// shifted by one character, "o" a bubble and "." an empty cell; `firstRow` is the row of the
// first line. Throws std::invalid_argument on a cell off the hexagonal grid.
std::vector<std::shared_ptr<Data::Bubble>> ParsePattern(int firstRow, const std::vector<std::string>& lines);

}  // namespace DataTool
