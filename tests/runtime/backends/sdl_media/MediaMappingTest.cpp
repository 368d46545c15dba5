// The pure parts of the device media: file names, volume mapping, resampling, dialog buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/backends/sdl_media/AlertDialog.h"
#include "runtime/backends/sdl_media/MixerAudioBackend.h"

using namespace rt::sdl;

// Checks the device media's pure functions by value, with no SDL device or window opened. Clip
// names become file paths, volumes become steps on the mixer's 0 to 128 scale, sample buffers are
// stretched by pitch, and alert requests become button lists. The alert tests go both ways:
// MakeAlertDialog lays out the buttons, then AnswerForButton turns a pressed id back into the
// answer for the same request.
TEST(SoundFileNameTest, ClipSoundsFromItsWavUnderSounds) {
    EXPECT_EQ(SoundFileName("common_button"), "audio/common_button.wav");
    EXPECT_EQ(SoundFileName("background_sound"), "audio/background_sound.wav");
}

struct VolumeCase {
    float volume;
    float listener;
    bool mute;
    int expected;
};

TEST(MixerVolumeTest, SourceTimesListenerOnTheMixerScale) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Source and listener are each limited to 0..1 before they are multiplied: 0.25 with a
    // listener of 2 gives 0.25 x 1 x 128 = 32, not 64. NaN on either side counts as silence.
    const VolumeCase cases[] = {
        {1, 1, false, 128},    {0, 1, false, 0},        {0.5f, 1, false, 64},  {0.5f, 0.5f, false, 32},
        {1, 0, false, 0},      {1, 1, true, 0},         {2.5f, 1, false, 128},  // a one-shot scale above 1
        {-1, 1, false, 0},     {nan, 1, false, 0},      {1, nan, false, 0},    {0.25f, 2, false, 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixerVolume(c.volume, c.listener, c.mute), c.expected)
            << c.volume << " x " << c.listener << (c.mute ? " muted" : "");
}

TEST(ResampleTest, DoublePitchHalvesTheLengthAndKeepsTheWave) {
    // A ramp in two channels (the second is the negated first).
    std::vector<int16_t> in;
    for (int i = 0; i < 9; ++i) {
        in.push_back(static_cast<int16_t>(i * 100));
        in.push_back(static_cast<int16_t>(-i * 100));
    }
    // Reading starts at frame 0 and steps by the pitch: frames 0, 2, 4, 6 and 8 make five, so the
    // last input frame is still heard. Channels are stepped together, so the negated one must stay
    // in line with the first.
    auto out = ResampleFrames(in.data(), 9, 2, 2.0f);
    ASSERT_EQ(out.size(), 5u * 2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i * 2], i * 200);
        EXPECT_EQ(out[i * 2 + 1], -i * 200);
    }
    // Half speed: twice the frames, the new ones between their neighbours.
    out = ResampleFrames(in.data(), 9, 2, 0.5f);
    // Steps of 0.5 from frame 0 to frame 8 give 8 / 0.5 + 1 = 17 frames, not 18, as nothing lies
    // beyond the last input frame. Output frame 1 sits midway between 0 and 100, hence 50.
    ASSERT_EQ(out.size(), 17u * 2);
    EXPECT_EQ(out[1 * 2], 50);
    EXPECT_EQ(out[16 * 2], 800);
}

TEST(ResampleTest, NegativePitchPlaysBackwardsAndZeroPlaysNothing) {
    std::vector<int16_t> in = {10, 20, 30, 40};  // mono
    // A negative pitch starts at the last frame and walks down to the first.
    auto out = ResampleFrames(in.data(), 4, 1, -1.0f);
    EXPECT_EQ(out, (std::vector<int16_t>{40, 30, 20, 10}));
    EXPECT_TRUE(ResampleFrames(in.data(), 4, 1, 0.0f).empty());
    EXPECT_TRUE(ResampleFrames(in.data(), 4, 1, std::numeric_limits<float>::quiet_NaN()).empty());
    EXPECT_TRUE(ResampleFrames(in.data(), 0, 1, 1.0f).empty());
    // One frame is enough to give output: a step of 3 leaves the buffer at once, but the frame at
    // position 0 has already been taken.
    EXPECT_EQ(ResampleFrames(in.data(), 1, 1, 3.0f), (std::vector<int16_t>{10}));
}

TEST(AlertDialogTest, TwoButtonAlertPutsTheNegativeLeftWithEscapeAndThePositiveRightWithReturn) {
    // The fields run title, message, positive, negative, while the dialog lists the negative
    // button first.
    const rt::AlertRequest r{"Quit", "Leave the game?", "Yes", "No"};
    const AlertDialog d = MakeAlertDialog(r);
    EXPECT_EQ(d.title, "Quit");
    EXPECT_EQ(d.message, "Leave the game?");
    ASSERT_EQ(d.buttons.size(), 2u);
    EXPECT_EQ(d.buttons[0].text, "No");
    EXPECT_TRUE(d.buttons[0].escapeKey);
    EXPECT_FALSE(d.buttons[0].returnKey);
    EXPECT_EQ(d.buttons[1].text, "Yes");
    EXPECT_TRUE(d.buttons[1].returnKey);
    EXPECT_FALSE(d.buttons[1].escapeKey);
    // Each button answers with its own text.
    for (const auto& b : d.buttons) {
        // Answers are looked up by the button's id, not by its place in the list.
        rt::AlertAnswer a = AnswerForButton(r, b.id);
        EXPECT_FALSE(a.canceled);
        EXPECT_EQ(a.button, b.text);
    }
}

TEST(AlertDialogTest, OneButtonAlertHasOnlyThePositiveButton) {
    const AlertDialog d = MakeAlertDialog({"Note", "Saved", "OK", ""});
    ASSERT_EQ(d.buttons.size(), 1u);
    EXPECT_EQ(d.buttons[0].text, "OK");
    EXPECT_FALSE(d.buttons[0].escapeKey) << "Escape dismisses it: canceled, as the automatic Cancel";

    // An alert naming no button still gets one to press; its answer is the alert's (empty) text.
    const rt::AlertRequest bare{"T", "M", "", ""};
    // The "OK" label exists only on the button. The caller gets its own empty text back, and the
    // canceled flag alone tells this press from a closed dialog.
    const AlertDialog b = MakeAlertDialog(bare);
    ASSERT_EQ(b.buttons.size(), 1u);
    EXPECT_EQ(b.buttons[0].text, "OK");
    EXPECT_EQ(AnswerForButton(bare, b.buttons[0].id).button, "");
    EXPECT_FALSE(AnswerForButton(bare, b.buttons[0].id).canceled);
}

TEST(AlertDialogTest, ClosedFailedAndUnknownAnswersAreCanceled) {
    const rt::AlertRequest two{"T", "M", "Yes", "No"};
    const rt::AlertRequest one{"T", "M", "OK", ""};
    // The 7 stands for an id that no button carries; it must fall back to canceled instead of
    // picking a button.
    for (int id : {AlertDialog::kClosed, AlertDialog::kFailed, 7}) {
        EXPECT_TRUE(AnswerForButton(two, id).canceled) << id;
        EXPECT_EQ(AnswerForButton(two, id).button, "") << id;
    }
    // A one-button alert has no negative button to answer with.
    EXPECT_TRUE(AnswerForButton(one, AlertDialog::kNegative).canceled);
}
