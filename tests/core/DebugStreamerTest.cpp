// The developer's console: new texts become lines, the newest at the bottom, a bounded history,
// the spinner marks, and the console object's life.
#include <gtest/gtest.h>

#include <string>

#include "core/DebugStreamer.h"
#include "support/EngineFixture.h"

namespace {

// The text waiting to be shown is static and outlives each test, so it is cleared on both sides: a
// leftover would otherwise reach the next test's console.
class DebugStreamerTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        DebugStreamer::message.reset();
    }
    void TearDown() override {
        DebugStreamer::message.reset();
        EngineTest::TearDown();
    }
    rt::Ref<DebugStreamer> Make(bool spinner = false) {
        auto go = rt::GameObject::Create("streamer");
        auto s = go->AddComponent<DebugStreamer>();
        s->showLineMovement = spinner;
        return s;
    }
    static void Write(const std::string& text) {
        // One frame follows each text, because a second assignment before the frame would replace
        // the first.
        DebugStreamer::message = text;
        Frames(1);
    }
};

TEST_F(DebugStreamerTest, NewTextsBecomeLinesNewestAtTheBottom) {
    DebugStreamer::message = "written before the console";
    auto s = Make();
    ASSERT_TRUE(s->guiObj);
    EXPECT_EQ(s->guiObj->name(), "Debug Streamer");
    EXPECT_EQ(s->guiObj->transform().localScale(), (rt::Vec3{0, 0, 1}));
    Frames(1);
    EXPECT_EQ(s->displayText(), "") << "a text from before the console is not shown";

    Write("A");
    Write("A");  // the same text again is no new line
    Write("B");
    Write("A");
    EXPECT_EQ(s->displayText(), "A\nB\nA");
    EXPECT_EQ(s->guiTxt->text(), "A\nB\nA");
    EXPECT_EQ(s->messageHistoryLength(), 3);

    for (const char* t : {"C", "D", "E"}) Write(t);
    // A, B, A and then C, D, E make six lines; the limit of five drops the first A.
    EXPECT_EQ(s->displayText(), "B\nA\nC\nD\nE") << "the sixth line pushes the first out";
    // The history runs newest first, the reverse of the displayed order.
    EXPECT_EQ(s->messageHistory().front(), "E");
    EXPECT_EQ(s->messageHistoryLength(), 5);
}

TEST_F(DebugStreamerTest, SpinnerMarksCycleWithEveryLine) {
    auto s = Make(true);
    for (const char* t : {"1", "2", "3", "4", "5"}) Write(t);
    // There are four marks, so the fifth line starts again at the first. Earlier lines keep the
    // mark they were given.
    EXPECT_EQ(s->displayText(), "1\t-\n2\t\\\n3\t|\n4\t/\n5\t-");
}

TEST_F(DebugStreamerTest, DisablingDestroysTheConsoleAtOnce) {
    auto s = Make();
    auto console = s->guiObj;
    ASSERT_TRUE(console);
    s->SetEnabled(false);
    // No frame has run since the disabling, so the handle held here already tests false.
    EXPECT_FALSE(console);
    Write("after");  // disabled: nothing runs, nothing breaks
    EXPECT_EQ(s->displayText(), "");
}

}  // namespace
