#pragma once
// Random levels for designers to start from: small pattern levels (hexagons, squares,
// triangles, columns) stacked down the board, each bubble a random colour. The generator
// packages keep 30 such levels for each pattern and each pair of patterns; the viewer puts one
// of them on the board.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/Level.h"
#include "tools/level_editor/LevelTextTree.h"
#include "tools/level_editor/LevelValidation.h"
#include "util/MSRandom.h"

class LevelGenerator {
public:
    using Levels = std::vector<std::shared_ptr<Data::Level>>;

    static constexpr int LEVELS_PER_PACKAGE = 30;
    static constexpr int LAST_BLOCK_ROW = 40;  // no block begins below this board row

    // "hexa", "quad", "tri", "ver".
    static const std::vector<std::string>& PatternNames();
    // The ten generator packages: each pattern alone and each pair, earlier name first, in the
    // order hexa, hexa_quad, hexa_tri, hexa_ver, quad, quad_tri, quad_ver, tri, tri_ver, ver.
    static const std::vector<std::string>& PackageNames();

    LevelGenerator();  // seeded from the clock
    explicit LevelGenerator(int64_t seed) : random(seed) {}

    // One level of 4 to 6 blocks, each a pattern drawn from `pool`, placed one below the other
    // on rows of the right parity (a filler row of random bubbles where the pattern's first
    // row would fall on the wrong one). Null (logged) for an empty pool.
    std::shared_ptr<Data::Level> GetPatternLevel(const Levels& pool);

    // Builds the 30 levels of each generator package from the pattern packages and writes
    // them. False (logged) at the first package that cannot be read or written.
    bool WritePackages(const LevelTextTree& tree);
    // The editor's command: asks first, writes on "생성".
    void Generate(const LevelTextTree& tree, const LevelValidation::Alert& alert = LevelValidation::SystemAlert());

    // One level made from all four pattern packages (written nowhere); null (logged) when a
    // pattern package does not read.
    std::shared_ptr<Data::Level> RandomPatternLevel(const LevelTextTree& tree);

    // One level drawn from the cached generator packages: `choice` names a package ("hexa",
    // any case) or "all". The cache is read once, on first use. Null when there is none to
    // draw, with the alert when the packages hold no level.
    std::shared_ptr<Data::Level> RandomGeneratorLevel(
        const LevelTextTree& tree, const std::string& choice,
        const LevelValidation::Alert& alert = LevelValidation::SystemAlert());
    // Reads the ten generator packages into the cache when it is empty; false (logged) at the
    // first that does not read, keeping those read before.
    bool FillCache(const LevelTextTree& tree);

    // The generator cache: package name -> levels, in the order of PackageNames().
    std::vector<std::pair<std::string, Levels>> generatorLevel;
    Vornhale::MSRandom random;

private:
    int32_t Draw(int32_t count) { return count <= 1 ? 0 : random.Next(count); }
    bool ReadPool(const LevelTextTree& tree, const std::vector<std::string>& patterns, Levels& pool);
};
