// The editor's scene: its level files (load, new, add, save, swap, copy, delete) in an episode
// folder of a temporary project root, the confirmations, the refused data-set names, the
// palette, the data-set cycle and leaving.
#include <tuple>

#include "data/Root.h"
#include "puzzle/BubbleHandler.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/TextMesh.h"
#include "tools/level_editor/EditorFixture.h"

namespace plk::test {
namespace {

// Tests here follow one order: level files and the episode and level numbers come first, then
// Enter, because entering already loads the level those numbers name. The test then drives the
// scene through the conditions' methods or by messages sent to the scene member. Results are read
// back from three places: the files on disk, the board with its conditions, and the recorded
// alerts. Refusals are mostly proved by comparing a snapshot of the files taken before the command
// with one taken after it.
class EditSceneTest : public EditorTest {
protected:
    // Only sets the two numbers and loads nothing; the level is read by a later Enter or load.
    void At(int e, int l) {
        conditions->episodeNumber = e;
        conditions->levelNumber = l;
    }
    static std::vector<int32_t> V(std::initializer_list<int32_t> v) { return v; }
    // Only the last extension counts, so a leftover "2.txt.saving" is not a level here. A missing
    // folder makes the iterator throw, so the episode must exist.
    int FileCount(int e) const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(Episode(e))) n += entry.path().extension() == ".txt";
        return n;
    }
    std::string FolderText(int e) const { return Episode(e).string(); }
};

TEST_F(EditSceneTest, SaveWritesTheBoardAndConditionsAsTheLevelFileOfEAndL) {
    fs::create_directories(Episode(12));
    At(12, 5);
    Enter();
    // The brush starts with t 0, so painting 2 and then 4 on one cell makes the pair 42, with the
    // later colour as the high digit. The ice bubble is painted last at row 0 but is expected
    // first in the file, since bubbles are written row by row.
    ctrl->currentBubble->c = 2;
    ctrl->SetBubble({3, 1}, *ctrl->grid, 0);
    ctrl->currentBubble->c = 4;
    ctrl->SetBubble({3, 1}, *ctrl->grid, 0);
    ctrl->currentBubble->t = 2;
    ctrl->SetBubble({0, 0}, *ctrl->grid, 0);
    // These reach the file under other names: move as "moveCount", difficulty as "d", fixedBubble
    // as "startColor" and starCount as "starScore".
    conditions->move = 25;
    conditions->difficulty = 3;
    conditions->color = {0, 2, 4};
    conditions->fixedBubble = {4};
    conditions->starCount = {0, 3000, 5000};
    conditions->SaveLevel();

    const fs::path file = root / "Assets/Data/text/000_NORMAL/012_episode12/5.txt";
    ASSERT_TRUE(fs::exists(file));
    // The whole text is compared, so the member order and the absence of spaces are part of the
    // format. The index counts across episodes: 225 for level 5 of episode 12, which fits 11 * 20
    // + 5, and "num" is one less. "levelNumber" is 0 although level 5 was saved.
    EXPECT_EQ(ReadText(file),
              "{\"key\":\"\",\"author\":null,\"index\":225,\"num\":224,\"bubbles\":[{\"x\":0,\"y\":0,\"c\":4,\"t\":2},"
              "{\"x\":3,\"y\":1,\"c\":42,\"t\":0}],\"boardCondition\":{\"color\":[0,2,4],\"startColor\":[4],"
              "\"starScore\":[60,3000,5000],\"moveCount\":25},\"d\":3,\"levelNumber\":0}")
        << "the first star score is the board's pop score, filled in by the save";
    // The saved level is loaded back.
    ASSERT_TRUE(handler->level);
    EXPECT_EQ(handler->levelIndex->text(), "5");
    EXPECT_EQ(ctrl->GetBubbles().size(), 2u);
    for (const auto& entry : fs::directory_iterator(Episode(12)))
        EXPECT_EQ(entry.path().extension(), ".txt") << "a temporary file was left: " << entry.path();
}

TEST_F(EditSceneTest, EnteringLoadsTheLevelOntoTheBoardAndIntoTheConditions) {
    WriteEpisode(1, 5);
    At(1, 4);
    Enter();
    ASSERT_TRUE(handler->level);
    // The move counts written by WriteEpisode tell the levels apart: level 4 has 14, level 3 has
    // 13 and level 6 has 16.
    EXPECT_EQ(conditions->move, 14);
    ASSERT_EQ(ctrl->GetBubbles().size(), 1u);
    // Compares pointers, not values: the board holds the level's own bubble record rather than a
    // copy.
    EXPECT_EQ(ctrl->GetBubbles()[0], (*handler->level->bubbles)[0]);
    EXPECT_EQ(handler->levelIndex->text(), "4");
    // A level whose file is missing leaves the board and the conditions as they were.
    conditions->levelNumber = 9;
    conditions->LoadLevel(0);
    // After a failed load the handler's level is null while the board still shows the previous
    // bubbles, so a filled board does not prove that a level is loaded.
    EXPECT_FALSE(handler->level);
    EXPECT_EQ(conditions->move, 14);
    EXPECT_EQ(ctrl->GetBubbles().size(), 1u);
    EXPECT_EQ(handler->levelIndex->text(), "4");
}

TEST_F(EditSceneTest, NewAppendsAnEmptyLevelAfterTheLast) {
    WriteEpisode(1, 5);
    At(1, 3);
    Enter();
    // An unsaved edit: it must end up neither in the new level, which gets 40 moves, nor in level
    // 3.
    conditions->move = 7;
    conditions->New();
    EXPECT_EQ(FileCount(1), 6);
    // The new number follows the last file, not the level being edited: from level 3 of five the
    // editor moves to 6.
    EXPECT_EQ(conditions->levelNumber, 6);
    auto made = ReadLevel(1, 6);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->index, 6);
    EXPECT_EQ(made->num, 5);
    EXPECT_TRUE(made->bubbles->empty());
    EXPECT_EQ(made->boardCondition->moveCount, 40);
    EXPECT_EQ(TagOf(1, 3), 3);
}

TEST_F(EditSceneTest, AnInconsistentFolderStopsNewAddAndDeleteBeforeAnyFileChanges) {
    WriteLevel(1, 1, 1);
    WriteLevel(1, 2, 2);
    // Leaves a gap at 3, so there are three files while the last level is 4. That mismatch is what
    // the commands must notice.
    WriteLevel(1, 4, 4);
    At(1, 2);
    Enter();
    RecordAlerts();
    const auto before = Snapshot();
    conditions->New();
    Frames(2);
    conditions->Add();
    Frames(2);
    // Unlike New and Add, the delete asks its question before it complains about the folder, so
    // its folder alert is the fourth one and not the third.
    conditions->DeleteLevel();
    Frames(4);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(alerts.size(), 4u);  // New, Add, the delete's question, then its folder alert
    const std::string folderAlert = "경로 (" + FolderText(1) + "/)에 파일 개수와 마지막 레벨이 일치하지 않습니다.";
    for (size_t i : {0u, 1u, 3u}) {
        EXPECT_EQ(alerts[i].title, "error");
        EXPECT_EQ(alerts[i].message, folderAlert);
        EXPECT_EQ(alerts[i].positiveButton, "확인");
    }
}

TEST_F(EditSceneTest, AddInsertsAnEmptyLevelAndMovesTheLaterOnesUp) {
    WriteEpisode(1, 5);
    At(1, 2);
    Enter();
    // The empty level takes the current number itself: it becomes 2, and the old levels 2 to 5
    // move to 3 to 6.
    conditions->Add();
    EXPECT_EQ(FileCount(1), 6);
    // Entry l - 1 is the original level now expected in file l. The -2 marks the inserted level,
    // which the loop skips and the lines after it check.
    const int tags[] = {1, -2, 2, 3, 4, 5};
    for (int l = 1; l <= 6; ++l) {
        if (tags[l - 1] < 0) continue;
        EXPECT_EQ(TagOf(1, l), tags[l - 1]) << l;
        auto moved = ReadLevel(1, l);
        // Add rewrites the index of each moved level but not its "num": old level 2, now in file
        // 3, has index 3 and still num 1.
        EXPECT_EQ(moved->index, l) << l;
        // "num" stays what the file was written with.
        EXPECT_EQ(moved->num, tags[l - 1] - 1) << l;
    }
    auto empty = ReadLevel(1, 2);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bubbles->empty());
    EXPECT_EQ(empty->index, 2);
    EXPECT_EQ(empty->num, 1);
    EXPECT_EQ(empty->boardCondition->moveCount, 40);
    EXPECT_EQ(empty->boardCondition->color, V({0, 1, 2, 3}));
    EXPECT_EQ(empty->boardCondition->startColor, V({0, 1}));
    EXPECT_EQ(empty->boardCondition->starScore, V({0, 0, 0}));
}

TEST_F(EditSceneTest, DeleteMovesTheLaterLevelsDownAfterYes) {
    WriteEpisode(1, 10);
    At(1, 5);
    Enter();
    RecordAlerts(true);
    conditions->DeleteLevel();
    Frames(2);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0].title, "경고");
    EXPECT_EQ(alerts[0].message, "Level을 Delete 하시겠습니까?");
    EXPECT_EQ(alerts[0].positiveButton, "네");
    EXPECT_EQ(alerts[0].negativeButton, "아니요");
    EXPECT_EQ(FileCount(1), 9);
    EXPECT_FALSE(fs::exists(Episode(1) / "10.txt"));
    // Files 1 to 4 stay, and from 5 on each file holds the level that was one higher: file 5 has
    // old level 6 and file 9 has old level 10.
    for (int l = 1; l <= 9; ++l) EXPECT_EQ(TagOf(1, l), l < 5 ? l : l + 1) << l;
    // The moved files keep their own members.
    EXPECT_EQ(ReadLevel(1, 5)->index, 6);
    // Deleting does not renumber as Add does: file 5 keeps index 6 and num 5 from its time as
    // level 6.
    EXPECT_EQ(ReadLevel(1, 5)->num, 5);
    // The board shows the level now at 5.
    EXPECT_EQ(conditions->move, 16);
}

TEST_F(EditSceneTest, SwapExchangesTwoFilesAndTheirNum) {
    WriteEpisode(1, 10);
    At(1, 1);
    Enter();
    conditions->ChangeLevel(3, 8);
    auto three = ReadLevel(1, 3), eight = ReadLevel(1, 8);
    EXPECT_EQ(TagOf(1, 3), 8);
    // "num" belongs to the file's place while the rest travels with the level. File 3 therefore
    // holds level 8 with its index 8, but has num 2, the value that place had before.
    EXPECT_EQ(three->num, 2);
    EXPECT_EQ(three->index, 8);
    EXPECT_EQ(TagOf(1, 8), 3);
    EXPECT_EQ(eight->num, 7);
    EXPECT_EQ(eight->index, 3);
    EXPECT_EQ(FileCount(1), 10);
}

TEST_F(EditSceneTest, ASwapThatCannotWriteOneFileLeavesBothAsTheyWere) {
    WriteEpisode(1, 4);
    At(1, 1);
    Enter();
    RecordAlerts();
    // The second file's temporary name is taken: that half cannot be made.
    fs::create_directory(Episode(1) / "2.txt.saving");
    const auto before = Snapshot();
    conditions->ChangeLevel(2, 4);
    Frames(2);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(TagOf(1, 2), 2);
    EXPECT_EQ(TagOf(1, 4), 4);
    // The half that could be prepared must not leave its temporary file behind when the other half
    // fails.
    EXPECT_FALSE(fs::exists(Episode(1) / "4.txt.saving"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "error");
}

TEST_F(EditSceneTest, ASwapOfALevelWithItselfWritesNothingAndTellsNothing) {
    WriteEpisode(1, 4);
    At(1, 1);
    Enter();
    RecordAlerts();
    const auto before = Snapshot();
    conditions->ChangeLevel(3, 3);
    Frames(2);
    EXPECT_EQ(Snapshot(), before);
    // The message is only streamed when the expectation fails, so the first alert is not read from
    // an empty list.
    EXPECT_TRUE(alerts.empty()) << alerts[0].message;
}

TEST_F(EditSceneTest, CopyPutsTheSourceOverTheTargetAfterYes) {
    WriteEpisode(1, 5);
    At(1, 1);
    Enter();
    // The first argument is the target and the second the source: level 4 is written over level 2.
    // The target keeps its own num 1 but takes the source's index 4.
    conditions->CopyLevel(2, 4);
    Frames(2);  // the automatic answer: yes
    EXPECT_EQ(TagOf(1, 2), 4);
    EXPECT_EQ(ReadLevel(1, 2)->num, 1);
    EXPECT_EQ(ReadLevel(1, 2)->index, 4);
    EXPECT_EQ(TagOf(1, 4), 4);
    EXPECT_EQ(FileCount(1), 5);
}

TEST_F(EditSceneTest, ConfirmationsAnsweredNoLeaveTheFilesUntouched) {
    WriteEpisode(1, 5);
    At(1, 3);
    Enter();
    rt::NativeAlert::SetAutoAnswer(rt::AlertAutoAnswer::Negative);
    const auto before = Snapshot();
    conditions->CopyLevel(2, 4);
    Frames(3);
    conditions->DeleteLevel();
    Frames(3);
    EXPECT_EQ(Snapshot(), before);
    // Dismissing the question without choosing must count as a no, so it is tried apart from the
    // negative button.
    rt::NativeAlert::SetAutoAnswer(rt::AlertAutoAnswer::Cancel);
    conditions->DeleteLevel();
    Frames(3);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditSceneTest, AMissingFileStopsSwapAndCopyWithAnAlertNamingIt) {
    WriteEpisode(1, 5);
    At(1, 1);
    Enter();
    RecordAlerts();
    const auto before = Snapshot();
    conditions->ChangeLevel(3, 7);
    Frames(2);
    // A swap asks nothing and reports the missing file at once. A copy asks first and looks for
    // the file after the yes, so the alert about 9.txt is the third.
    conditions->CopyLevel(2, 9);
    Frames(4);
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(alerts.size(), 3u);  // the swap's, the copy's question, the copy's
    EXPECT_EQ(alerts[0].title, "error");
    EXPECT_EQ(alerts[0].message, FolderText(1) + "/7.txt 파일이 존재하지 않습니다.");
    EXPECT_EQ(alerts[2].message, FolderText(1) + "/9.txt 파일이 존재하지 않습니다.");
}

TEST_F(EditSceneTest, LevelNumbersBelowOneChangeNothing) {
    WriteEpisode(1, 3);
    // The folder itself is consistent, so only the number 0 can stop the commands. Swap and copy
    // get their 0 in different argument positions to cover both.
    At(1, 0);
    Enter();
    const auto before = Snapshot();
    conditions->New();
    conditions->Add();
    conditions->SaveLevel();
    conditions->ChangeLevel(0, 2);
    conditions->CopyLevel(2, 0);
    Frames(3);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditSceneTest, AFolderThatDoesNotExistIsNotCreated) {
    At(3, 1);
    Enter();
    RecordAlerts();
    conditions->SaveLevel();
    Frames(2);
    conditions->New();
    Frames(2);
    EXPECT_FALSE(fs::exists(Episode(3)));
    ASSERT_EQ(alerts.size(), 2u);
    // Alert 0 belongs to the save and is only counted; alert 1 is the one from New.
    EXPECT_NE(alerts[1].message.find("does not exist"), std::string::npos) << alerts[1].message;
}

TEST_F(EditSceneTest, CommandsReachTheSceneOnlyWhileItIsShown) {
    fs::create_directories(Episode(1));
    // The folder already exists, so if no file appears it is because the scene is not shown yet
    // and not for want of a place to write.
    conditions->SaveLevel();
    EXPECT_FALSE(fs::exists(Episode(1) / "1.txt"));
    Enter();
    // A level the checks accept: one bubble of a colour the setting holds.
    ctrl->SetBubble({0, 0}, *ctrl->grid, 0);
    conditions->color = {ctrl->currentBubble->c};
    conditions->SaveLevel();
    EXPECT_TRUE(fs::exists(Episode(1) / "1.txt"));
    Scene::ChangeTo("LevelScene");
    Frames(1);
    // Removing the file makes a save by the hidden scene visible: it would bring the file back.
    fs::remove(Episode(1) / "1.txt");
    conditions->SaveLevel();
    EXPECT_FALSE(fs::exists(Episode(1) / "1.txt"));
    // Leaving gave the board back.
    EXPECT_TRUE(ctrl->defaultBoards.empty());
    EXPECT_TRUE(ctrl->GetBubbles().empty());
}

TEST_F(EditSceneTest, OnlyDataSetNamesOfLettersDigitsAndUnderscoresBecomeFolders) {
    // The empty name is accepted and means the tree without a data-set folder. Separators, dots,
    // spaces and even a trailing newline are refused.
    const std::tuple<const char*, bool> names[] = {
        {"", true},           {"MASTER", true}, {"pavokA", true},    {"pavokC", true}, {"set_2", true},
        {"../MASTER", false}, {"..", false},    {".", false},        {"a/b", false},   {"pavok A", false},
        {"/tmp", false},      {"a\\b", false},  {"pavokA\n", false},
    };
    for (auto [name, ok] : names) {
        EXPECT_EQ(LevelFiles::IsSafeSetName(name), ok) << name;
        EXPECT_EQ(LevelFiles::LevelPath(name, 1, 1).has_value(), ok) << name;
    }
    // The episode number is padded to three digits in the folder's prefix only; the number after
    // "episode" and the file name are not padded.
    EXPECT_EQ(*LevelFiles::LevelPath("pavokA", 7, 3),
              root.string() + "/Assets/Data/text/pavokA/000_NORMAL/007_episode7/3.txt");
    // With an empty root the path becomes relative and has no leading slash.
    LevelFiles::SetProjectRoot("");
    EXPECT_EQ(*LevelFiles::LevelPath("", 12, 5), "Assets/Data/text/000_NORMAL/012_episode12/5.txt");
}

TEST_F(EditSceneTest, ARefusedDataSetNameWritesNothingAndSaysWhy) {
    // Where the unchecked name would lead: beside the text tree.
    fs::create_directories(root / "Assets/Data/MASTER/000_NORMAL/001_episode1");
    WriteEpisode(1, 2);
    DataContainer::SetPostfix("../MASTER");
    At(1, 1);
    Enter();
    RecordAlerts();
    rt::LogCapture log;
    const auto before = Snapshot();
    // The unary plus turns each lambda into a plain function pointer. Without it the four lambdas
    // would have four different types and could not share one braced list.
    for (auto command :
         {+[](EditLevelConditions& c) { c.SaveLevel(); }, +[](EditLevelConditions& c) { c.New(); },
          +[](EditLevelConditions& c) { c.ChangeLevel(1, 2); }, +[](EditLevelConditions& c) { c.DeleteLevel(); }}) {
        command(*conditions);
        Frames(3);
    }
    EXPECT_EQ(Snapshot(), before);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0].title, "error");
    EXPECT_NE(alerts[0].message.find("\"../MASTER\" cannot name a folder"), std::string::npos) << alerts[0].message;
    EXPECT_TRUE(log.ContainsPart("nothing was read or written"));
}

TEST_F(EditSceneTest, TheDataSetButtonCyclesMasterAndTheThreeSets) {
    const std::tuple<const char*, const char*> cases[] = {
        {"MASTER", "pavokA"}, {"pavokA", "pavokB"}, {"pavokB", "pavokC"},
        {"pavokC", "MASTER"}, {"", "MASTER"},       {"other", "MASTER"},
    };
    Enter();
    // The active set is put in place before each press, so the cases do not depend on one another.
    // A name outside the cycle, such as "" or "other", leads to MASTER.
    for (auto [active, next] : cases) {
        DataContainer::SetPostfix(active);
        member->SendMessage("OnClickDataSet");
        EXPECT_EQ(DataContainer::GetPostfix(), next) << active;
        EXPECT_EQ(handler->dataSet->text(), std::string("DataSet : ") + next);
    }
}

TEST_F(EditSceneTest, ANewDataSetLoadsTheLevelFromItsOwnTree) {
    const fs::path folder = root / "Assets/Data/text/pavokA/000_NORMAL/001_episode1";
    fs::create_directories(folder);
    Data::Level level;
    level.boardCondition->moveCount = 33;
    level.bubbles = std::vector<std::shared_ptr<Data::Bubble>>{};
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the editor reads it.
    std::ofstream(folder / "1.txt") << Data::TextForm::WriteLevel(level);
    DataContainer::SetPostfix("MASTER");
    At(1, 1);
    Enter();
    // MASTER has no level 1 here, so the level found after the press can only come from the pavokA
    // tree.
    EXPECT_FALSE(handler->level);
    member->SendMessage("OnClickDataSet");
    ASSERT_TRUE(handler->level);
    EXPECT_EQ(conditions->move, 33);
    const auto tree = DataContainer::Data();
    ASSERT_TRUE(tree) << "the new data set's tree did not load";
    EXPECT_EQ(tree->currentLevel, handler->level);
}

TEST_F(EditSceneTest, ThePaletteSetsTheBrushAndItsPreview) {
    Enter();
    // The order of the rows matters, because a press may change only part of the brush. The ghost
    // presses keep colour 2 from blue and chain keeps 5 from orange, while fire and wood set their
    // own c. The colour buttons also put t back to 0.
    const std::tuple<const char*, int32_t, int32_t> presses[] = {
        {"OnClickBlue", 2, 0},          {"OnClickGhostEnable", 2, 20}, {"OnClickGhostDisable", 2, 21},
        {"OnClickRamdomColor", 99, 0},  {"OnClickPlus", 99, 60},       {"OnClickWood3", 2, 10},
        {"OnClickMinus", 2, 61},        {"OnClickFire", 0, 7},         {"OnClickRandomDuo", 99, 11},
        {"OnClickPaint", 99, 62},       {"OnClickLightning", 0, 5},    {"OnClickOrange", 5, 0},
        {"OnClickChain", 5, 13},        {"OnClickMagic", 5, 22},       {"OnClickWaterballoon", 5, 32},
        {"OnClickSpikeDisable", 0, 31}, {"OnClickWood2", 1, 10},       {"OnClickYellow", 3, 0},
        {"OnClickPurple", 4, 0},
    };
    for (auto [message, c, t] : presses) {
        EXPECT_EQ(member->SendMessage(message), 1) << message;
        EXPECT_EQ(ctrl->currentBubble->c, c) << message;
        EXPECT_EQ(ctrl->currentBubble->t, t) << message;
        ASSERT_TRUE(handler->currentBubble->data);
        EXPECT_EQ(handler->currentBubble->c(), c) << message;
        EXPECT_EQ(handler->currentBubble->t(), t) << message;
    }
    // Clearing empties the board and gives the brush back its red.
    ctrl->SetBubble({0, 0}, *ctrl->grid, 0);
    // The last press left colour 4 on the brush, so the 0 expected below is the work of the clear.
    member->SendMessage("OnClickClear");
    EXPECT_TRUE(ctrl->GetBubbles().empty());
    EXPECT_EQ(handler->currentBubble->c(), 0);
}

TEST_F(EditSceneTest, PreviousAndNextMoveOnlyToLevelsThatExist) {
    WriteEpisode(1, 3);
    At(1, 1);
    Enter();
    // Level 1 is the first, so this press must leave the number alone, as must the later press to
    // the right at level 3, the last file.
    member->SendMessage("OnClickLeft");
    EXPECT_EQ(conditions->levelNumber, 1);
    member->SendMessage("OnClickRight");
    member->SendMessage("OnClickRight");
    EXPECT_EQ(conditions->levelNumber, 3);
    EXPECT_EQ(conditions->move, 13);
    member->SendMessage("OnClickRight");
    EXPECT_EQ(conditions->levelNumber, 3);
    member->SendMessage("OnClickLeft");
    EXPECT_EQ(conditions->levelNumber, 2);
    EXPECT_EQ(handler->levelIndex->text(), "2");
}

TEST_F(EditSceneTest, TheButtonPanelSitsByTheCamerasShape) {
    // The panel changes sides between 0.59 and 0.6: at 0.6 and wider it sits at -0.7, and at
    // anything narrower it sits at 1.1. The value 0.6 itself belongs to the wide side.
    const std::tuple<float, float> cases[] = {{0.6f, -0.7f}, {0.5625f, 1.1f}, {1.7778f, -0.7f}, {0.59f, 1.1f}};
    for (auto [aspect, x] : cases) {
        handler->PlaceButtonPanel(aspect);
        EXPECT_FLOAT_EQ(handler->btn->transform().localPosition().x, x) << aspect;
    }
}

TEST_F(EditSceneTest, TheBackKeyAsksAndLeavesToTheMapOnlyOnYes) {
    Enter();
    rt::LogCapture log;
    RecordAlerts(false);
    member->SendMessage("OnEscape");
    Frames(2);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "정말로 나가겠습니까?");
    EXPECT_TRUE(log.Contains("False"));
    EXPECT_EQ(Scene::CurrentScene(), member);
    RecordAlerts(true);
    member->SendMessage("OnEscape");
    Frames(2);
    EXPECT_TRUE(log.Contains("True"));
    EXPECT_EQ(Scene::CurrentScene(), levelScene->gameObjectRef());
    // Exactly one arrival is recorded although the key was pressed twice, so the declined question
    // did not open the map.
    ASSERT_EQ(levelScene->params.size(), 1u);
}

TEST(LevelFilesTest, AnInterruptedSaveLeavesTheOldLevel) {
    // This has to be a writable array, because mkdtemp replaces the X characters in place with the
    // name it picked. The test runs without the editor fixture and so makes its own folder.
    char pattern[] = "/tmp/plk-editor-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const std::string file = (dir / "1.txt").string();
    Data::Level old;
    old.index = 1;
    ASSERT_TRUE(LevelFiles::Write(file, old));
    const std::string before = ReadText(file);
    // The temporary file cannot be made: the write fails and the level stays whole.
    fs::create_directory(file + ".saving");
    Data::Level next;
    next.index = 2;
    std::string why;
    // The optional last argument receives the reason for the failure; the other calls leave it
    // out.
    EXPECT_FALSE(LevelFiles::Write(file, next, &why));
    EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
    EXPECT_EQ(ReadText(file), before);
    fs::remove(file + ".saving");
    // The same write succeeds once the obstacle is gone, so the failed attempt left nothing that
    // blocks a later save.
    EXPECT_TRUE(LevelFiles::Write(file, next));
    EXPECT_EQ(LevelFiles::Read(file)->index, 2);
    EXPECT_FALSE(fs::exists(file + ".saving"));
    // A folder that is missing is not made.
    EXPECT_FALSE(LevelFiles::Write((dir / "none/1.txt").string(), next, &why));
    EXPECT_FALSE(fs::exists(dir / "none"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace plk::test
