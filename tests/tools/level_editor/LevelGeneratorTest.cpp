// The pattern generator: how it stacks pattern levels on a seeded random, the packages it
// writes from the shipped pattern packages, and the viewer's draw from them.
#include <gtest/gtest.h>

#include <set>

#include "EditorToolsFixture.h"
#include "data/TextForm.h"
#include "tools/level_editor/LevelGenerator.h"

using namespace editor_test;
namespace fs = std::filesystem;

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Keeps the order of the bubble list, so comparing two results checks the order in which bubbles
// were placed as well as their cells.
Cells CellsOf(const Data::Level& level) {
    Cells cells;
    for (const auto& b : *level.bubbles) cells.emplace_back(b->x, b->y);
    return cells;
}

// Callers pass the width because it depends on the parity: even rows hold 11 bubbles, odd rows 10.
Cells Row(int y, int width) {
    Cells cells;
    for (int x = 0; x < width; ++x) cells.emplace_back(x, y);
    return cells;
}

Cells Cat(std::initializer_list<Cells> parts) {
    Cells all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A pool of one pattern, so that only the block count is drawn.
std::vector<std::shared_ptr<Data::Level>> Pool(const std::vector<B>& pattern) { return {MakeLevel(pattern)}; }

fs::path ShippedText() { return fs::path(PLK_TEST_SOURCE_DIR) / "content/editor/Assets/Data/text"; }

// The number of blocks the first draw of a seed gives, as the generator draws it.
int Blocks(int64_t seed) { return 4 + Vornhale::MSRandom(seed).Next(3); }

// Each case computes the full expected cell list from the block count alone. This works because
// the pool holds a single pattern, leaving the count as the only draw that can change the result.
TEST(LevelGenerator, StacksBlocksKeepingTheRowParity) {
    struct Case {
        const char* name;
        std::vector<B> pattern;
        std::function<Cells(int blocks)> expected;
    };
    const std::vector<Case> cases = {
        {"a one-row pattern on row 0 then after a filler on each odd start",
         {{2, 0, 0, 0}, {3, 0, 0, 0}},
         [](int blocks) {
             // Block k starts on row 2k - 1 + ... : row 0, then row 1 is odd, so a filler row of
             // 10 goes there and the pattern sits on row 2, and so on.
             Cells cells{{2, 0}, {3, 0}};
             // Block k adds a filler on row 2k - 1 and the pattern on row 2k: block 1 fills row 1
             // and lands on row 2, block 2 fills row 3 and lands on row 4. With 4 blocks the last
             // pattern is on row 6.
             for (int k = 1; k < blocks; ++k) cells = Cat({cells, Row(2 * k - 1, 10), {{2, 2 * k}, {3, 2 * k}}});
             return cells;
         }},
        {"a pattern starting on row 1 gets a whole filler row 0",
         {{4, 1, 0, 0}, {4, 2, 0, 0}},
         [](int blocks) {
             // Row 0 filler, pattern rows 1-2; next start row 3 is odd and the pattern's first
             // row is 1, so the block moves up to row 2 and begins its rows at 3.
             Cells cells = Cat({Row(0, 11), {{4, 1}, {4, 2}}});
             // Here r is the last row in use, not the next free one. Block 1 starts from r = 2 and
             // takes rows 3 and 4, then r = 4 gives rows 5 and 6, so no filler is needed after row
             // 0.
             int r = 2;
             for (int k = 1; k < blocks; ++k) {
                 cells = Cat({cells, {{4, r + 1}, {4, r + 2}}});
                 r += 2;
             }
             return cells;
         }},
        {"a pattern whose rows jump lands on consecutive rows",
         {{0, 0, 0, 0}, {1, 2, 0, 0}},
         [](int blocks) {
             // The pattern's rows 0 and 2 become rows 0 and 1, while the columns stay as they
             // were. Each block is therefore two rows high and the next one starts on an even row
             // again.
             Cells cells{{0, 0}, {1, 1}};
             int r = 2;  // the row after the block
             for (int k = 1; k < blocks; ++k) {
                 // r is even here (2, 4, ...): the pattern's row 0 fits.
                 cells = Cat({cells, {{0, r}, {1, r + 1}}});
                 r += 2;
             }
             return cells;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int64_t seed : {1, 2, 3, 77}) {
            // A new generator for each seed keeps its first draw equal to the one Blocks(seed)
            // makes. Reusing one generator would continue its random sequence and the expected
            // count would no longer match.
            LevelGenerator generator(seed);
            auto level = generator.GetPatternLevel(Pool(c.pattern));
            ASSERT_TRUE(level);
            EXPECT_EQ(CellsOf(*level), c.expected(Blocks(seed))) << "seed " << seed;
        }
    }
}

TEST(LevelGenerator, LevelsAreRandomColourWithTheGeneratorsRules) {
    LevelGenerator generator(5);
    // The pattern's bubble has colour 3 and kind 9, so the 99 and 0 expected below show that both
    // values are replaced and not copied from the pattern.
    auto level = generator.GetPatternLevel(Pool({{0, 0, 3, 9}}));
    ASSERT_TRUE(level);
    for (const auto& b : *level->bubbles) {
        EXPECT_EQ(b->c, 99);
        EXPECT_EQ(b->t, 0);
    }
    EXPECT_EQ(*level->boardCondition->color, std::vector<int32_t>{0});
    // The start colours must be present but empty; the first operand guards the dereference in the
    // second.
    EXPECT_TRUE(level->boardCondition->startColor && level->boardCondition->startColor->empty());
    EXPECT_EQ(*level->boardCondition->starScore, (std::vector<int32_t>{2000, 4000, 6000}));
    EXPECT_EQ(level->boardCondition->moveCount, 40);
    // An empty pool gives no level at all, not a level without bubbles.
    EXPECT_EQ(generator.GetPatternLevel({}), nullptr);
}

TEST(LevelGenerator, TallPatternsStopBeforeRowForty) {
    std::vector<B> tall;
    // Twelve rows is an even height, so each following block starts on an even row and needs no
    // filler.
    for (int y = 0; y < 12; ++y) tall.push_back({0, y, 0, 0});
    for (int64_t seed = 0; seed < 20; ++seed) {
        LevelGenerator generator(seed);
        auto level = generator.GetPatternLevel(Pool(tall));
        // Blocks start at rows 0, 12, 24, 36; the fifth would start at 48 and is not placed.
        int top = 0;
        for (const auto& b : *level->bubbles) top = std::max(top, b->y);
        // The fourth block starts at row 36 and ends at 36 + 11 = 47. The limit of 40 therefore
        // applies to the row where a block starts, and a block that has begun is placed whole. At
        // least 4 blocks are drawn for any seed, so the top row is the same for all of them.
        EXPECT_EQ(top, 47) << "seed " << seed;
    }
}

TEST(LevelGenerator, ShippedPatternsMakeWholeBoards) {
    // The fixed seed makes the 200 boards, and so the number of distinct ones, repeatable.
    LevelGenerator generator(2024);
    LevelTextTree tree(fs::path(PLK_TEST_SOURCE_DIR).string() + "/content/editor");
    std::set<std::string> shapes;
    for (int n = 0; n < 200; ++n) {
        auto level = generator.RandomPatternLevel(tree);
        ASSERT_TRUE(level);
        std::set<std::pair<int, int>> cells;
        bool rowZero = false;
        for (const auto& b : *level->bubbles) {
            // A column must fit its row's width: column 10 is valid on row 0 but not on row 1.
            EXPECT_TRUE(b->y >= 0 && b->x >= 0 && b->x < (b->y % 2 ? 10 : 11)) << b->x << "," << b->y;
            EXPECT_TRUE(cells.insert({b->x, b->y}).second) << "two bubbles in " << b->x << "," << b->y;
            rowZero = rowZero || b->y == 0;
        }
        EXPECT_TRUE(rowZero);
        shapes.insert(Data::TextForm::WriteLevel(*level));
    }
    // Levels are compared by their written text, so the bound asks for more than 150 different
    // boards among the 200.
    EXPECT_GT(shapes.size(), 150u);
}

class GeneratorPackages : public ToolsTest {
protected:
    // Works on copies of the shipped pattern packages, so tests can delete or overwrite files
    // without touching the source tree. The copies go directly into the text folder, not below a
    // data set's folder.
    void SetUp() override {
        ToolsTest::SetUp();
        const fs::path text = dir_ / "Assets/Data/text";
        fs::create_directories(text);
        for (const auto& name : LevelGenerator::PatternNames()) {
            const std::string file = "pattern_" + name + "_package.txt";
            fs::copy_file(ShippedText() / file, text / file);
        }
    }
    LevelTextTree Tree() const { return LevelTextTree(Root(), "MASTER"); }
};

TEST_F(GeneratorPackages, WritesTenPackagesOfThirtyFromTheirPatterns) {
    RecordingAlert alert;
    LevelGenerator generator(9);
    // The capture has to exist before Generate runs, since the write messages are checked after
    // it.
    rt::LogCapture log;
    generator.Generate(Tree(), alert.Get());
    ASSERT_EQ(alert.shown.size(), 1u);
    EXPECT_EQ(alert.shown[0], (std::pair<std::string, std::string>{"경고", "패턴별 패키지를 다시 생성할까요?"}));
    EXPECT_EQ(alert.buttons[0], (std::pair<std::string, std::string>{"생성", "취소"}));

    const std::vector<std::string> expected = {"hexa",     "hexa_quad", "hexa_tri", "hexa_ver", "quad",
                                               "quad_tri", "quad_ver",  "tri",      "tri_ver",  "ver"};
    EXPECT_EQ(LevelGenerator::PackageNames(), expected);
    for (const auto& name : expected) {
        const std::string file = Tree().GeneratorPackage(name);
        auto levels = LevelTextTree::ReadPackage(file);
        ASSERT_TRUE(levels) << name;
        EXPECT_EQ(levels->size(), 30u);
        EXPECT_TRUE(log.Contains("write : " + file));
    }
    EXPECT_FALSE(fs::exists(dir_ / "Assets/Data/text/MASTER"));  // shared by every data set

    // "No" writes nothing.
    fs::remove(Tree().GeneratorPackage("hexa"));
    // The package was deleted just before, so finding it again would mean that the declined run
    // had written it.
    alert.answer = false;
    generator.Generate(Tree(), alert.Get());
    EXPECT_FALSE(fs::exists(Tree().GeneratorPackage("hexa")));
}

TEST_F(GeneratorPackages, AMissingPatternPackageStopsTheGenerator) {
    fs::remove(dir_ / "Assets/Data/text/pattern_tri_package.txt");
    LevelGenerator generator(9);
    rt::LogCapture log;
    // Packages are written one after another, and the failure does not undo earlier ones:
    // hexa_quad needs no tri pattern and stays on disk, while hexa_tri stops the run.
    EXPECT_FALSE(generator.WritePackages(Tree()));
    EXPECT_TRUE(fs::exists(Tree().GeneratorPackage("hexa_quad")));
    EXPECT_FALSE(fs::exists(Tree().GeneratorPackage("hexa_tri")));
    EXPECT_TRUE(log.ContainsPart("pattern_tri_package.txt"));
    EXPECT_EQ(generator.RandomPatternLevel(Tree()), nullptr);
}

TEST_F(GeneratorPackages, ViewerDrawsFromTheChosenPackageOrAll) {
    ASSERT_TRUE(LevelGenerator(3).WritePackages(Tree()));
    LevelGenerator viewer(11);
    RecordingAlert alert;
    // The set compares pointers, not contents. It can count distinct levels because the viewer
    // hands out the levels held in its cache, so a repeated draw adds nothing.
    std::set<std::shared_ptr<Data::Level>> drawn;
    for (int n = 0; n < 3000; ++n) drawn.insert(viewer.RandomGeneratorLevel(Tree(), "ALL", alert.Get()));
    EXPECT_EQ(viewer.generatorLevel.size(), 10u);
    // Nine packages hold only 9 * 30 = 270 levels, so passing 280 requires draws from all ten.
    EXPECT_GT(drawn.size(), 280u);  // of all 300, not of one package
    EXPECT_EQ(drawn.count(nullptr), 0u);

    // This refers to the list inside the viewer's cache, so the draws below can be matched by
    // pointer. The cached name is lower case while the request is upper case, which shows that
    // case is ignored.
    const auto& quadTri = std::find_if(viewer.generatorLevel.begin(), viewer.generatorLevel.end(), [](const auto& e) {
                              return e.first == "quad_tri";
                          })->second;
    for (int n = 0; n < 50; ++n) {
        auto level = viewer.RandomGeneratorLevel(Tree(), "QUAD_TRI", alert.Get());
        EXPECT_NE(std::find(quadTri.begin(), quadTri.end(), level), quadTri.end());
    }
    EXPECT_TRUE(alert.shown.empty());

    // The cache lasts: packages removed later are not read again.
    fs::remove(Tree().GeneratorPackage("ver"));
    EXPECT_TRUE(viewer.RandomGeneratorLevel(Tree(), "ver", alert.Get()));
}

TEST_F(GeneratorPackages, ViewerWithoutPackagesFailsAndWithEmptyOnesAlerts) {
    LevelGenerator viewer(1);
    RecordingAlert alert;
    // With no package files the call fails without an alert and leaves the cache empty, so the
    // next call reads the files again.
    EXPECT_EQ(viewer.RandomGeneratorLevel(Tree(), "all", alert.Get()), nullptr);
    EXPECT_TRUE(alert.shown.empty());
    EXPECT_TRUE(viewer.generatorLevel.empty());

    // An empty array is a readable package with no levels. That is a different outcome from a
    // missing file: the user is told to run the generator first.
    for (const auto& name : LevelGenerator::PackageNames()) WriteAll(Tree().GeneratorPackage(name), "[]");
    EXPECT_EQ(viewer.RandomGeneratorLevel(Tree(), "hexa", alert.Get()), nullptr);
    ASSERT_EQ(alert.shown.size(), 1u);
    EXPECT_EQ(alert.shown[0],
              (std::pair<std::string, std::string>{"Generator 레벨이 없습니다.", "Generator 버튼부터 누르세요."}));
    // An unknown package name ends in the same alert, which raises the count to two.
    EXPECT_EQ(viewer.RandomGeneratorLevel(Tree(), "nosuch", alert.Get()), nullptr);
    EXPECT_EQ(alert.shown.size(), 2u);
}

}  // namespace
