#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OutcomePopupFixture.h"
#include "data/Level.h"
#include "puzzle/ScoreInfo.h"
#include "runtime/services/AttributionSink.h"
#include "screens/ClearPopupHandler.h"
#include "screens/LevelQuest.h"
#include "screens/ScreensArea.h"

namespace {

const std::vector<std::string> kStarSounds{"clear_star1", "clear_star2", "clear_star3", "clear_highscore"};

class ClearPopupTest : public plk::test::OutcomePopupTest {
protected:
    void SetUp() override {
        OutcomePopupTest::SetUp();
        Screens::BuildClearPopup(popupRoot);
        InitScenes();
        handler = Scene::FindPopupMember("ClearPopup")->GetComponent<ClearPopupHandler>();
    }
    // A level numbered `levelNumber` (shown one higher) whose record holds `bestScore`.
    static std::shared_ptr<Data::Level> MakeLevel(int32_t levelNumber, int32_t bestScore = 0) {
        auto level = std::make_shared<Data::Level>();
        level->key = "test_level_" + std::to_string(levelNumber);
        level->levelNumber = levelNumber;
        level->record().bestScore = bestScore;
        return level;
    }
    void OpenClear(int32_t levelNumber, int32_t score, int32_t star, int32_t bestScore = 0) {
        auto info = std::make_shared<ScoreInfo>();
        info->score = score;
        info->star = star;
        Open("ClearPopup", rt::Value(rt::Array{rt::Value::Shared(MakeLevel(levelNumber, bestScore)),
                                               rt::Value::Shared(info), rt::Value(false), rt::Value(false)}));
    }
    // The popup's whole star and best-mark show (it starts when the popup opens).
    static void RunStars() { Frames(120); }
    int ShownStars() const {
        int n = 0;
        for (const auto& s : handler->stars) n += s->activeSelf() ? 1 : 0;
        return n;
    }

    rt::Ref<ClearPopupHandler> handler;
};

TEST_F(ClearPopupTest, ShowsTheScoreCoinsAndReportsTheClear) {
    struct Case {
        int32_t levelNumber;
        int32_t score;
        int32_t coins;
        const char* scoreText;
        const char* coinText;
    } cases[] = {
        {11, 0, 0, "0", "0"},
        {11, 12345, 1234, "12,345", "1,234"},
        {0, 7, 150, "7", "150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        WakeWallet(c.coins);
        rt::AttributionSink::Recorder()->Clear();
        OpenClear(c.levelNumber, c.score, 1);
        EXPECT_EQ(Text("ClearPopup", "body/score"), c.scoreText);
        EXPECT_EQ(Text("ClearPopup", "body/coinText"), c.coinText);
        const std::string shown = std::to_string(c.levelNumber + 1);
        const rt::AttributionEvent expected{"ClearLevel" + shown,
                                            {{"eventType", "4"}, {"score", std::to_string(c.score)}}};
        EXPECT_EQ(rt::AttributionSink::Recorder()->Events(), std::vector<rt::AttributionEvent>{expected});
        // The level number in digit pictures.
        const auto& digits = handler->levelNumber.digits;
        EXPECT_EQ(digits[0]->gameObject().activeSelf(), c.levelNumber + 1 >= 10);
        EXPECT_EQ(digits[1]->CurrentSprite()->name, "num_" + std::string(1, shown.back()));
        // The reward section stays hidden.
        for (const char* hidden : {"body/top", "body/rewardCoinRoot", "body/btnReward", "body/btnDoubleReward",
                                   "body/btnClaim", "body/btnClaim2", "body/btnNext2", "body/coin0"})
            EXPECT_FALSE(Child("ClearPopup", hidden)->activeSelf()) << hidden;
        TearDown();
        SetUp();
    }
}

TEST_F(ClearPopupTest, EarnedStarsPopInOrderWithTheirSoundsAndParticles) {
    for (int32_t star : {0, 1, 2, 3}) {
        SCOPED_TRACE(star);
        WakeWallet(0);
        // Below the best: no best mark to mix into the sounds.
        auto info = std::make_shared<ScoreInfo>();
        info->score = 100;
        info->star = star;
        ASSERT_TRUE(Scene::ShowPopup("ClearPopup",
                                     rt::Value(rt::Array{rt::Value::Shared(MakeLevel(4, 1000)), rt::Value::Shared(info),
                                                         rt::Value(false), rt::Value(false)})));
        Frames(23);
        EXPECT_EQ(ShownStars(), 0);  // nothing before the first 0.4 s are over
        if (star > 0) {
            // The first star has grown to twice its size at 0.6 s.
            Frames(13);
            EXPECT_TRUE(handler->stars[0]->activeSelf());
            EXPECT_NEAR(handler->stars[0]->transform().localScale().x, 2.0f, 0.05f);
        }
        RunStars();
        EXPECT_EQ(ShownStars(), star);
        std::vector<std::string> sounds;
        for (int32_t i = 0; i < star; ++i) {
            sounds.push_back("clear_star" + std::to_string(i + 1));
            EXPECT_NEAR(handler->stars[static_cast<size_t>(i)]->transform().localScale().x, 1.0f, 1e-4f);
        }
        EXPECT_EQ(Played(kStarSounds), sounds);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(handler->particle[i]->elapsed() > 0, static_cast<int32_t>(i) < star) << "particle " << i;
        TearDown();
        SetUp();
    }
}

TEST_F(ClearPopupTest, TheBestMarkShowsForANewBestOrATie) {
    struct Case {
        int32_t score;
        int32_t best;
        bool mark;
    } cases[] = {{999, 1000, false}, {1000, 1000, true}, {1500, 1000, true}, {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.score << " against " << c.best);
        WakeWallet(0);
        OpenClear(4, c.score, 1, c.best);
        RunStars();
        EXPECT_EQ(handler->best->gameObject().activeSelf(), c.mark);
        const std::vector<std::string> expected = c.mark ? std::vector<std::string>{"clear_star1", "clear_highscore"}
                                                         : std::vector<std::string>{"clear_star1"};
        EXPECT_EQ(Played(kStarSounds), expected);
        if (c.mark) {
            EXPECT_NEAR(handler->best->color().a, 1.0f, 1e-4f);
            EXPECT_NEAR(handler->best->transform().localScale().x, 1.0f, 1e-4f);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(ClearPopupTest, FromShownLevelHundredThereIsNoNextAndReplaySitsInTheMiddle) {
    struct Case {
        int32_t levelNumber;
        bool next;
        rt::Vec3 retry;
    } cases[] = {{98, true, ClearPopupHandler::kRetryBesideNext},
                 {99, false, ClearPopupHandler::kRetryAlone},
                 {250, false, ClearPopupHandler::kRetryAlone},
                 {98, true, ClearPopupHandler::kRetryBesideNext}};
    WakeWallet(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelNumber);
        results.clear();
        OpenClear(c.levelNumber, 10, 1);
        EXPECT_EQ(handler->btnNext->activeSelf(), c.next);
        const rt::Vec3 at = handler->retryButton->transform().localPosition();
        EXPECT_FLOAT_EQ(at.x, c.retry.x);
        EXPECT_FLOAT_EQ(at.y, c.retry.y);
        Scene::Escape();
        Frames(50);
        EXPECT_EQ(Ints(results), std::vector<int32_t>{static_cast<int32_t>(ClearType::Close)});
    }
}

TEST_F(ClearPopupTest, TheWeekendQuestLineReadsTheStageInProgress) {
    auto facts = [](bool running, bool hasReward, int32_t questNumber, int32_t collectCount,
                    std::vector<int32_t> quantities) {
        LevelQuest::Facts f;
        f.running = running;
        f.hasReward = hasReward;
        f.questNumber = questNumber;
        f.collectCount = collectCount;
        f.quantities = std::move(quantities);
        f.collectSprite = "bbl_blue";
        return f;
    };
    struct Case {
        const char* what;
        LevelQuest::Facts facts;
        const char* text;  // nullptr: no line
    } cases[] = {
        {"not running", facts(false, false, 1, 7, {10, 20, 30}), nullptr},
        {"stage 2 of 3", facts(true, false, 1, 7, {10, 20, 30}), "7/20"},
        {"reward waiting", facts(true, true, 2, 0, {10, 20, 30}), "20/20"},
        {"last reward waiting", facts(true, true, 3, 0, {10, 20, 30}), "30/30"},
        {"all done", facts(true, false, 3, 0, {10, 20, 30}), nullptr},
        {"stage beyond the table", facts(true, false, 2, 4, {10, 20}), nullptr},
    };
    WakeWallet(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int inits = 0;
        LevelQuest::Reset();
        LevelQuest::Hooks hooks;
        hooks.init = [&inits] { ++inits; };
        hooks.facts = [&c] { return c.facts; };
        LevelQuest::Install(std::move(hooks));
        OpenClear(4, 10, 1);
        EXPECT_EQ(inits, 1);
        EXPECT_EQ(handler->questNoti->activeSelf(), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(handler->collectText->text(), c.text);
            EXPECT_EQ(handler->collectIcon->CurrentSprite()->name, "bbl_blue");
        }
        Scene::Escape();
        Frames(50);
    }
}

TEST_F(ClearPopupTest, EachChoiceWaitsForTheInterstitialWhenTheServiceIsThere) {
    struct Case {
        const char* button;
        ClearType type;
    } cases[] = {{"body/btnNext", ClearType::Next},
                 {"body/retryButton", ClearType::Replay},
                 {"body/btnClose", ClearType::Close}};
    for (bool ads : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.button << (ads ? " with ads" : " without ads"));
            WakeWallet(0);
            if (ads) AddAds(false);
            OpenClear(4, 10, 0);
            rt::LogCapture log;
            audio->played.clear();
            Tap("ClearPopup", c.button);
            // Without the service it closes at once; with it, on the interstitial's answer.
            EXPECT_EQ(Scene::IsPopupOpen("ClearPopup"), ads);
            EXPECT_EQ(Played({"common_button"}).size(), ads ? 0u : 1u);
            Frames(50);
            EXPECT_EQ(Played({"common_button", "popup_out"}), (std::vector<std::string>{"common_button", "popup_out"}));
            EXPECT_EQ(Ints(results), std::vector<int32_t>{static_cast<int32_t>(c.type)});
            EXPECT_EQ(log.Contains("nextt"), c.type == ClearType::Next);
            TearDown();
            SetUp();
        }
    }
}

TEST_F(ClearPopupTest, TheBackKeyClosesAtOnceWithoutAnInterstitialOrASound) {
    WakeWallet(0);
    AddAds(false);
    OpenClear(4, 10, 0);
    audio->played.clear();
    Scene::Escape();
    EXPECT_FALSE(Scene::IsPopupOpen("ClearPopup"));
    Frames(50);
    EXPECT_EQ(Ints(results), std::vector<int32_t>{static_cast<int32_t>(ClearType::Close)});
    EXPECT_EQ(Played({"common_button", "popup_out"}), std::vector<std::string>{"popup_out"});
}

TEST_F(ClearPopupTest, AMalformedParameterIsLoggedAndThePopupCanStillBeLeft) {
    WakeWallet(0);
    rt::LogCapture log;
    Open("ClearPopup", rt::Value(int32_t{3}));
    EXPECT_TRUE(log.ContainsPart("ClearPopup : the parameter is not"));
    EXPECT_EQ(Text("ClearPopup", "body/score"), "0");
    Tap("ClearPopup", "body/btnClose");
    Frames(50);
    EXPECT_EQ(Ints(results), std::vector<int32_t>{static_cast<int32_t>(ClearType::Close)});
}

}  // namespace
