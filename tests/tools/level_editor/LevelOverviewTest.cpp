// The level overview: the CSV of a small data set read from its episode packages, the kind
// columns, and the cases where it stops before writing anything.
#include <gtest/gtest.h>

#include "EditorToolsFixture.h"
#include "data/TextForm.h"
#include "tools/level_editor/LevelOverview.h"
#include "tools/level_editor/LevelTextTree.h"

using namespace editor_test;
namespace fs = std::filesystem;

namespace {

constexpr int N = 0, Ice = 2, Rainbow = 8, Fire = 7, Ghost = 20, GhostOff = 21, Minus = 61;

class LevelOverviewTest : public ToolsTest {
protected:
    // A level's place in the list is its place in the episode.
    void WritePackage(const std::string& set, int episode, const std::vector<std::shared_ptr<Data::Level>>& levels) {
        WriteAll(LevelTextTree(Root(), set).EpisodePackage(episode), Data::TextForm::WriteLevels(levels));
    }
    std::string DataFolder() const { return Root() + "/Assets"; }
    // The CSV goes into a folder beside Assets, so clearing Assets does not remove it.
    fs::path Csv(const std::string& set) const { return dir_ / "LevelInfo" / ("LevelInfo" + set + ".csv"); }
};

TEST_F(LevelOverviewTest, WritesOneRowPerLevelOverAllEpisodes) {
    auto a = MakeLevel({{0, 0, 0, N}, {1, 0, 1, N}, {0, 1, 23, N}}, {0, 1, 2});
    a->boardCondition->moveCount = 20;
    // Both ghost kinds share one column, giving the 2 in this level's row. Fire and Rainbow have
    // no fixed column and are appended after the twelve fixed ones, so this row is two values
    // longer than the others.
    auto b = MakeLevel(
        {{0, 0, 0, Ice}, {1, 0, 0, Ghost}, {2, 0, 0, GhostOff}, {0, 1, 0, Minus}, {1, 1, 0, Fire}, {0, 2, 0, Rainbow}},
        {0});
    b->boardCondition->moveCount = 30;
    // An empty colour list gives 0 in the colour column, and colour 99 counts as a plain bubble,
    // not as a two-coloured one. The level is numbered 3 because numbering runs on across
    // episodes.
    auto c = MakeLevel({{3, 0, 99, N}}, {});
    WritePackage("pavokA", 1, {a, b});
    WritePackage("pavokA", 2, {c});
    fs::create_directories(dir_ / "Assets");

    rt::LogCapture log;
    const std::string out = LevelOverview::Export(DataFolder(), "pavokA");
    ASSERT_FALSE(out.empty());
    // Both paths are normalised first, as the same file may be spelled in different ways.
    EXPECT_EQ(fs::weakly_canonical(out), fs::weakly_canonical(Csv("pavokA")));
    EXPECT_EQ(ReadAll(Csv("pavokA")), LevelOverview::HEADER + "\n" +
                                          "1,1,20,3,3,2,2,0,0,0,0,0,0,0,0,0,1,0\n"
                                          "1,2,30,1,6,3,0,0,1,0,0,2,0,0,0,1,0,0,1,1\n"
                                          "2,3,40,0,1,1,1,0,0,0,0,0,0,0,0,0,0,0\n");
    EXPECT_TRUE(log.Contains("추가하세요 : Fire"));
    EXPECT_TRUE(log.Contains("추가하세요 : Rainbow"));
    EXPECT_TRUE(log.Contains("outPath : " + out));
}

TEST_F(LevelOverviewTest, KindCountsOfTheMixedLevel) {
    // 40 plain bubbles of which 4 two-coloured, 3 Ice, one ghost of each kind and a Fire.
    std::vector<B> bubbles;
    // Fills rows 0 to 3 with ten bubbles each. The first four get colour 12, a two-digit value
    // that stands for two colours.
    for (int i = 0; i < 40; ++i) bubbles.push_back({i % 10, i / 10, i < 4 ? 12 : i % 4, N});
    bubbles.push_back({0, 4, 0, Ice});
    bubbles.push_back({1, 4, 0, Ice});
    bubbles.push_back({2, 4, 0, Ice});
    bubbles.push_back({3, 4, 1, Ghost});
    bubbles.push_back({4, 4, 2, GhostOff});
    bubbles.push_back({5, 4, 0, Fire});
    rt::LogCapture log;
    // The 40 bubbles of kind N split into 36 plain and 4 two-coloured, which have a column of
    // their own. Then come 3 Ice, 2 for the two ghosts together, and a thirteenth column added for
    // the Fire.
    EXPECT_EQ(LevelOverview::GetBubbleInfo(*MakeLevel(bubbles)), "36,0,3,0,0,2,0,0,0,0,4,0,1");
    EXPECT_EQ(log.Count("추가하세요 : Fire"), 1);
}

TEST_F(LevelOverviewTest, KindsPastTheTwentiethColumnCarryTheirName) {
    std::vector<B> bubbles;
    int x = 0;
    // None of these kinds has a fixed column. The first eight distinct ones take columns 13 to 20
    // with a bare count; the ninth, 1100, comes after the twentieth and is written with its name
    // and its count of 2.
    for (int kind : {5, 7, 8, 13, 22, 32, 50, 1000, 1100, 1100}) bubbles.push_back({x++ % 10, 0, 0, kind});
    EXPECT_EQ(LevelOverview::GetBubbleInfo(*MakeLevel(bubbles)), "0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1,1,1,1,1,Wolf:2/");
}

TEST_F(LevelOverviewTest, StopsWithoutWritingOnBadInput) {
    fs::create_directories(dir_ / "Assets");
    struct Fault {
        const char* name;
        std::function<void()> arrange;
        std::string dataFolder;
        std::string logPart;
    };
    // The bad level sits in the second episode, after a good one has been read, so the test also
    // shows that no partial CSV is left behind.
    auto emptyLevel = [this] {
        WritePackage("MASTER", 1, {MakeLevel({{0, 0, 0, N}})});
        WritePackage("MASTER", 2, {MakeLevel({{0, 0, 0, N}}), MakeLevel({})});
    };
    // Episode 3 exists without episode 2, so the export has to stop at the gap and not skip it.
    auto gap = [this] {
        WritePackage("MASTER", 1, {MakeLevel({{0, 0, 0, N}})});
        WritePackage("MASTER", 3, {MakeLevel({{0, 0, 0, N}})});
    };
    auto nothing = [this] { fs::create_directories(LevelTextTree(Root(), "MASTER").TextFolder()); };
    const std::vector<Fault> faults = {
        {"a level without bubbles", emptyLevel, DataFolder(), "has no bubbles"},
        {"a data folder shorter than Assets", emptyLevel, "Asset", "is no project's Assets folder"},
        {"an empty data folder", emptyLevel, "", "is no project's Assets folder"},
        {"no text folder", [] {}, DataFolder(), "no text folder"},
        {"no episode package", nothing, DataFolder(), "no episode package"},
        {"a missing episode package", gap, DataFolder(), "cannot read"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        // Each fault starts from an empty Assets folder, so packages arranged for one case cannot
        // hide the fault of the next.
        fs::remove_all(dir_ / "Assets");
        fs::create_directories(dir_ / "Assets");
        f.arrange();
        rt::LogCapture log;
        EXPECT_EQ(LevelOverview::Export(f.dataFolder, "MASTER"), "");
        EXPECT_TRUE(log.ContainsPart(f.logPart));
        EXPECT_FALSE(fs::exists(Csv("MASTER")));
    }
}

TEST_F(LevelOverviewTest, AsksFirstAndExportsOnlyOnConfirm) {
    WritePackage("pavokB", 1, {MakeLevel({{0, 0, 0, N}})});
    RecordingAlert alert;
    alert.answer = false;
    // Declining still shows the question but must leave no file; the same call is repeated below
    // with a positive answer.
    LevelOverview::MakeLevelInfo(DataFolder(), "pavokB", alert.Get());
    ASSERT_EQ(alert.shown.size(), 1u);
    EXPECT_EQ(alert.shown[0], (std::pair<std::string, std::string>{"확인", "Build/UpdateBinary후 사용이 맞습니까?"}));
    EXPECT_EQ(alert.buttons[0], (std::pair<std::string, std::string>{"확인", "취소"}));
    EXPECT_FALSE(fs::exists(Csv("pavokB")));
    alert.answer = true;
    LevelOverview::MakeLevelInfo(DataFolder(), "pavokB", alert.Get());
    EXPECT_TRUE(fs::exists(Csv("pavokB")));
}

TEST_F(LevelOverviewTest, RefusesASetNameThatLeavesTheTree) {
    rt::LogCapture log;
    // A set name becomes a folder name below the text folder, so one with a path separator is
    // refused. The tree then reports itself as not valid and returns empty paths, while letters,
    // digits and underscores are accepted.
    EXPECT_EQ(LevelOverview::Export(DataFolder(), "../x"), "");
    EXPECT_FALSE(LevelTextTree(Root(), "a/b").valid());
    EXPECT_EQ(LevelTextTree(Root(), "a/b").LevelFile(1, 1), "");
    EXPECT_TRUE(LevelTextTree::IsSafeSetName("pavok_A1"));
}

}  // namespace
