#include "tools/datatool/PatternPackages.h"

#include <stdexcept>

#include "puzzle/BubbleKinds.h"

namespace DataTool {
namespace {

struct Drawing {
    int firstRow;
    std::vector<std::string> lines;
};

// Rows as they sit on the board: even rows have 11 cells, odd rows 10, shifted half a cell to
// the right. Patterns that start on an odd row make the generator lay a filler row above them.
// clang-format off
const std::vector<std::pair<std::string, std::vector<Drawing>>>& Drawings() {
    static const std::vector<std::pair<std::string, std::vector<Drawing>>> drawings = {
        {"hexa",
         {
             {0,
              {". o o . . o o . . o o",  // three small hexagons
               " o o o . o o o . o o",
               ". o o . . o o . . o o"}},
             {1,
              {" . o o . o o . o o .",  // a honeycomb of three cells
               ". o o o o o o o o o .",
               " . o o . o o . o o ."}},
             {0,
              {". . . . o o o . . . .",  // a hollow hexagon with a heart
               " . . . o . . o . . .",
               "o . . o . o . o . . o",
               " . . . o . . o . . .",
               ". . . . o o o . . . ."}},
         }},
        {"quad",
         {
             {0,
              {"o o . . o o . . o o .",  // three small squares
               " o o . . o o . . o o"}},
             {0,
              {"o o o . . . . . o o o",  // two tall blocks at the walls
               " o o o . . . . o o o",
               "o o o . . . . . o o o",
               " o o o . . . . o o o"}},
             {1,
              {" . . o o . . o o . .",  // two squares in the middle
               ". . o o . . o o . . ."}},
             {0,
              {"o o o o o o o o o o o",  // a frame
               " o . . . . . . . . o",
               "o . . . . . . . . . o",
               " o o o o o o o o o o"}},
         }},
        {"tri",
         {
             {0,
              {"o o o o o o o o o o o",  // a triangle pointing down
               " . o o o o o o o o .",
               ". . o o o o o o o . .",
               " . . . o o o o . . ."}},
             {0,
              {". o . . . o . . . o .",  // three small triangles pointing up
               " o o . . o o . . o o",
               "o o o . o o o . o o o"}},
             {1,
              {" o o o o . . o o o o",  // two triangles pointing down
               ". o o o . . . o o o .",
               " . o o . . . . o o ."}},
         }},
        {"ver",
         {
             {0,
              {". o o . . o o . . o o",  // three columns
               " . o . . . o . . . o",
               ". o o . . o o . . o o",
               " . o . . . o . . . o",
               ". o o . . o o . . o o"}},
             {1,
              {" o o o . . . . o o o",  // two thick columns at the walls
               ". o o . . . . . o o .",
               " o o o . . . . o o o",
               ". o o . . . . . o o ."}},
             {0,
              {". . . . o o o . . . .",  // one column in the middle
               " . . . . o o . . . .",
               ". . . . o o o . . . .",
               " . . . . o o . . . .",
               ". . . . o o o . . . .",
               " . . . . o o . . . ."}},
         }},
    };
    return drawings;
}
// clang-format on

}  // namespace

std::vector<std::shared_ptr<Data::Bubble>> ParsePattern(int firstRow, const std::vector<std::string>& lines) {
    std::vector<std::shared_ptr<Data::Bubble>> bubbles;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int y = firstRow + static_cast<int>(i);
        const int shift = y % 2;
        const int width = shift ? 10 : 11;
        const std::string& line = lines[i];
        for (size_t pos = 0; pos < line.size(); ++pos) {
            const char ch = line[pos];
            if (ch == ' ') continue;
            const int offset = static_cast<int>(pos) - shift;
            if ((ch != 'o' && ch != '.') || offset < 0 || offset % 2 != 0 || offset / 2 >= width) {
                throw std::invalid_argument("pattern row " + std::to_string(y) + " has '" + std::string(1, ch) +
                                            "' off the grid at column " + std::to_string(pos));
            }
            if (ch != 'o') continue;
            auto b = std::make_shared<Data::Bubble>();
            b->x = offset / 2;
            b->y = y;
            b->c = BubbleColors::RANDOM_COLOR;
            b->t = ToInt(BubbleType::Normal);
            bubbles.push_back(std::move(b));
        }
    }
    return bubbles;
}

std::vector<PatternPackage> PatternPackages() {
    std::vector<PatternPackage> packages;
    for (const auto& [name, drawings] : Drawings()) {
        PatternPackage package{name, {}};
        for (size_t i = 0; i < drawings.size(); ++i) {
            auto level = std::make_shared<Data::Level>();
            level->author = "plk-gen";
            level->index = static_cast<int32_t>(i) + 1;
            level->num = static_cast<int32_t>(i);
            level->bubbles = ParsePattern(drawings[i].firstRow, drawings[i].lines);
            level->boardCondition->color = std::vector<int32_t>{0, 1, 2, 3};
            level->boardCondition->startColor = std::vector<int32_t>{};
            level->boardCondition->starScore = std::vector<int32_t>{0, 0, 0};
            level->d = 1;
            package.levels.push_back(std::move(level));
        }
        packages.push_back(std::move(package));
    }
    return packages;
}

}  // namespace DataTool
