// A cleared level: the stored records, the unlocks, the clear popup and where its choices lead.
#include <gtest/gtest.h>

#include "PlayOutcomeFixture.h"
#include "audio/VHSoundHelper.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/TextMesh.h"
#include "runtime/tween/Tween.h"
#include "startup/Director.h"

namespace plk::test {
namespace {

using Rec = Data::LevelRecord;

// SetUp opens just the first package and L0, so an open L1 can come from nowhere but the clear
// itself. Everything is checked straight after OnClear with no frame in between, so the saving,
// the unlock and the popup must all happen inside that call.
TEST_F(PlayOutcomeTest, AFirstClearStoresTheRecordOpensTheNextLevelAndShowsTheClearPopup) {
    Play(0);
    const auto info = Clear(2, 1200);

    // The expected record is compared as its whole JSON text, so a field the clear should not
    // touch fails the test as well. Play sets the puzzle's own tryCount to 0, and the stored count
    // goes from nothing to 1.
    Rec expected;
    expected.locked = false;
    expected.isClear = true;
    expected.starCount = 2;
    expected.bestScore = 1200;
    expected.tryCount = 1;
    EXPECT_EQ(StoredJson("L0"), Json(expected));
    ASSERT_TRUE(StoredLevel("L1"));
    EXPECT_FALSE(StoredLevel("L1")->locked);
    // StoredLevel gives no value when the key was never saved, so this asks that no record was
    // written for L2 at all, not merely that it is still locked.
    EXPECT_FALSE(StoredLevel("L2")) << "only the next level opens";
    EXPECT_FALSE(StoredPackage("P0")->isClear) << "the package is not done before its last level";
    EXPECT_EQ(rt::Store::PendingChanges(), 0u) << "the clear is committed at once";

    ASSERT_EQ(clearPopup->params.size(), 1u);
    const rt::Value& p = clearPopup->params[0];
    ASSERT_TRUE(p.isArray());
    ASSERT_EQ(p.asArray().size(), 4u);
    // Both comparisons are between shared pointers: the popup must get the very level and score
    // objects of this clear, not equal copies.
    EXPECT_EQ(p[0].asShared<Data::Level>(), Level(0));
    EXPECT_EQ(p[1].asShared<ScoreInfo>(), info);
    EXPECT_EQ(p[2], rt::Value(true)) << "isFirstClear";
    EXPECT_EQ(p[3], rt::Value(false)) << "isEdit";
    EXPECT_EQ(trace, (std::vector<std::string>{"KreshEnd"}));
}

TEST_F(PlayOutcomeTest, AClearFadesOutTheShowingTapToSkipAndTheMusic) {
    auto label = rt::GameObject::Create("tapToSkip");
    label->SetParent(member, false);
    handler->tapToSkip = label->AddComponent<rt::TextMesh>();
    handler->tapToSkip->SetColor(rt::Color{1, 1, 1, 0});
    // The fade-in takes half a second. The six frames below cover a tenth of a second of it, so
    // the clear comes while this tween is still raising the alpha.
    rt::Tweens::ColorTo(*handler->tapToSkip, rt::Color::White(), 0.5f);  // the fade-in, still running
    VHSoundHelper::PlayBGM("background_sound");
    Frames(6);
    ASSERT_TRUE(VHSoundHelper::IsPlaying("background_sound"));

    Play(0);
    Clear(1, 100);
    EXPECT_TRUE(VHSoundHelper::IsPlaying("play_clear"));
    // Down from where the fade-in had got to, frame by frame: the fade-in no longer pulls it up.
    float previous = handler->tapToSkip->color().a;
    // The 45 frames last 0.75 seconds, longer than the 0.4 seconds the fade-in had left. If the
    // clear did not stop it, the alpha would rise in some frame and break the comparison. Equal
    // values are allowed, because the label rests at zero once it has faded.
    for (int i = 0; i < 45; ++i) {
        Frames(1);
        const float a = handler->tapToSkip->color().a;
        EXPECT_LE(a, previous) << "frame " << i;
        previous = a;
    }
    EXPECT_EQ(handler->tapToSkip->color(), (rt::Color{1, 1, 1, 0}));
    EXPECT_FALSE(VHSoundHelper::IsPlaying("background_sound"));

    // A hidden label is left as it is.
    handler->tapToSkip->SetColor(rt::Color::White());
    // The label is made opaque before it is hidden, so a fade that ignored the hidden state would
    // show up as a lower alpha after the 40 frames.
    label->SetActive(false);
    Close(clearPopup, Result(static_cast<int32_t>(ClearType::Replay)));
    Play(0);
    Clear(1, 100);
    Frames(40);
    EXPECT_EQ(handler->tapToSkip->color(), rt::Color::White());
}

TEST_F(PlayOutcomeTest, AReplayCountsTheTryAndOnlyEverRaisesStarsAndBest) {
    Play(0);
    Clear(3, 5000);
    Close(clearPopup, Result(static_cast<int32_t>(ClearType::Replay)));
    EXPECT_EQ(trace, (std::vector<std::string>{"KreshEnd", "RePlay(false)"}));

    // The rows run in order on one stored record, each starting from what the row before left. The
    // first clear stored 3 stars, 5000 points and one try. The row {1, 3000} keeps both and makes
    // it two tries, {3, 7000} lifts the best score, and {2, 7000} adds nothing but the fourth try.
    struct Step {
        int32_t star, score;
        int32_t storedStars, storedBest, storedTries;
    } steps[] = {
        {1, 3000, 3, 5000, 2},  // worse in both: only the try counts
        {3, 7000, 3, 7000, 3},  // a new best
        {2, 7000, 3, 7000, 4},  // a tie
    };
    for (const Step& s : steps) {
        // Play sets the puzzle's tryCount back to 0 for every attempt, so the growing number in
        // the record has to come from adding to what was stored.
        Play(0);
        Clear(s.star, s.score);
        const auto stored = StoredLevel("L0");
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->isClear);
        EXPECT_EQ(stored->starCount, s.storedStars) << s.star << "/" << s.score;
        EXPECT_EQ(stored->bestScore, s.storedBest) << s.star << "/" << s.score;
        EXPECT_EQ(stored->tryCount, s.storedTries) << s.star << "/" << s.score;
        ASSERT_FALSE(clearPopup->params.empty());
        EXPECT_EQ(clearPopup->params.back()[2], rt::Value(false)) << "a replay is no first clear";
        Close(clearPopup, Result(static_cast<int32_t>(ClearType::Replay)));
    }
    // One popup for the first clear and one for each of the three replays.
    EXPECT_EQ(clearPopup->params.size(), 4u);
}

// Where each choice of the clear popup leads from the last level of a package and in the middle
// of one, with the next package locked or open.
TEST_F(PlayOutcomeTest, TheClearPopupsChoicesOpenAndMoveByThePackageRules) {
    // Levels are numbered through all packages, three to a package: level 2 ends P0 and level 3 is
    // the first of P1. Level 1 sits in the middle, so its choices must leave P1 and L3 alone.
    struct Case {
        const char* name;
        int level;
        bool nextPackageOpen;
        ClearType choice;
        bool nextPackageUnlocked;  // P1 after the choice
        bool firstOfNextUnlocked;  // L3 after the choice
        const char* step;          // the trace after "KreshEnd", or "" for none
        int currentLevelAfter;     // the data root's current level
        bool toMap;
    } cases[] = {
        {"last level, Replay", 2, false, ClearType::Replay, false, false, "RePlay(false)", 2, false},
        {"last level, Next", 2, false, ClearType::Next, true, true, "DoDataExchange", 3, false},
        {"last level, Close", 2, false, ClearType::Close, true, true, "", 2, true},
        {"last level, next package open, Close", 2, true, ClearType::Close, true, false, "", 2, true},
        {"middle level, Next", 1, false, ClearType::Next, false, false, "DoDataExchange", 2, false},
        {"middle level, Close", 1, false, ClearType::Close, false, false, "", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs an untouched store, tree and scene manager, so the fixture is taken down
        // and built again. The test framework's own SetUp comes before the first TearDown here and
        // its own TearDown follows the last SetUp, which keeps the calls paired. The trace vector
        // survives this; Play empties it.
        TearDown();
        SetUp();
        // This opens the package but not its first level. The matching row expects L3 to stay
        // locked: the choice opens that level together with the package, and does nothing when the
        // package was open already.
        if (c.nextPackageOpen) Unlock(Package(1));
        for (int l = 0; l <= c.level; ++l) Unlock(Level(l));
        Play(c.level);
        Clear(1, 100);
        EXPECT_EQ(StoredPackage("P0")->isClear, c.level == 2) << "the package is done with its last level";
        Close(clearPopup, Result(static_cast<int32_t>(c.choice)));
        SettleSceneChange();

        // A key that was never saved falls back to a default record, which counts as locked. The
        // check therefore holds whether the rules saved a locked record or wrote none.
        EXPECT_EQ(StoredPackage("P1").value_or(Data::PackageRecord{}).locked, !c.nextPackageUnlocked);
        EXPECT_EQ(StoredLevel("L3").value_or(Rec{}).locked, !c.firstOfNextUnlocked);
        std::vector<std::string> expected{"KreshEnd"};
        if (*c.step) expected.push_back(c.step);
        EXPECT_EQ(trace, expected);
        EXPECT_EQ(tree->currentLevel, Level(c.currentLevelAfter));
        // Integer division gives the package: going on from level 2 to level 3 moves from 2 / 3 =
        // 0 to 3 / 3 = 1, so the current package has to change along with the level.
        EXPECT_EQ(tree->currentPackage, Package(c.currentLevelAfter / kLevelsPerPackage));
        if (c.toMap) {
            ASSERT_EQ(levelScene->entries.size(), 1u);
            // The first element tells the map that this was a first clear; a cleared level played
            // again sends false there.
            EXPECT_EQ(levelScene->entries[0], rt::Value(rt::Array{rt::Value(true), rt::Value(false)}));
        } else {
            EXPECT_TRUE(levelScene->entries.empty());
        }
        EXPECT_TRUE(editScene->entries.empty());
        EXPECT_EQ(rt::Store::PendingChanges(), 0u);
    }
}

TEST_F(PlayOutcomeTest, TheLastLevelOfTheLastPackageLeadsToTheMapWhateverTheChoice) {
    for (ClearType choice : {ClearType::Next, ClearType::Close}) {
        SCOPED_TRACE(static_cast<int>(choice));
        TearDown();
        SetUp();
        // Level 8 is 8 / 3 = 2, the last package, at position 8 % 3 = 2, its last level. SetUp
        // leaves both locked, so they are opened here. With nothing to go on to, Next behaves like
        // Close: no level is loaded and the current level stays 8.
        Unlock(Package(2));
        Unlock(Level(8));
        Play(8);
        Clear(1, 100);
        EXPECT_TRUE(StoredPackage("P2")->isClear);
        Close(clearPopup, Result(static_cast<int32_t>(choice)));
        SettleSceneChange();
        ASSERT_EQ(levelScene->entries.size(), 1u);
        EXPECT_EQ(levelScene->entries[0], rt::Value(rt::Array{rt::Value(true), rt::Value(false)}));
        EXPECT_EQ(trace, (std::vector<std::string>{"KreshEnd"}));
        EXPECT_EQ(tree->currentLevel, Level(8));
    }
}

TEST_F(PlayOutcomeTest, AReplayOfAClearedLevelLeadsToTheMapWithIsFirstClearFalse) {
    Play(0);
    Clear(1, 100);
    // Replay keeps the player on the play screen, so the map's single entry below belongs to the
    // second attempt.
    Close(clearPopup, Result(static_cast<int32_t>(ClearType::Replay)));
    Play(0);
    Clear(1, 100);
    Close(clearPopup, Result(static_cast<int32_t>(ClearType::Close)));
    SettleSceneChange();
    ASSERT_EQ(levelScene->entries.size(), 1u);
    EXPECT_EQ(levelScene->entries[0], rt::Value(rt::Array{rt::Value(false), rt::Value(false)}));
}

TEST_F(PlayOutcomeTest, AChoiceAsItsEnumerationOrAnUnknownValue) {
    // The popup may answer with a plain integer or with a named enumeration value, and both must
    // be understood. An unknown number such as 7, or no value at all, goes to the map, so an odd
    // answer cannot leave the player stuck.
    struct Case {
        rt::Value result;
        bool replays, toMap;
    } cases[] = {
        {rt::Value::Enum("ClearType", 1), true, false},
        {rt::Value::Enum("ClearType", 2), false, true},
        {rt::Value(int32_t{7}), false, true},
        {rt::Value(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.ToString());
        TearDown();
        SetUp();
        Play(0);
        Clear(1, 100);
        Close(clearPopup, c.result);
        SettleSceneChange();
        EXPECT_EQ(trace.back() == "RePlay(false)", c.replays);
        EXPECT_EQ(levelScene->entries.size(), c.toMap ? 1u : 0u);
    }
}

TEST_F(PlayOutcomeTest, OnlyTheFirstClearOfShownLevel21IsReported) {
    int reports = 0;
    // This replaces the fixture's trace function, so the trace vector stays empty in this test.
    // The comparison adds 1 for the matching step and 0 for any other.
    PlayOutcomeTestAccess::Trace(*handler, [&reports](const std::string& step) { reports += step == "SendAnalyticsLog(clear_21)"; });
    // levelNumber counts from zero, so 20 is shown as 21. The record keys stay "L1" and "L2", and
    // the neighbour with 19 shows that a number just below does not count.
    Level(1)->levelNumber = 20;  // shown level 21
    Level(2)->levelNumber = 19;
    struct Step {
        int level;
        // In order: the first clear of shown level 20 reports nothing, the first clear of 21
        // reports once, and replays of both leave the count at 1.
        int reportsAfter;
    } steps[] = {{2, 0}, {1, 1}, {1, 1}, {2, 1}};
    for (const Step& s : steps) {
        // Unlock changes just the locked flag of the record and saves it, so doing it again for a
        // cleared level keeps its isClear and the later rounds remain replays.
        Unlock(Level(s.level));
        Play(s.level);
        Clear(1, 100);
        EXPECT_EQ(reports, s.reportsAfter) << "level " << s.level;
        Close(clearPopup, Result(static_cast<int32_t>(ClearType::Replay)));
    }
    EXPECT_FALSE(rt::FindObjectOfType<Director>()) << "no temporary director is made for the report";
}

TEST_F(PlayOutcomeTest, ASecondClearReportOfTheSameAttemptChangesNothing) {
    int saves = 0;
    LevelQuest::Hooks hooks;
    hooks.saveCollect = [&saves] { ++saves; };
    LevelQuest::Install(std::move(hooks));
    rt::LogCapture log;

    Play(0);
    Clear(2, 900);
    // Stars and score are both higher than in the first report. Were it applied, the record would
    // rise to 3 and 1500 and the try count to 2, so the old values below prove it was dropped.
    Clear(3, 1500);  // a late tap on tap-to-skip

    EXPECT_EQ(StoredLevel("L0")->tryCount, 1);
    EXPECT_EQ(StoredLevel("L0")->starCount, 2);
    EXPECT_EQ(StoredLevel("L0")->bestScore, 900);
    EXPECT_EQ(saves, 1) << "the quest's collected bubbles counted once";
    EXPECT_EQ(Scene::PopupStackCount(), 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"KreshEnd"}));
    EXPECT_EQ(log.Count("PlaySceneHandler.OnClear : this attempt's outcome is already applied; the report is ignored"), 1);

    Close(clearPopup, Result(static_cast<int32_t>(ClearType::Replay)));
    // The frames give a wrongly queued second popup the time to open after the first one closes.
    Frames(2);
    EXPECT_EQ(clearPopup->params.size(), 1u) << "no second clear popup follows";
    EXPECT_FALSE(Scene::IsPopupOpen());

    // The next attempt is applied again.
    Play(0);
    // Play starts a new attempt, which lets one more report through: the try count and the quest's
    // saves both go up by one.
    Clear(1, 100);
    EXPECT_EQ(StoredLevel("L0")->tryCount, 2);
    EXPECT_EQ(saves, 2);
}

TEST_F(PlayOutcomeTest, InEditModeAClearTouchesNoRecordButTheQuestStillCounts) {
    DataContainer::SetPostfix("pavokC");
    // An unusual value is stored beforehand, so that either a reset or an increment by the clear
    // would be noticed at the end.
    rt::Store::SetInt("VICTORY_COUNT", -3);
    int saves = 0;
    LevelQuest::Hooks hooks;
    hooks.saveCollect = [&saves] { ++saves; };
    LevelQuest::Install(std::move(hooks));
    handler->isEdit = true;

    struct Case {
        ClearType choice;
        const char* step;
        bool toEditor;
    } cases[] = {
        {ClearType::Replay, "RePlay(false)", false},
        {ClearType::Next, "", true},
        {ClearType::Close, "", true},
    };
    size_t editorEntries = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.choice));
        // Level 4 lies in the middle of P1. A normal clear would write L4 and open L5, and the
        // checks after the loop look for exactly those keys.
        Play(4);  // a locked level the editor put in the data root
        Clear(3, 9999);
        ASSERT_FALSE(clearPopup->params.empty());
        // No clear is stored in edit mode, so the level still counts as never cleared in all three
        // rounds.
        EXPECT_EQ(clearPopup->params.back()[2], rt::Value(true)) << "wasClear still decides";
        EXPECT_EQ(clearPopup->params.back()[3], rt::Value(true));
        Close(clearPopup, Result(static_cast<int32_t>(c.choice)));
        SettleSceneChange();
        std::vector<std::string> expected{"KreshEnd"};
        if (*c.step) expected.push_back(c.step);
        EXPECT_EQ(trace, expected);
        if (c.toEditor) ++editorEntries;
        // The fixture is not rebuilt between these cases, so the editor's entries add up: 0 after
        // Replay, 1 after Next, 2 after Close.
        EXPECT_EQ(editScene->entries.size(), editorEntries);
        // Back on the play screen for the next case.
        if (c.toEditor) {
            // Without this the next change to the editor would start from the editor itself and
            // would not be an ordinary scene change.
            Scene::ChangeTo("StartScene");
            SettleSceneChange();
        }
    }
    EXPECT_FALSE(StoredLevel("L4"));
    EXPECT_FALSE(StoredLevel("L5"));
    EXPECT_FALSE(StoredPackage("P1"));
    EXPECT_EQ(rt::Store::GetInt("VICTORY_COUNT"), -3);
    EXPECT_EQ(saves, 3);
    EXPECT_TRUE(levelScene->entries.empty());
}

}  // namespace
}  // namespace plk::test
