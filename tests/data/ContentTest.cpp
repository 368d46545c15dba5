// The shipped content: its text form goes through the binary form unchanged, and every set is a
// playable set of levels by the game's rules.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "DataTestSupport.h"
#include "data/BinaryFormat.h"
#include "data/DataContainer.h"
#include "data/JsonFileSystem.h"
#include "data/TreeCompare.h"
#include "runtime/kernel/Log.h"

using namespace plk_test;

namespace {

// Each name serves as the folder under content and as the part of the resource name between
// "Data.Root." and ".bin".
const std::vector<std::string> kSets = {"pavokA", "pavokB", "pavokC", "MASTER"};

std::shared_ptr<Data::Root> LoadText(const std::string& set) {
    // The file system and the postfix must both be set before Load, which takes no arguments and
    // finds its files through them. Both stay in force after the return.
    JsonFileSystem::SetFileSystem(std::make_shared<FolderFileSystem>(SourceDir() + "/content"));
    DataContainer::SetPostfix(set);
    return DataContainer::Load();
}

std::vector<uint8_t> Shipped(const std::string& set) {
    // A missing file gives no bytes. Those decode as an empty root, so the loss shows up in the
    // tree comparison and not as a decoding error.
    std::ifstream in(BuildResources() + "/Data.Root." + set + ".bin", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Content : public DataTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(Content, TextFormRoundTripsThroughTheBinaryForm) {
    // Must exist before the load, so that the lines logged while loading are caught. A line at
    // another level than Info fails the test even if a tree came back.
    rt::LogCapture log;
    auto text = LoadText(GetParam());
    ASSERT_TRUE(text);
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, rt::LogLevel::Info) << line.text;

    // Zeros are written because the plain form would lose a move count of 0, which reads back as
    // 40.
    const std::string bytes = Data::BinaryWriter::Encode(*text, /*withZeros=*/true);
    auto back = Data::BinaryReader::DecodeRoot(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(back);
    EXPECT_EQ(Data::FirstDifference(*text, *back, Data::CompareMode::AsBinary), "");

    // The resource the build made from the same text.
    std::string error;
    auto shipped = Data::BinaryReader::DecodeRoot(Shipped(GetParam()), &error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_EQ(Data::FirstDifference(*text, *shipped, Data::CompareMode::AsBinary), "");
}

TEST_P(Content, TextFormIsWhatTheContainerWrites) {
    // Saving the loaded tree again reproduces the committed files byte for byte, keys included.
    auto tree = LoadText(GetParam());
    ASSERT_TRUE(tree);
    const auto out = dir_ / "resaved";
    // Replaced only after the tree has been loaded. The postfix set by LoadText still holds, so
    // Save writes into resaved/<set>.
    JsonFileSystem::SetFileSystem(std::make_shared<FolderFileSystem>(out.string()));
    DataContainer::Save(tree);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out / GetParam())) {
        ++files;
        std::ifstream a(entry.path()), b(SourceDir() + "/content/" + GetParam() + "/" + entry.path().filename().string());
        const std::string saved((std::istreambuf_iterator<char>(a)), {}), committed((std::istreambuf_iterator<char>(b)), {});
        // A plain true/false check, so that a mismatch prints the file name and not two whole
        // files.
        EXPECT_TRUE(saved == committed) << entry.path().filename();
    }
    // The loop above sees only the files that were saved. Equal counts also rule out a committed
    // file that was not written again.
    EXPECT_EQ(files, static_cast<size_t>(std::distance(std::filesystem::directory_iterator(SourceDir() + "/content/" + GetParam()),
                                                       std::filesystem::directory_iterator())));
}

int32_t PopScore(int32_t t) {
    static const std::map<int32_t, int32_t> table = {
        {0, 10},  {1, 0},   {2, 50},  {3, 0},   {4, 50},  {5, 10},  {7, 10},  {8, 10},   {9, 50},     {10, 10},
        {11, 10}, {12, 10}, {13, 10}, {20, 50}, {21, 50}, {22, 10}, {30, 50}, {31, 50},  {32, 10},    {50, 10},
        {60, 10}, {61, 10}, {62, 10}, {1000, 510}, {1100, 500}, {1101, 0}, {1200, 510}};
    // at() throws for a kind that is not in the table, which fails the test instead of counting
    // the bubble as 0.
    return table.at(t);
}

struct LevelFacts {
    int rows = 0;
    size_t colours = 0;
    std::set<int32_t> kinds;
};

TEST_P(Content, EverySetIsPlayableByTheRules) {
    auto tree = LoadText(GetParam());
    ASSERT_TRUE(tree && tree->packages);
    const size_t packages = tree->packages->size();
    EXPECT_GE(packages, 5u);
    // Holds package keys and level keys together, so no key may be used twice in either role.
    std::set<std::string> keys;
    std::vector<double> meanRows, meanColours;
    std::set<int32_t> kindsSeen;
    // Used in both directions: each bubble must be of one of these kinds, and at the end each kind
    // must have been seen. A new kind therefore needs a bubble in every set.
    const std::set<int32_t> gameKinds = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 20, 21, 22, 30, 31, 32, 60, 61, 62};
    for (size_t p = 0; p < packages; ++p) {
        const auto& package = *(*tree->packages)[p];
        SCOPED_TRACE("package " + package.name.value_or("?"));
        ASSERT_TRUE(package.levels);
        EXPECT_EQ(package.levels->size(), 20u);
        EXPECT_EQ(package.levelCount, static_cast<int32_t>(package.levels->size()));
        EXPECT_TRUE(keys.insert(package.key.value_or("")).second);
        std::set<int32_t> difficulties;
        double rows = 0, colours = 0;
        for (size_t l = 0; l < package.levels->size(); ++l) {
            const auto& level = *(*package.levels)[l];
            SCOPED_TRACE("level " + std::to_string(l));
            EXPECT_EQ(level.num, static_cast<int32_t>(l));
            ASSERT_TRUE(level.key);
            // For a package with the key "k", level 3 has the key "k.levels.3".
            EXPECT_EQ(*level.key, *package.key + ".levels." + std::to_string(l));
            EXPECT_TRUE(keys.insert(*level.key).second);
            EXPECT_GE(level.d, 1);
            EXPECT_LE(level.d, 5);
            difficulties.insert(level.d);

            const auto& rules = *level.boardCondition;
            ASSERT_TRUE(rules.color && rules.starScore && level.bubbles);
            const std::set<int32_t> inPlay(rules.color->begin(), rules.color->end());
            // The set drops repeated colours, so a list such as 0, 1, 1 would give 2 against 3.
            EXPECT_EQ(inPlay.size(), rules.color->size());  // no colour twice
            for (int32_t c : inPlay) EXPECT_TRUE(c >= 0 && c <= 5);
            EXPECT_GE(inPlay.size(), 3u);
            if (rules.startColor) {
                for (int32_t c : *rules.startColor) EXPECT_TRUE(inPlay.count(c));
            }
            EXPECT_GT(rules.moveCount, 0);

            std::set<std::pair<int, int>> cells;
            std::set<int32_t> boardColours;
            int32_t star1 = 0;
            int maxRow = 0;
            for (const auto& b : *level.bubbles) {
                ASSERT_TRUE(b);
                EXPECT_GE(b->y, 0);
                // Rows are staggered: even rows have 11 cells (x 0 to 10) and odd rows 10 (x 0 to
                // 9).
                EXPECT_TRUE(b->x >= 0 && b->x < (b->y % 2 == 0 ? 11 : 10)) << b->x << "," << b->y;
                EXPECT_TRUE(cells.insert({b->x, b->y}).second) << "two bubbles in " << b->x << "," << b->y;
                EXPECT_TRUE(gameKinds.count(b->t)) << b->t;
                kindsSeen.insert(b->t);
                // The value 99 is let through first, as it names no colour in play and would fail
                // the two-digit rule below.
                if (b->t == 0 && b->c != 99) {
                    if (b->c >= 10) {
                        // Two digits name two colours, the smaller one in the units: 42 is colours
                        // 2 and 4. Both must be in play, and 24 or 33 is refused.
                        EXPECT_TRUE(inPlay.count(b->c % 10) && inPlay.count(b->c / 10) && b->c % 10 < b->c / 10) << b->c;
                    } else {
                        EXPECT_TRUE(inPlay.count(b->c)) << b->c;
                    }
                }
                if ((b->t == 0 && b->c < 10) || b->t == 20 || b->t == 21) boardColours.insert(b->c);
                if (b->t == 10) {
                    EXPECT_TRUE(b->c >= 0 && b->c <= 2);
                }
                // Sums over the whole board: 30 bubbles of kind 0 and two of kind 2 give 300 + 100
                // = 400 for star 1.
                star1 += PopScore(b->t);
                maxRow = std::max(maxRow, b->y);
                if (p == 0) {
                    EXPECT_TRUE(b->t == 0 && b->c <= 5) << "the first package is plain colours";
                }
            }
            EXPECT_GE(cells.size(), 20u);
            for (int x = 0; x < 11; ++x) EXPECT_TRUE(cells.count({x, 0})) << "the top row is whole";
            // The interim star rule (content/README.md): star 1 is the sum of the pop scores.
            ASSERT_EQ(rules.starScore->size(), 3u);
            EXPECT_EQ((*rules.starScore)[0], star1);
            EXPECT_LT((*rules.starScore)[0], (*rules.starScore)[1]);
            EXPECT_LT((*rules.starScore)[1], (*rules.starScore)[2]);
            // Rows count from 0, so the deepest y plus one is the number of rows.
            rows += maxRow + 1;
            colours += static_cast<double>(inPlay.size());
        }
        // Each of the five difficulties must occur at least once in every package.
        EXPECT_EQ(difficulties, (std::set<int32_t>{1, 2, 3, 4, 5}));
        // The divisor is the level count of 20 expected above.
        meanRows.push_back(rows / 20);
        meanColours.push_back(colours / 20);
    }
    for (size_t p = 1; p < packages; ++p) {
        // Equal means are allowed from one package to the next; only a fall is an error.
        EXPECT_GE(meanRows[p], meanRows[p - 1]) << "rows rise over the packages";
        EXPECT_GE(meanColours[p], meanColours[p - 1]) << "colours rise over the packages";
    }
    // Every level has at least 3 colours, so a mean of at most 3 means exactly 3 in each level of
    // the first package.
    EXPECT_LE(meanColours.front(), 3.0);
    EXPECT_GT(meanRows.back(), meanRows.front() + 3);
    EXPECT_EQ(kindsSeen, gameKinds) << "every bubble kind of a board appears";

    ASSERT_TRUE(tree->weekendQuests);
    EXPECT_GE(tree->weekendQuests->size(), 3u);
    const std::set<std::string> wallet = {"coin", "fire", "lightning", "rainbow", "beam"};
    const std::set<int32_t> goals = {0, 5, 7, 8, 12};
    for (size_t e = 0; e < tree->weekendQuests->size(); ++e) {
        const auto& event = *(*tree->weekendQuests)[e];
        EXPECT_EQ(event.index, static_cast<int32_t>(e));
        EXPECT_TRUE(event.name && !event.name->empty());
        ASSERT_TRUE(event.collectBlocks && !event.collectBlocks->empty());
        for (const auto& c : *event.collectBlocks) {
            EXPECT_TRUE(goals.count(c->blockNumber));
            EXPECT_TRUE(c->color >= -1 && c->color <= 5);
        }
        ASSERT_TRUE(event.quests);
        ASSERT_EQ(event.quests->size(), 3u);
        int32_t previous = 0;
        for (size_t s = 0; s < 3; ++s) {
            const auto& stage = *(*event.quests)[s];
            EXPECT_EQ(stage.index, static_cast<int32_t>(s));
            // Starting from 0, each stage must ask for more than the one before, so the first is
            // above 0 as well.
            EXPECT_GT(stage.quantity, previous);
            previous = stage.quantity;
            ASSERT_TRUE(stage.rewardItems);
            ASSERT_EQ(stage.rewardItems->size(), 2u);
            for (const auto& r : *stage.rewardItems) {
                EXPECT_TRUE(r->id && wallet.count(*r->id));
                EXPECT_GT(r->count, 0);
            }
        }
    }
}

// No name function is given, so gtest numbers the cases in the order of kSets: MASTER is case 3.
INSTANTIATE_TEST_SUITE_P(Sets, Content, ::testing::ValuesIn(kSets));

TEST_F(DataTest, SetsDifferAndKeysAreUniqueAcrossThem) {
    std::map<std::string, std::string> boards;  // set -> all its boards as text
    std::set<std::string> keys;
    for (const auto& set : kSets) {
        auto tree = LoadText(set);
        ASSERT_TRUE(tree);
        std::string all;
        for (const auto& package : *tree->packages) {
            for (const auto& level : *package->levels) {
                EXPECT_TRUE(keys.insert(*level->key).second) << *level->key;
                // Each bubble adds its colour and kind, such as "2:0 ", and each level ends with a
                // bar. Positions are left out, so boards that differ in positions alone count as
                // equal.
                for (const auto& b : *level->bubbles) all += std::to_string(b->c) + ":" + std::to_string(b->t) + " ";
                all += "|";
            }
        }
        boards[set] = all;
    }
    for (size_t i = 0; i < kSets.size(); ++i) {
        // Starting at i + 1 compares each pair once: six pairs for four sets.
        for (size_t j = i + 1; j < kSets.size(); ++j) EXPECT_NE(boards[kSets[i]], boards[kSets[j]]);
    }
    // The sets fit inside the master, so the merge never cuts them.
    auto master = LoadText("MASTER");
    for (const auto& set : {"pavokA", "pavokB", "pavokC"}) {
        auto tree = LoadText(set);
        // Fatal, because the loop below uses the set's package numbers as indexes into the master.
        ASSERT_LE(tree->packages->size(), master->packages->size());
        for (size_t p = 0; p < tree->packages->size(); ++p) {
            EXPECT_LE((*tree->packages)[p]->levels->size(), (*master->packages)[p]->levels->size());
        }
    }
}

}  // namespace
