// The press-hold button, its tint, sound and sprite controls, on scripted touches.
#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RecordingAudio.h"
#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "runtime/store/Resources.h"
#include "UIKitFixture.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/time/Time.h"
#include "ui/AudioObserver.h"
#include "ui/GlimButton.h"
#include "ui/GlimUIBuilders.h"
#include "ui/GlimUIColorUpDown.h"
#include "ui/GlimUISound.h"

using ::testing::ElementsAre;

namespace {

// One log shared by the click target, which holds no pointer to the fixture, and by the fixture's
// event lambdas, so the order between the message and the events can be checked. The static lives
// as long as the program, hence the clear in SetUp.
std::vector<std::string>& Log() {
    static std::vector<std::string> v;
    return v;
}

// Stands at the receiving end of the button's message. The handler table ties the name "OnOK",
// which BuildButton passes as messageName, to the method; with a different string on either side
// no "msg" entry would appear in the log.
class ClickTarget : public rt::Component {
    RT_COMPONENT(ClickTarget, rt::Component, "Test.ClickTarget")
public:
    static void BindHandlers(rt::HandlerTable& h) { h.Add("OnOK", &ClickTarget::OnOK); }
    // The value is expected to carry the button's game object, so a click on the button named "OK"
    // logs "msg OK". A value that is no object logs "msg ?" instead of failing here, and the
    // comparison in the test then shows it.
    void OnOK(const rt::Value& v) {
        auto go = v.isObject() ? v.asObject() : rt::Ref<rt::GameObject>();
        Log().push_back("msg " + (go ? go->name() : std::string("?")));
        // Deactivates the button while its own click is still being handled, which is the case the
        // hiding test needs.
        if (hideOnClick && go) go->SetActive(false);
    }
    bool hideOnClick = false;
};

// The order of the regions matters: a sprite's id is its position here, so "up" is 0, "down" 1 and
// "pressed" 2, and the tests compare against these numbers. "up" must stay first, as an unknown
// name also resolves to 0.
std::shared_ptr<rt::SpriteCollection> Sprites() {
    auto c = std::make_shared<rt::SpriteCollection>("ButtonSprites", 256, 256);
    c->AddRegion("up", {0, 0, 100, 100});
    c->AddRegion("down", {100, 0, 100, 100});
    c->AddRegion("pressed", {0, 100, 100, 100});
    return c;
}

class ButtonTest : public plk::test::UIKitTest {
protected:
    void SetUp() override {
        UIKitTest::SetUp();
        Log().clear();
        audio_ = &plk::test::RecordingAudio::Install();
        // The names must match the clip names given to MakeGlimButton and those looked up with
        // AudioClip::Find.
        rt::AudioClip::Register("btn_down", 0.1f);
        rt::AudioClip::Register("btn_up", 0.1f);
        rt::AudioClip::Register("btn_pressed", 0.1f);
    }
    void TearDown() override {
        plk::test::RecordingAudio::Uninstall();
        UIKitTest::TearDown();
    }
    // Builds a button with every sprite, clip, event and message wired. A targetScale other than 1
    // adds a scale tween before the down step and before the click; passing 1 removes both waits,
    // so events come on the very frame of the touch. extra runs last inside the same Build, for
    // objects that must share the scene with the button.
    void BuildButton(float targetScale = 0.95f, const std::function<void()>& extra = {}) {
        Build([this, targetScale, extra] {
            auto handler = rt::GameObject::Create("Handler");
            target_ = handler->AddComponent<ClickTarget>();
            button_ = ui::MakeGlimButton({}, {.name = "OK",
                                              .collection = Sprites(),
                                              .upSprite = "up",
                                              .downSprite = "down",
                                              .pressedSprite = "pressed",
                                              .downSound = "btn_down",
                                              .upSound = "btn_up",
                                              .pressedSound = "btn_pressed",
                                              .target = handler,
                                              .messageName = "OnOK",
                                              .targetScale = targetScale});
            auto& b = *button_;
            b.ButtonDownEvent.Add([this](GlimButton&) { Note("down"); });
            b.ButtonUpEvent.Add([this](GlimButton&) { Note("up"); });
            b.ButtonPressedEvent.Add([this](GlimButton&) { Note("pressed"); });
            // Logged without frame or sprite, unlike the other events, so that fires() can count
            // the entries and Events() can drop them by comparing with one fixed word.
            b.ButtonAutoFireEvent.Add([](GlimButton&) { Log().push_back("fire"); });
            if (extra) extra();
        });
        // Read after Build, so that the first frame a test can script counts as 0: a press there
        // on a button of scale 1 is logged as "down@0 down".
        start_ = Next();
    }
    // An event with the frame it came on (counted from start_) and the sprite shown.
    void Note(const std::string& what) {
        // The sprite name is read while the event is being raised, so an entry also proves that
        // the image had already changed by then.
        Log().push_back(what + "@" + std::to_string(rt::Time::frameCount() - start_) + " " + button_->sprite->spriteName());
    }
    int fires() const {
        int n = 0;
        for (auto& l : Log()) n += l == "fire";
        return n;
    }
    // Leaves out the auto-fire entries, whose number depends on how long the button is held, so
    // that the remaining order can be compared as a whole.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (auto& l : Log())
            if (l != "fire") out.push_back(l);
        return out;
    }
    float Scale() const { return button_->transform().localScale().x; }

    plk::test::RecordingAudio* audio_ = nullptr;
    rt::Ref<GlimButton> button_;
    rt::Ref<ClickTarget> target_;
    int start_ = 0;
};

// Frame by frame: the press lands on frame 0, the scale-in ends on frame 2 and raises down, the
// release lands on frame 10, and the scale-out ends on frame 12, where the click is carried out.
TEST_F(ButtonTest, AClickRunsItsSpritesClipsEventsAndMessageInOrderWithTheirTiming) {
    BuildButton();
    EXPECT_EQ(button_->buttonUpSpriteId, 0);
    EXPECT_EQ(button_->buttonDownSpriteId, 1);
    EXPECT_EQ(button_->buttonPressedSpriteId, 2);
    const int f = start_;
    PressAt(f, {0, 0, 0});
    Release(f + 10);
    Frames(1);
    EXPECT_NEAR(Scale(), 1.0f, 1e-6f);  // the scale-in starts from 1
    Frames(1);
    EXPECT_LT(Scale(), 1.0f);
    EXPECT_TRUE(Events().empty());  // the down step waits for the 0.03 s scale-in
    Frames(1);
    EXPECT_FLOAT_EQ(Scale(), 0.95f);
    EXPECT_THAT(Events(), ElementsAre("down@2 down"));
    EXPECT_EQ(fires(), 1);  // over the button: auto-fire on every frame it is held
    Frames(7);
    // One on frame 2 and one on each of frames 3 to 9. The release on frame 10 adds none, so the
    // count is still 8 at the end.
    EXPECT_EQ(fires(), 8);
    Frames(2);  // released on frame 10, scaled back by frame 12
    EXPECT_THAT(Events(), ElementsAre("down@2 down"));
    Frames(1);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_THAT(Log().back(), "pressed@12 pressed");
    // The message goes out before the up and pressed events, and the pressed image is already
    // showing when those two are raised.
    EXPECT_THAT(Events(), ElementsAre("down@2 down", "msg OK", "up@12 pressed", "pressed@12 pressed"));
    // A completed click plays the pressed clip in place of the up clip; btn_up is heard only when
    // the finger leaves the button, as in the next test.
    EXPECT_THAT(audio_->played, ElementsAre("btn_down", "btn_pressed"));
    EXPECT_EQ(fires(), 8);
    // The pressed image stays 0.3 s of real time, then the up image; only then a new press.
    Frames(17);
    // Frame 29, 17 frames after the click on frame 12. The 0.3 s are about 18 frames, so the image
    // changes within the two frames that follow.
    EXPECT_EQ(button_->sprite->spriteName(), "pressed");
    EXPECT_TRUE(button_->buttonDown);
    Frames(2);
    EXPECT_EQ(button_->sprite->spriteName(), "up");
    EXPECT_FALSE(button_->buttonDown);
}

TEST_F(ButtonTest, SlidingOffAndLiftingGivesDownThenUpAndNothingElse) {
    BuildButton(1);
    const int f = start_;
    PressAt(f, {0, 0, 0});
    // Three units to the side is off the button. The up step comes here on frame 3, not at the
    // release on frame 5, so auto-fire ran on frames 0, 1 and 2 only.
    MoveTo(f + 3, {3, 0, 0});
    Release(f + 5);
    Frames(8);
    EXPECT_THAT(Events(), ElementsAre("down@0 down", "up@3 up"));  // scale 1: no scale wait
    EXPECT_THAT(audio_->played, ElementsAre("btn_down", "btn_up"));
    EXPECT_EQ(fires(), 3);
    EXPECT_FALSE(button_->buttonDown);
}

TEST_F(ButtonTest, SlidingBackOnRaisesDownAndAutoFireOnThatFrame) {
    BuildButton(1);
    const int f = start_;
    PressAt(f, {0, 0, 0});
    MoveTo(f + 2, {3, 0, 0});
    MoveTo(f + 4, {0.1f, 0, 0});
    Frames(5);
    // Frame 3 leaves no entry, since the touch is held but off the button. On frame 4 down is
    // raised again, before that frame's auto-fire.
    EXPECT_THAT(Log(), ElementsAre("down@0 down", "fire", "fire", "up@2 up", "down@4 down", "fire"));
}

TEST_F(ButtonTest, AColliderInFrontStopsThePressButNotOnceItHasStarted) {
    rt::Ref<rt::GameObject> cover;
    BuildButton(1, [&] {
        cover = rt::GameObject::Create("Cover");
        // Puts the cover nearer the camera than the button at z 0, over the point that is pressed.
        cover->transform().SetPosition({0, 0, -1});
        cover->AddComponent<rt::BoxCollider>(rt::Vec3{1, 1, 0.2f});
    });
    PressAt(start_, {0, 0, 0});
    Release(start_ + 1);
    Frames(3);
    EXPECT_TRUE(Log().empty());
    cover->SetActive(false);
    const int f = Next();
    PressAt(f, {0, 0, 0});
    Frames(1);
    cover->SetActive(true);
    Frames(1);
    // One fire before the cover returns and one after it: the collider in front is decisive when
    // the press begins, not while it is held.
    EXPECT_EQ(fires(), 2);
}

TEST_F(ButtonTest, AClickHandlerThatHidesTheButtonLeavesItReadyForTheNextPress) {
    BuildButton(1);
    target_->hideOnClick = true;
    PressAt(start_, {0, 0, 0});
    Release(start_ + 1);
    Frames(2);
    EXPECT_EQ(button_->sprite->spriteName(), "up");  // at once: no routine waits on a hidden object
    button_->gameObject().SetActive(true);
    EXPECT_FALSE(button_->buttonDown);
    Log().clear();
    const int f = Next();
    PressAt(f, {0, 0, 0});
    Frames(1);
    // Events() drops auto-fire, so the single entry is the new down. Its frame is still counted
    // from the first press, as start_ is not renewed.
    EXPECT_EQ(Events().size(), 1u);
}

TEST_F(ButtonTest, SpriteNamesResolveToTheFirstImageWhenUnknownAndToNoChangeWhenEmpty) {
    BuildButton();
    button_->buttonDownSprite = "missing";
    button_->buttonUpSprite = "";
    button_->UpdateSpriteIds();
    EXPECT_EQ(button_->buttonDownSpriteId, 0);
    EXPECT_EQ(button_->buttonUpSpriteId, -1);
    button_->SetButtonPressedSprite("down");
    // The setter resolves the id by itself, with no call to UpdateSpriteIds: the pressed id goes
    // from 2 to 1.
    EXPECT_EQ(button_->buttonPressedSpriteId, 1);
}

TEST_F(ButtonTest, TheAudioExtensionAddsTheClipASourceAndOneObserver) {
    BuildButton();
    // BuildButton has set btn_pressed. It must be cleared first, or the clip already there would
    // be kept and btn_up never taken over.
    button_->buttonPressedSound = {};
    auto clip = rt::AudioClip::Find("btn_up");
    auto o1 = GlimButtonExtensionsForAudioObserver::RegisterAudioObserver(*button_, clip);
    auto o2 = GlimButtonExtensionsForAudioObserver::RegisterAudioObserver(*button_, rt::AudioClip::Find("btn_down"));
    EXPECT_EQ(button_->buttonPressedSound, clip);  // a clip already set is kept
    EXPECT_TRUE(o1 && o1 == o2);
    EXPECT_TRUE(button_->GetComponent<rt::AudioSource>());
}

// --- the press tint and the item controls --------------------------------------------------------

class TintTest : public plk::test::UIKitTest {};

// The press is on frame 0 and the release on frame 20. Frame 5 is still inside the tint and frame
// 13 is past its end; the last 21 frames are 14 to 20, up to the release, and 14 more for the way
// back.
TEST_F(TintTest, DownAndUpColoursForTheTargetAndItsChildren) {
    rt::Ref<rt::SpriteRenderer> own, child;
    rt::Ref<GlimUIColorUpDown> tint;
    Build([&] {
        auto go = rt::GameObject::Create("Button");
        ui::AddTouchItem(go, {});
        own = go->AddComponent<rt::SpriteRenderer>(Sprites(), "up");
        auto c = rt::GameObject::Create("Icon", go);
        child = c->AddComponent<rt::SpriteRenderer>(Sprites(), "up");
        // Differs from white so that the two rules give different results: the child's green goes
        // to 0.5 x 0.5 = 0.25, whereas taking the down colour as it is would give 0.5.
        child->SetColor({1, 0.5f, 0.5f, 1});
        tint = ui::AddColorUpDown(go, {.down = {0.5f, 0.5f, 0.5f, 1}, .childTween = true});
    });
    const int f = Next();
    PressAt(f, {0, 0, 0});
    Release(f + 20);
    Frames(6);
    const rt::Color mid = child->color();
    EXPECT_LT(mid.g, 0.5f);
    EXPECT_GT(mid.g, 0.25f);
    Frames(8);
    EXPECT_EQ(own->color(), (rt::Color{0.5f, 0.5f, 0.5f, 1}));  // the target goes exactly to the down colour
    EXPECT_EQ(child->color(), (rt::Color{0.5f, 0.25f, 0.25f, 1}));  // a child: down times its own colour
    Frames(7 + 14);
    EXPECT_EQ(own->color(), rt::Color::White());
    EXPECT_EQ(child->color(), (rt::Color{1, 0.5f, 0.5f, 1}));
}

TEST_F(TintTest, AReleaseMidTintTurnsBackFromTheColourReached) {
    rt::Ref<rt::SpriteRenderer> own;
    Build([&] {
        auto go = rt::GameObject::Create("Button");
        ui::AddTouchItem(go, {});
        own = go->AddComponent<rt::SpriteRenderer>(Sprites(), "up");
        ui::AddColorUpDown(go, {.down = {0, 0, 0, 1}});
    });
    const int f = Next();
    PressAt(f, {0, 0, 0});
    Release(f + 4);
    Frames(5);
    const float reached = own->color().r;
    EXPECT_GT(reached, 0.0f);
    EXPECT_LT(reached, 1.0f);
    Frames(1);
    // Checked one frame after the release. Had the tint first run on to its down colour, red would
    // still be falling here.
    EXPECT_GT(own->color().r, reached);  // turning back at once, not from black
    Frames(14);
    EXPECT_EQ(own->color(), rt::Color::White());
}

TEST_F(TintTest, AThemeChangeMidTintTakesTheChildsTintedColourAsItsUpColour) {
    rt::Ref<rt::SpriteRenderer> child;
    rt::Ref<GlimUIColorUpDown> tint;
    Build([&] {
        auto go = rt::GameObject::Create("Button");
        ui::AddTouchItem(go, {});
        go->AddComponent<rt::SpriteRenderer>(Sprites(), "up");
        child = rt::GameObject::Create("Icon", go)->AddComponent<rt::SpriteRenderer>(Sprites(), "up");
        tint = ui::AddColorUpDown(go, {.down = {0.5f, 0.5f, 0.5f, 1}, .childTween = true});
    });
    PressAt(Next(), {0, 0, 0});
    Frames(14);
    rt::GameObject::Find("Button")->SendMessage("OnChangeTheme");
    ASSERT_EQ(tint->GlimSprites.size(), 2u);
    // The icon started white, and holding the press for 14 frames took it to 0.5. The message
    // stores the colour shown at that moment, not the one from before the press.
    EXPECT_EQ(tint->GlimSprites[1].upColor, (rt::Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(TintTest, ASpriteButtonWithAnEmptyDownNameKeepsItsUpImage) {
    rt::Ref<rt::SpriteRenderer> sprite;
    Build([&] {
        auto go = rt::GameObject::Create("Button");
        auto item = ui::AddTouchItem(go, {});
        sprite = go->AddComponent<rt::SpriteRenderer>(Sprites(), "up");
        ui::AddSpriteButton(go, item, "", "up");
        // The second button serves as a control: it shows that a press does swap the image when a
        // down sprite is named, so the unchanged image of the first one means something.
        auto go2 = rt::GameObject::Create("Button2");
        go2->transform().SetPosition({2, 0, 0});
        auto item2 = ui::AddTouchItem(go2, {});
        go2->AddComponent<rt::SpriteRenderer>(Sprites(), "up");
        ui::AddSpriteButton(go2, item2, "down", "up");
    });
    auto other = rt::GameObject::Find("Button2")->GetComponent<rt::SpriteRenderer>();
    PressAt(Next(), {0, 0, 0});
    Release(Next() + 2);
    Frames(2);
    EXPECT_EQ(sprite->spriteName(), "up");
    // Next() has moved on by the two frames just run, so the first button's release comes before
    // this press.
    PressAt(Next() + 2, {2, 0, 0});
    Frames(4);
    EXPECT_EQ(other->spriteName(), "down");
}

TEST_F(TintTest, AnItemSoundWithOnlyTheClickEntryPlaysOnClickOnly) {
    // The sound facade's settings name the clip.
    const auto saved = rt::Resources::Roots();
    // The process id keeps test processes that run side by side from sharing a directory.
    const std::string dir = std::string(PLK_TEST_BINARY_DIR) + "/uikit-sound-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the settings are fully on
    // disk before the resets below.
    std::ofstream(dir + "/VHSoundSettings.json") << R"({"audioClips": [{"name": "tap", "length": 0.2}]})";
    rt::Resources::SetRoots({dir});
    VHSound::Reset();
    VHSoundHelper::Reset();
    auto& audio = plk::test::RecordingAudio::Install();
    rt::Ref<GlimUISound> sound;
    Build([&] {
        auto go = rt::GameObject::Create("Button");
        auto item = ui::AddTouchItem(go, {});
        // The third of the four entries is the click sound, which plays on the release frame, 3,
        // and not during frames 0 to 2.
        sound = ui::AddItemSound(go, item, {"", "", "tap", ""});
    });
    const int f = Next();
    PressAt(f, {0, 0, 0});
    Release(f + 3);
    Frames(3);
    EXPECT_TRUE(audio.played.empty());
    Frames(1);
    EXPECT_THAT(audio.played, ElementsAre("tap"));
    // Puts the global sound and resource state back for later tests. The checks above are EXPECTs,
    // which carry on after a failure; an ASSERT would return early and skip this.
    plk::test::RecordingAudio::Uninstall();
    VHSound::Reset();
    VHSoundHelper::Reset();
    rt::Resources::SetRoots(saved);
    std::filesystem::remove_all(dir);
}

}  // namespace
