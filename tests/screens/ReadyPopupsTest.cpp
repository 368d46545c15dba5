/*
 * Drives the ready popup and the ribbon popup through the scene manager and checks what shows,
 * what sounds and what the close callback receives. The fixture swaps the audio backend for a clip
 * log and clears the attribution recorder around each test, so sounds and events can be compared
 * as exact lists. The usual path is Build, open a popup, step frames until the slide ends, send
 * the handler a message, then read results, clips and Events(). Level numbers count from zero,
 * while the card and the start event use the number plus one.
 */
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "data/Level.h"
#include "runtime/audio/AudioBackend.h"
#include "runtime/services/AttributionSink.h"
#include "runtime/time/Time.h"
#include "screens/ReadyPopupHandler.h"
#include "screens/ReadyRibbonPopupHandler.h"
#include "screens/ScreensArea.h"
#include "ui/GlimUIItem.h"

namespace {

using namespace std::chrono;

// Keeps the name of every clip that starts, in order.
class ClipLog : public rt::AudioBackend {
public:
    explicit ClipLog(std::vector<std::string>* out) : out_(out) {}
    void OnPlay(int, const rt::AudioClip& clip, float, float, bool, bool, bool) override { out_->push_back(clip.name()); }
    void OnStop(int) override {}
    void OnPause(int, bool) override {}
    void OnSettings(int, float, float, bool) override {}
    void OnListenerVolume(float) override {}

private:
    // Borrowed from the fixture, so the backend has to be taken out before the list dies.
    std::vector<std::string>* out_;
};

// The value the ready popup gives its close callback. Only a play result carries addMoveCount; a
// plain close must lack the key altogether, not hold a zero.
rt::Value Result(bool isPlay) {
    return isPlay ? rt::Value(rt::Dict{{"isPlay", true}, {"addMoveCount", int32_t{0}}})
                  : rt::Value(rt::Dict{{"isPlay", false}});
}

class ReadyPopupsTest : public plk::test::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        rt::AudioBackend::Set(std::make_unique<ClipLog>(&clips));
        // The recorder is reached through static calls and outlives a single test, so it is
        // emptied on both sides of each one.
        rt::AttributionSink::Reset();
    }
    void TearDown() override {
        rt::AttributionSink::Reset();
        // Removes the log while clips is still alive, and before the base teardown, so that
        // nothing played there lands in the list.
        rt::AudioBackend::Set(nullptr);
        ScreensTest::TearDown();
    }

    // Builds both popups (and a recording stand-in "Other"), then the scene manager's caches.
    void Build() {
        ready = Screens::BuildReadyPopup(popupRoot);
        ribbon = Screens::BuildReadyRibbonPopup(popupRoot);
        other = AddRecordingPopup("Other");
        InitScenes();
        handler = ready->GetComponent<ReadyPopupHandler>();
        ASSERT_TRUE(handler);
    }

    // levelNumber is zero-based: MakeLevel(11) is the level shown as 12.
    static std::shared_ptr<Data::Level> MakeLevel(int32_t levelNumber, int32_t starCount = 0, int32_t moves = 30) {
        auto level = std::make_shared<Data::Level>();
        level->key = "test.level." + std::to_string(levelNumber);
        level->levelNumber = levelNumber;
        level->boardCondition->moveCount = moves;
        level->record().starCount = starCount;
        return level;
    }

    // Opens the ready popup with `level`; every close result lands in `results`.
    void Open(const std::shared_ptr<Data::Level>& level) {
        ASSERT_TRUE(Scene::ShowPopup("ReadyPopup", rt::Value::Shared(level),
                                     [this](const rt::Value& r) { results.push_back(r); }));
    }
    // Steps until no popup is sliding in; the number of frames it took.
    static int UntilShown() {
        // The cap of 300 frames turns a slide that never ends into a failed check rather than a
        // hang.
        int n = 0;
        while (Scene::IsPopupShowing() && n < 300) {
            Frames(1);
            ++n;
        }
        return n;
    }
    // Returns at once when no close is under way, so the close must have begun before this is
    // called.
    static void UntilClosed() {
        for (int n = 0; Scene::IsPopupClosing() && n < 300; ++n) Frames(1);
    }
    bool Played(const std::string& clip) const { return std::find(clips.begin(), clips.end(), clip) != clips.end(); }
    static std::vector<rt::AttributionEvent> Events() { return rt::AttributionSink::Recorder()->Events(); }
    std::vector<bool> StarsShown() const {
        std::vector<bool> on;
        for (const auto& s : handler->stars) on.push_back(s->activeSelf());
        return on;
    }

    rt::Ref<rt::GameObject> ready, ribbon;
    rt::Ref<plk::test::RecordingPopup> other;
    rt::Ref<ReadyPopupHandler> handler;
    std::vector<std::string> clips;
    std::vector<rt::Value> results;
};

// Taps sent during the slide must leave no trace, and of several sent afterwards only the first
// may count.
TEST_F(ReadyPopupsTest, PlayIsIgnoredUntilShownThenClosesOnceWithTheStartEvent) {
    Build();
    Open(MakeLevel(11, 2, 25));
    // The opening sound starts inside ShowPopup, before any frame has run.
    EXPECT_EQ(clips, std::vector<std::string>{"popup_in"});
    EXPECT_EQ(handler->mission->text(), "POP ALL BUBBLES IN 25 MOVES!");
    EXPECT_FALSE(handler->isClickable);

    ready->SendMessage("OnClickPlay");  // still sliding in
    Frames(5);
    ready->SendMessage("OnClickPlay");
    // Five frames have already passed, so the slide lasts at least 16 in all. This also proves
    // that both early taps really arrived during it.
    EXPECT_GT(UntilShown(), 10);
    EXPECT_TRUE(handler->isClickable);
    EXPECT_TRUE(Scene::IsPopupOpen("ReadyPopup"));
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(Played("common_button"));

    // No frame runs between these three messages, so the handler must lock itself on the first
    // one. A late OnClickClose would otherwise show up as a second result or a second button
    // sound.
    ready->SendMessage("OnClickPlay");
    ready->SendMessage("OnClickPlay");  // a second tap while it closes
    ready->SendMessage("OnClickClose");
    UntilClosed();
    EXPECT_FALSE(Scene::IsPopupOpen());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], Result(true));
    // The number's type is part of the result, so it is pinned apart from the comparison above.
    EXPECT_TRUE(results[0]["addMoveCount"].isInt32());
    // Level number 11 is reported as StartLevel12, and the exact list also rules out a second
    // event from the repeated tap.
    EXPECT_EQ(Events(), (std::vector<rt::AttributionEvent>{{"StartLevel12", {{"eventType", "4"}}}}));
    EXPECT_EQ(clips, (std::vector<std::string>{"popup_in", "common_button", "popup_out"}));
}

// Unlike play, closing is accepted while the popup still slides in. The close button makes the
// button sound and the back key does not, though both give the same result.
TEST_F(ReadyPopupsTest, CloseAndBackKeyCloseWithoutPlayEvenDuringTheShow) {
    struct Case {
        const char* how;  // "close" or "back"
        bool duringShow;
        bool buttonSound;
    } cases[] = {
        {"close", false, true},
        {"close", true, true},
        {"back", false, false},
        {"back", true, false},
    };
    // One popup serves all four cases, so each case after the first also checks that it can be
    // opened again after a close.
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.duringShow ? " during the show" : " after the show"));
        clips.clear();
        results.clear();
        Open(MakeLevel(3));
        if (!c.duringShow) UntilShown();
        if (std::string(c.how) == "close")
            ready->SendMessage("OnClickClose");
        else
            Scene::Escape();
        // After an early close the popup may still count as showing, so both phases are waited
        // out; a phase that is not running costs no frames.
        UntilShown();
        UntilClosed();
        EXPECT_FALSE(Scene::IsPopupOpen());
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], Result(false));
        EXPECT_FALSE(results[0].asDict().Contains("addMoveCount"));
        EXPECT_EQ(Played("common_button"), c.buttonSound);
        EXPECT_TRUE(Played("popup_out"));
    }
    // Events are not cleared between the cases, so this covers all four closes.
    EXPECT_TRUE(Events().empty());
}

// The other tests send these messages straight to the popup; this one ties the real buttons to the
// same names and target.
TEST_F(ReadyPopupsTest, ButtonsSendTheirMessagesToThePopup) {
    Build();
    struct Case {
        const char* button;
        const char* message;
    } cases[] = {{"play", "OnClickPlay"}, {"close", "OnClickClose"}};
    for (const Case& c : cases) {
        rt::Ref<rt::GameObject> button = ready->FindFirst(true, [&](const rt::GameObject& g) { return g.name() == c.button; });
        ASSERT_TRUE(button) << c.button;
        auto item = button->GetComponent<GlimUIItem>();
        ASSERT_TRUE(item) << c.button;
        EXPECT_EQ(item->sendMessageTarget, ready) << c.button;
        EXPECT_EQ(item->SendMessageOnClickMethodName, c.message) << c.button;
    }
}

TEST_F(ReadyPopupsTest, StarsFollowTheRecord) {
    Build();
    Open(MakeLevel(4));
    UntilShown();
    struct Case {
        int32_t starCount;
        std::vector<bool> shown;
    } cases[] = {
        {3, {true, true, true}},
        {0, {false, false, false}},  // after a three-star card: nothing stays lit
        {1, {true, false, false}},
        {2, {true, true, false}},
    };
    for (const Case& c : cases) {
        // Entering again with a new level redraws the open card, so each row starts from the stars
        // the previous row left behind.
        ready->SendMessage("OnEnterPopup", rt::Value::Shared(MakeLevel(4, c.starCount)));
        EXPECT_EQ(StarsShown(), c.shown) << c.starCount;
    }
}

TEST_F(ReadyPopupsTest, ShownLevelPicksDigitsAndBackground) {
    Build();
    // The background mostly changes in blocks of ten and repeats after three: 11 to 19 give 1, 21
    // to 30 give 2, 31 to 40 give 0. The number 20 stands apart and gives 0, not the 1 of its
    // block.
    struct Case {
        int32_t shown;
        int digits;
        int background;
    } cases[] = {
        {1, 1, 0},   {9, 1, 0},   {10, 2, 0},  {11, 2, 1},  {19, 2, 1},  {20, 2, 0},  {21, 2, 2},
        {30, 2, 2},  {31, 2, 0},  {40, 2, 0},  {41, 2, 1},  {50, 2, 1},  {51, 2, 2},  {60, 2, 2},
        {61, 2, 0},  {70, 2, 0},  {71, 2, 1},  {80, 2, 1},  {81, 2, 2},  {90, 2, 2},  {91, 2, 0},
        {99, 2, 0},  {100, 3, 0}, {250, 3, 0},
    };
    Open(MakeLevel(0));
    UntilShown();
    for (const Case& c : cases) {
        // The table holds the number on the card, so 20 needs a level whose levelNumber is 19.
        ready->SendMessage("OnEnterPopup", rt::Value::Shared(MakeLevel(c.shown - 1)));
        int digits = 0;
        for (const auto& d : handler->levelNumber.digits) digits += d->gameObject().activeSelf() ? 1 : 0;
        EXPECT_EQ(digits, c.digits) << c.shown;
        ASSERT_NE(handler->background->CurrentSprite(), nullptr);
        EXPECT_EQ(handler->background->spriteName(), "popup_bg_" + std::to_string(c.background)) << c.shown;
    }
}

// Play must still close with the usual result when the parameter is a plain integer; only the
// start event depends on having a level.
TEST_F(ReadyPopupsTest, AParameterThatIsNoLevelStillOpensAndCloses) {
    Build();
    ASSERT_TRUE(Scene::ShowPopup("ReadyPopup", rt::Value(7), [this](const rt::Value& r) { results.push_back(r); }));
    UntilShown();
    ready->SendMessage("OnClickPlay");
    UntilClosed();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], Result(true));
    EXPECT_TRUE(Events().empty());  // no level, no level number to report
}

// The decoration is decided when the card wakes, so each date gets a freshly built card under its
// own root instead of the one from Build.
TEST_F(ReadyPopupsTest, ChristmasDecorationFollowsTheDateTheCardWakesOn) {
    struct Case {
        sys_days day;
        bool shown;
    } cases[] = {
        {2026y / December / 1, true},
        {2026y / December / 26, true},
        {2026y / December / 27, false},
        {2026y / July / 4, false},
    };
    for (const Case& c : cases) {
        // The date must be fixed before the card is built. Noon keeps the moment well away from
        // either midnight.
        rt::Calendar::SetFixed(c.day + 12h);
        auto root = rt::GameObject::Create("PopupWnd");
        rt::Ref<rt::GameObject> member = Screens::BuildReadyPopup(root);
        const rt::Ref<ReadyPopupHandler> h = member->GetComponent<ReadyPopupHandler>();
        ASSERT_TRUE(h && h->xmasDeco);
        EXPECT_EQ(h->xmasDeco->activeSelf(), c.shown) << c.day.time_since_epoch().count();
        // The sprite has to resolve on hidden decorations too, so a wrong name fails on every
        // date.
        ASSERT_NE(h->xmasDeco->GetComponent<rt::SpriteRenderer>()->CurrentSprite(), nullptr);
        EXPECT_EQ(h->xmasDeco->GetComponent<rt::SpriteRenderer>()->spriteName(), "xmas_deco");
        rt::DestroyImmediate(root);
    }
}

TEST_F(ReadyPopupsTest, RibbonClosesItselfAfterOneSecondWithoutResult) {
    Build();
    std::vector<rt::Value> ribbonResults;
    ASSERT_TRUE(Scene::ShowPopup("ReadyRibbonPopup", {}, [&](const rt::Value& r) { ribbonResults.push_back(r); }));
    EXPECT_EQ(clips, std::vector<std::string>{"play_ready"});
    EXPECT_FALSE(Scene::FindInChildren(ribbon, "curtainBg"));  // the board stays in sight
    // Brackets the automatic close: after 58 frames it has not even begun, and by frame 63 it is
    // complete.
    Frames(58);
    EXPECT_TRUE(Scene::IsPopupOpen("ReadyRibbonPopup"));
    EXPECT_FALSE(Scene::IsPopupClosing());
    EXPECT_TRUE(ribbonResults.empty());
    Frames(5);
    EXPECT_FALSE(Scene::IsPopupOpen());
    ASSERT_EQ(ribbonResults.size(), 1u);
    EXPECT_TRUE(ribbonResults[0].isNone());
    EXPECT_EQ(clips, std::vector<std::string>{"play_ready"});  // no closing sound
}

// The ribbon's second runs out while another popup lies on top. It must neither close that popup
// nor report its own close until the other one is gone.
TEST_F(ReadyPopupsTest, RibbonNeverClosesAPopupOpenedOverIt) {
    Build();
    int ribbonClosed = 0;
    ASSERT_TRUE(Scene::ShowPopup("ReadyRibbonPopup", {}, [&](const rt::Value&) { ++ribbonClosed; }));
    Frames(45);
    ASSERT_TRUE(Scene::ShowPopup("Other"));
    // Frame 105 in total, far beyond the point where an uncovered ribbon has closed.
    Frames(60);
    EXPECT_TRUE(Scene::IsPopupOpen("Other"));
    EXPECT_EQ(other->leaves, 0);
    EXPECT_EQ(ribbonClosed, 0);
    ASSERT_TRUE(other->CloseWith({}));
    // Gives the ribbon a chance to start its own close once it is on top again; UntilClosed would
    // return at once if nothing were closing yet.
    Frames(2);
    UntilClosed();
    EXPECT_EQ(ribbonClosed, 1);
    EXPECT_FALSE(Scene::IsPopupOpen());
}

}  // namespace
