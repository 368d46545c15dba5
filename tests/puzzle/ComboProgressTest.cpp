// The booster charge gauge: the fill line, the full mark and its lock, the combo count text and
// the sounds, stepped headless on the fixed step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "puzzle/ComboProgress.h"
#include "runtime/render/TextMesh.h"
#include "runtime/store/Resources.h"
#include "support/EngineFixture.h"
#include "ui/RecordingAudio.h"

namespace {

// These names must match the clips written to the settings file in SetUp letter for letter. The
// first sounds for a charge that leaves the gauge short of full, the second for one that fills it.
constexpr const char* kFill = "54_common fill";
constexpr const char* kFull = "16_charging Booster max";

// Builds a gauge by hand, with its four scene objects assigned as fields, and records the sounds
// instead of playing them. Resource roots and sound state are shared by the whole process, so
// TearDown has to put them back.
class ComboProgressTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = rt::Resources::Roots();
        // The process id and test name keep tests that run in parallel from writing to, or
        // deleting, each other's directory.
        dir_ = std::string(PLK_TEST_BINARY_DIR) + "/combo-progress-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir_);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the roots point to it.
        std::ofstream(dir_ + "/VHSoundSettings.json")
            << R"({"audioClips": [{"name": "54_common fill", "length": 0.2}, {"name": "16_charging Booster max", "length": 0.5}]})";
        rt::Resources::SetRoots({dir_});
        VHSound::Reset();
        VHSoundHelper::Reset();
        audio = &plk::test::RecordingAudio::Install();

        auto go = rt::GameObject::Create("FireGauge");
        gauge = go->AddComponent<ComboProgress>();
        gauge->gaugeFull = rt::GameObject::Create("GaugeFull", go);
        gauge->gaugeLine = rt::GameObject::Create("GaugeLine", go);
        gauge->arrow = rt::GameObject::Create("Arrow", go);
        gauge->comboText = rt::GameObject::Create("ComboText", go)->AddComponent<rt::TextMesh>();
        gauge->InitGauge();
        // Each test starts with an empty record and sees only the sounds it causes.
        audio->played.clear();
    }
    void TearDown() override {
        plk::test::RecordingAudio::Uninstall();
        VHSound::Reset();
        VHSoundHelper::Reset();
        rt::Resources::SetRoots(saved_);
        std::filesystem::remove_all(dir_);
        EngineTest::TearDown();
    }
    rt::Vec3 Line() const { return gauge->gaugeLine->transform().localPosition(); }
    rt::GameObject& Text() const { return gauge->comboText->gameObject(); }
    // Height of the line for a fill from 0 to 1: empty is -0.785 and full is 0.6.
    static float LineY(float fill) { return fill * 1.385f - 0.785f; }

    rt::Ref<ComboProgress> gauge;
    plk::test::RecordingAudio* audio = nullptr;

private:
    std::vector<std::string> saved_;
    std::string dir_;
};

// SetUp has already run InitGauge, so every value is disturbed first. Otherwise the checks would
// pass even if the second call did nothing.
TEST_F(ComboProgressTest, InitGaugeEmptiesAndHidesEverything) {
    gauge->gaugeFull->SetActive(true);
    gauge->arrow->SetActive(true);
    Text().SetActive(true);
    gauge->gaugeLine->transform().SetLocalPosition({1, 2, 3});
    gauge->isFullGauge = true;
    gauge->InitGauge();
    EXPECT_FALSE(gauge->gaugeFull->activeSelf());
    EXPECT_FALSE(gauge->arrow->activeSelf());
    EXPECT_FALSE(Text().activeSelf());
    EXPECT_EQ(Line(), (rt::Vec3{0, -0.785f, 0.8f}));
    EXPECT_FALSE(gauge->isFullGauge);
}

TEST_F(ComboProgressTest, LineRisesWithTheChargeAndSoundsTellFullFromNot) {
    struct Case {
        int32_t need, reached;
        float fill;
        bool full;
        bool text;
    };
    // Reaching 9 of 7 is held at a fill of 1, and a need of 0 counts as full instead of being
    // divided by.
    const Case cases[] = {
        {7, 1, 1.0f / 7, false, false},  // a first charge shows no count
        {7, 3, 3.0f / 7, false, true},   {4, 2, 0.5f, false, true},
        {7, 7, 1.0f, true, true},        {7, 9, 1.0f, true, true},  // never past the top
        {0, 3, 1.0f, true, true},        // a charge that needs nothing is full at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.need) + "/" + std::to_string(c.reached));
        // Needed between cases, because a gauge that has filled ignores further charges until it
        // is reset.
        gauge->InitGauge();
        audio->played.clear();
        gauge->SetGauge(c.need, c.reached);
        EXPECT_EQ(audio->played, (std::vector<std::string>{c.full ? kFull : kFill}));
        EXPECT_EQ(gauge->isFullGauge, c.full);
        EXPECT_EQ(gauge->gaugeFull->activeSelf(), c.full);
        EXPECT_EQ(Text().activeSelf(), c.text);
        if (c.text) {
            EXPECT_EQ(gauge->comboText->text(), "Combo\n x" + std::to_string(c.reached));
        }
        // At 60 steps a second the rise of 0.3 s takes 18 frames, and one more lets it settle.
        Frames(19);  // 0.3 s and a frame
        EXPECT_NEAR(Line().y, LineY(c.fill), 1e-5f);
        EXPECT_FLOAT_EQ(Line().x, 0.0f);
        EXPECT_FLOAT_EQ(Line().z, 0.8f);
    }
    // Pins the helper to a number worked out by hand, since the checks above rely on it: 3/7 of
    // 1.385 is 0.5936, less 0.785 gives -0.1914.
    EXPECT_NEAR(LineY(3.0f / 7), -0.1914f, 1e-4f);
}

TEST_F(ComboProgressTest, ComboCountRisesAndFallsBackThenHides) {
    gauge->SetGauge(7, 3);
    EXPECT_EQ(Text().transform().localPosition(), (rt::Vec3{0, 0, 3}));
    Frames(31);  // 0.5 s: up
    EXPECT_NEAR(Text().transform().localPosition().y, 1.6f, 1e-4f);
    EXPECT_TRUE(Text().activeSelf());
    // 59 frames in all, about 0.98 s.
    Frames(28);  // just before 1.0 s: still up
    EXPECT_NEAR(Text().transform().localPosition().y, 1.6f, 1e-4f);
    // 92 frames in all, about 1.53 s.
    Frames(33);  // 1.5 s: back and hidden
    EXPECT_NEAR(Text().transform().localPosition().y, 0.0f, 1e-4f);
    EXPECT_FALSE(Text().activeSelf());
}

TEST_F(ComboProgressTest, NoChargeDoesNothing) {
    gauge->SetGauge(7, 0);
    Frames(20);
    EXPECT_TRUE(audio->played.empty());
    EXPECT_EQ(Line(), (rt::Vec3{0, -0.785f, 0.8f}));
    EXPECT_FALSE(Text().activeSelf());
}

TEST_F(ComboProgressTest, AFullGaugeIgnoresChargesUntilItIsReset) {
    gauge->SetGauge(7, 7);
    Frames(20);
    audio->played.clear();
    // If this were accepted, the line would sink from 0.6 to about -0.19 and the text would read
    // x3.
    gauge->SetGauge(7, 3);
    Frames(20);
    EXPECT_TRUE(audio->played.empty());
    EXPECT_NEAR(Line().y, 0.6f, 1e-5f);
    EXPECT_TRUE(gauge->gaugeFull->activeSelf());
    EXPECT_EQ(gauge->comboText->text(), "Combo\n x7");

    gauge->InitGauge();
    gauge->SetGauge(7, 3);
    EXPECT_EQ(audio->played, (std::vector<std::string>{kFill}));
    Frames(20);
    EXPECT_NEAR(Line().y, LineY(3.0f / 7), 1e-5f);
    EXPECT_FALSE(gauge->gaugeFull->activeSelf());
}

TEST_F(ComboProgressTest, ANewChargeReplacesTheRunningOnes) {
    // The second charge comes 20 frames, a third of a second, into the first one's count, so the
    // two sequences would overlap if the first were not stopped.
    gauge->SetGauge(7, 2);
    Frames(20);
    gauge->SetGauge(7, 5);
    Frames(40);
    EXPECT_NEAR(Line().y, LineY(5.0f / 7), 1e-5f);
    EXPECT_EQ(gauge->comboText->text(), "Combo\n x5");
    // The first count's sequence would have hidden the text 1.5 s after it began.
    Frames(40);  // 1.67 s after the first, 1.33 s after the second
    EXPECT_TRUE(Text().activeSelf());
    // Takes the second count to 1.67 s, past its own 1.5 s, so the text hides on the newer
    // schedule.
    Frames(20);
    EXPECT_FALSE(Text().activeSelf());
}

TEST_F(ComboProgressTest, InitGaugeStopsTheRunningTweens) {
    gauge->SetGauge(7, 4);
    Frames(5);
    gauge->InitGauge();
    // InitGauge hides the text but leaves it where its rise had got to. Being above 0.1 proves the
    // tween really was running when it was stopped.
    const rt::Vec3 textAt = Text().transform().localPosition();
    EXPECT_GT(textAt.y, 0.1f);
    // Two seconds, longer than the whole 1.5 s sequence, so a surviving tween would have moved the
    // text or the line.
    Frames(120);
    EXPECT_EQ(Line(), (rt::Vec3{0, -0.785f, 0.8f}));
    EXPECT_FALSE(Text().activeSelf());
    EXPECT_EQ(Text().transform().localPosition(), textAt);  // its rise and fall are gone too
}

TEST_F(ComboProgressTest, ArrowFollowsSetArrow) {
    gauge->SetArrow(true);
    EXPECT_TRUE(gauge->arrow->activeSelf());
    gauge->SetArrow(false);
    EXPECT_FALSE(gauge->arrow->activeSelf());
}

// None of the object fields is set here, so each call has to pass over them. The gauge must still
// keep its own state: the charge of 7 out of 7 marks it full with nothing to show it on.
TEST_F(ComboProgressTest, MissingSceneObjectsAreSkipped) {
    auto bare = rt::GameObject::Create("Bare")->AddComponent<ComboProgress>();
    bare->InitGauge();
    bare->SetGauge(7, 3);
    bare->SetGauge(7, 7);
    bare->SetArrow(true);
    Frames(20);
    EXPECT_TRUE(bare->isFullGauge);
}

}  // namespace
