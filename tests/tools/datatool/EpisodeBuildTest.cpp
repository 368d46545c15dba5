// The way from the level editor to the game: levels saved as episode files are what the data
// tool compiles into the data set, and what it folds back into the set's text form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "data/BinaryFormat.h"
#include "data/DataContainer.h"
#include "data/JsonFileSystem.h"
#include "data/TextForm.h"
#include "data/TreeCompare.h"
#include "runtime/kernel/Log.h"
#include "tools/level_editor/LevelTextTree.h"

namespace fs = std::filesystem;

namespace {

// Runs the data tool as a separate process on a temporary copy of the pavokA content and checks
// what it leaves behind. Each test first puts episode files under the editor folder, by
// SaveAsEditor or the tool's own export, then runs the tool, and last reads the results back.
// Built decodes the binary set and Text loads the text form in this process, so the two trees can
// be compared field by field. The tests share nothing but the fixture's folder layout, which is
// made anew for each one.
class EpisodeBuild : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::SetStderr(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders. The removal that follows clears what an earlier process with the same
        // id may have left.
        dir_ = fs::temp_directory_path() / ("plk-episodes-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(Content() / "pavokA");
        // The update test rewrites package texts, so the tool gets a copy and never the source
        // tree. The copy is flat: copy_file throws on a subfolder, so the set's folder has to hold
        // plain files.
        for (const auto& e : fs::directory_iterator(fs::path(PLK_TEST_SOURCE_DIR) / "content/pavokA")) {
            fs::copy_file(e.path(), Content() / "pavokA" / e.path().filename());
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Content() const { return dir_ / "content"; }
    LevelTextTree Tree() const { return LevelTextTree((Content() / "editor").string(), "pavokA"); }
    fs::path Bin() const { return dir_ / "out/Data.Root.pavokA.bin"; }

    // Gives back what std::system returns, which on POSIX is a wait status and not the bare exit
    // code, so the tests compare it with zero only. The redirection truncates tool.log, so ToolLog
    // speaks of the latest run alone.
    int Tool(const std::string& args) const {
        const fs::path tool = fs::path(PLK_TEST_BINARY_DIR) / "src/tools/datatool/plk_datatool";
        const std::string cmd = tool.string() + " " + args + " > " + (dir_ / "tool.log").string() + " 2>&1";
        return std::system(cmd.c_str());
    }
    int Build() const {
        return Tool("build --content " + Content().string() + " --set pavokA --out " + (dir_ / "out").string());
    }
    std::string ToolLog() const {
        std::ifstream in(dir_ / "tool.log");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // A file that cannot be opened yields an empty byte list here, not an exception, so the tests
    // first assert that Build returned 0.
    std::shared_ptr<Data::Root> Built() const {
        std::ifstream in(Bin(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return Data::BinaryReader::DecodeRoot(bytes);
    }
    // File system and postfix are set through static calls, so both are pointed at this test's
    // folder before each load. What comes back is the text form as it stands now: call it after
    // update to see folded levels.
    std::shared_ptr<Data::Root> Text() const {
        JsonFileSystem::SetFileSystem(std::make_shared<FolderFileSystem>(Content().string()));
        DataContainer::SetPostfix("pavokA");
        return DataContainer::Load();
    }

    // A level saved by the editor as level l of episode e: its own numbering, no key.
    void SaveAsEditor(int e, int l, const std::vector<Data::Bubble>& bubbles, int moves) const {
        // The level is expected to come with its boardCondition already made, since the lines
        // below write through it directly.
        Data::Level level;
        std::vector<std::shared_ptr<Data::Bubble>> list;
        for (const auto& b : bubbles) list.push_back(std::make_shared<Data::Bubble>(b));
        level.bubbles = std::move(list);
        level.boardCondition->color = std::vector<int32_t>{0, 1};
        level.boardCondition->startColor = std::vector<int32_t>{};
        level.boardCondition->starScore = std::vector<int32_t>{30, 100, 200};
        level.boardCondition->moveCount = moves;
        level.d = 2;
        // Twenty numbers are set aside for each episode: level 1 of episode 2 gets index 1 + 40 -
        // 20 = 21 and num 20.
        level.index = l + 20 * e - 20;
        level.num = level.index - 1;
        fs::create_directories(Tree().EpisodeFolder(e));
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before the tool can read it.
        std::ofstream(Tree().LevelFile(e, l)) << Data::TextForm::WriteLevel(level);
    }

    fs::path dir_;
};

TEST_F(EpisodeBuild, ALevelSavedInTheEditorIsInTheBuiltDataSet) {
    SaveAsEditor(2, 1, {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 0, 2}}, 17);
    SaveAsEditor(2, 2, {{5, 0, 1, 0}}, 9);
    ASSERT_EQ(Build(), 0) << ToolLog();

    auto built = Built();
    auto text = Text();
    ASSERT_TRUE(built && text);
    // Packages are counted from zero, so episode 2 is at position 1.
    const auto& package = *(*built->packages)[1];
    ASSERT_EQ(package.levels->size(), 2u);
    EXPECT_EQ(package.levelCount, 2);
    const auto& first = *(*package.levels)[0];
    EXPECT_EQ(first.boardCondition->moveCount, 17);
    ASSERT_EQ(first.bubbles->size(), 3u);
    EXPECT_EQ((*first.bubbles)[2]->t, 2);
    EXPECT_EQ(*first.boardCondition->starScore, (std::vector<int32_t>{30, 100, 200}));
    // Found by the game by position and keyed like the set's own levels.
    EXPECT_EQ(first.num, 0);
    // The files were saved with num 20 and 21. The build replaces these by the position in the
    // package, 0 and 1, while index keeps the editor's 21.
    EXPECT_EQ((*package.levels)[1]->num, 1);
    EXPECT_EQ(first.key.value_or(""), "packages.A2.levels.0");
    EXPECT_EQ(first.index, 21);
    EXPECT_EQ((*package.levels)[1]->boardCondition->moveCount, 9);

    // The other packages are the text form's.
    (*text->packages)[1]->levels = package.levels;
    (*text->packages)[1]->levelCount = 2;
    // No update has run, so the text form still has its old second package. With the built levels
    // put in its place, an empty result means that the build changed nothing outside that package.
    EXPECT_EQ(Data::FirstDifference(*text, *built, Data::CompareMode::AsBinary), "");
}

TEST_F(EpisodeBuild, UpdateFoldsTheEpisodesIntoTheTextFormAndWritesEpisodePackages) {
    SaveAsEditor(1, 1, {{0, 0, 0, 0}, {1, 0, 1, 0}}, 12);
    // Update has to run before Text is called. The text form then holds the saved level itself,
    // and the comparison below needs no package swapped in by hand.
    ASSERT_EQ(Tool("update --content " + Content().string() + " --set pavokA"), 0) << ToolLog();
    ASSERT_EQ(Build(), 0) << ToolLog();
    auto text = Text();
    auto built = Built();
    ASSERT_TRUE(text && built);
    // The saved level takes the place of the package's levels and does not join them.
    EXPECT_EQ((*text->packages)[0]->levels->size(), 1u);
    EXPECT_EQ(Data::FirstDifference(*text, *built, Data::CompareMode::AsBinary), "");

    // Packages are written for all five episodes, including the four that have no episode folder.
    // Those carry the set's own 20 levels.
    for (int e = 1; e <= 5; ++e) {
        auto levels = LevelTextTree::ReadPackage(Tree().EpisodePackage(e));
        ASSERT_TRUE(levels) << e;
        EXPECT_EQ(levels->size(), e == 1 ? 1u : 20u);
    }
    EXPECT_FALSE(fs::exists(Tree().EpisodePackage(6)));
}

TEST_F(EpisodeBuild, ExportedEpisodeBuildsTheSameSet) {
    ASSERT_EQ(Tool("export --content " + Content().string() + " --set pavokA --episode 3"), 0) << ToolLog();
    auto levels = LevelTextTree::ReadEpisode(Tree().EpisodeFolder(3));
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->size(), 20u);
    // Position 4 is level 5 of episode 3: 5 + 60 - 20 = 45.
    EXPECT_EQ((*levels)[4]->index, 45);  // the editor's numbering
    EXPECT_EQ((*levels)[4]->num, 44);
    // This build reads episode 3 from the exported files, so an equal tree shows that the editor's
    // numbering is turned back into the set's own.
    ASSERT_EQ(Build(), 0) << ToolLog();
    auto text = Text();
    auto built = Built();
    ASSERT_TRUE(text && built);
    EXPECT_EQ(Data::FirstDifference(*text, *built, Data::CompareMode::AsBinary), "");

    // Folded back unchanged, the package's text is what it was.
    const fs::path packageText = Content() / "pavokA/A3_package.txt";
    // Read before update runs, because update writes to this same file.
    const std::string before = [&] {
        std::ifstream in(packageText);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }();
    ASSERT_EQ(Tool("update --content " + Content().string() + " --set pavokA"), 0) << ToolLog();
    std::ifstream in(packageText);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole package texts.
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(in)), {}) == before);

    // A second export would overwrite the designer's files: refused.
    EXPECT_NE(Tool("export --content " + Content().string() + " --set pavokA --episode 3"), 0);
    EXPECT_NE(ToolLog().find("exists already"), std::string::npos);
}

TEST_F(EpisodeBuild, BadEpisodeFoldersStopTheBuild) {
    struct Fault {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    };
    // Each message is a part of the text that the tool must print for that fault, so a build that
    // stops for some other reason still fails the test.
    const std::vector<Fault> faults = {
        {"a gap in the level files",
         [this] {
             SaveAsEditor(1, 1, {{0, 0, 0, 0}}, 10);
             SaveAsEditor(1, 3, {{0, 0, 0, 0}}, 10);
         },
         "does not hold exactly the level files"},
        {"an episode past the set's packages",
         [this] {
             SaveAsEditor(9, 1, {{0, 0, 0, 0}}, 10);
         },
         "has no package"},
        {"a level file that is no level",
         [this] {
             fs::create_directories(Tree().EpisodeFolder(2));
             // The array is opened and never closed, so the text cannot be parsed as JSON.
             std::ofstream(Tree().LevelFile(2, 1)) << "{\"bubbles\": [";
         },
         "is no level"},
        {"a misnamed episode folder", [this] { fs::create_directories(Tree().EpisodesFolder() + "/7_episode7"); },
         "is no episode folder"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        // Files of the previous fault would stop the build for the wrong reason, and an old output
        // folder would blur the check that a failed build leaves no binary. Both go before the
        // next fault is arranged.
        fs::remove_all(Content() / "editor");
        fs::remove_all(dir_ / "out");
        f.arrange();
        EXPECT_NE(Build(), 0);
        EXPECT_NE(ToolLog().find(f.message), std::string::npos) << ToolLog();
        EXPECT_FALSE(fs::exists(Bin()));
    }
}

}  // namespace
