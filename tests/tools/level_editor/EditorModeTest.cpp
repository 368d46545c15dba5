// The editor is reached only when the game runs as the editor: its scene and its start are
// registered then and never otherwise, and the real binary opens it after the start-up.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/GameBinary.h"
#include "core/GameParts.h"
#include "data/Level.h"
#include "data/TextForm.h"
#include "game/Game.h"
#include "runtime/kernel/Resets.h"
#include "support/EngineFixture.h"
#include "tools/level_editor/LevelFiles.h"

namespace plk::test {
namespace {

namespace fs = std::filesystem;

class EditorModeTest : public EngineTest {
protected:
    void TearDown() override {
        rt::Resets::Reset();
        LevelFiles::Reset();
        EngineTest::TearDown();
    }
    static bool Has(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

TEST_F(EditorModeTest, TheEditorSceneIsRegisteredOnlyInEditorMode) {
    rt::Resets::Reset();
    Game::Register({});
    EXPECT_FALSE(Has(GameParts::ScreenNames(), "EditScene"));
    EXPECT_FALSE(Has(GameParts::ObjectNames(GameParts::Place::AfterRoots), "EditorStart"));
    EXPECT_TRUE(Has(GameParts::ScreenNames(), "LevelScene"));

    rt::Resets::Reset();
    Game::Options editor;
    editor.editor = true;
    editor.projectRoot = "/tmp/levels";
    Game::Register(editor);
    EXPECT_TRUE(Has(GameParts::ScreenNames(), "EditScene"));
    // It opens the editor after the director has brought the game up.
    const auto after = GameParts::ObjectNames(GameParts::Place::AfterRoots);
    ASSERT_TRUE(Has(after, "EditorStart"));
    EXPECT_LT(std::find(after.begin(), after.end(), "Director"), std::find(after.begin(), after.end(), "EditorStart"));
    EXPECT_EQ(LevelFiles::ProjectRoot(), "/tmp/levels");
}

TEST(EditorBinaryTest, TheEditorOpensHeadlessOnTheProjectRootsLevel) {
    char pattern[] = "/tmp/plk-editor-bin-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    // The start-up draws this install's data set: the level is in each set's tree.
    Data::Level level;
    level.boardCondition->moveCount = 27;
    level.bubbles =
        std::vector<std::shared_ptr<Data::Bubble>>{std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 1, 0}),
                                                   std::make_shared<Data::Bubble>(Data::Bubble{3, 1, 99, 0})};
    for (const char* set : {"MASTER", "pavokA", "pavokB", "pavokC"}) {
        const fs::path folder = root / "Assets/Data/text" / set / "000_NORMAL/001_episode1";
        fs::create_directories(folder);
        std::ofstream(folder / "1.txt") << Data::TextForm::WriteLevel(level);
    }

    const app_test::BinaryRun run =
        app_test::RunGameBinary("--editor --headless --memory-store --debug-log --frames " +
                                std::to_string(app_test::kLoadingFrames + 10) + " --project-root " + root.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("=============== [ EditScene ] ==============="), std::string::npos) << run.output;
    // The level of (1, 1) in the active set's tree is on the board.
    EXPECT_NE(run.output.find("EditScene : loaded " + root.string() + "/Assets/Data/text/"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("/000_NORMAL/001_episode1/1.txt (2 bubbles)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("EditSceneHandler :"), std::string::npos) << run.output;
    fs::remove_all(root);
}

}  // namespace
}  // namespace plk::test
