// The element commands: texts, reflection, pointer events and clicks that reach the game.
#include <gmock/gmock.h>

#include <fmt/format.h>

#include "CommandTestFixture.h"
#include "runtime/canvas/Text.h"
#include "runtime/canvas/Toggle.h"
#include "runtime/render/TextMesh.h"
#include "tools/automation/Requests.h"
#include "ui/GlimUIBuilders.h"
#include "ui/GlimUIItem.h"

namespace plk::test {
namespace {

using ::testing::ElementsAre;

// Records the pointer events it receives.
class PointerProbe : public rt::Component,
                     public rt::IPointerClickHandler,
                     public rt::IPointerDownHandler,
                     public rt::IPointerUpHandler {
    RT_COMPONENT(PointerProbe, rt::Component, "Test.PointerProbe")
public:
    void OnPointerClick(rt::PointerEventData& e) override { Note("click", e); }
    void OnPointerDown(rt::PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(rt::PointerEventData& e) override { Note("up", e); }
    std::vector<std::string> events;

private:
    // Writes the position, the press position and the current frame into one string, such as
    // "down(10,20 press 0,0) at 1", so a single comparison checks order, coordinates and timing.
    void Note(const char* what, const rt::PointerEventData& e) {
        events.push_back(fmt::format("{}({},{} press {},{}) at {}", what, e.position.x, e.position.y, e.pressPosition.x,
                                     e.pressPosition.y, rt::Time::frameCount()));
    }
};

// The helpers come from CommandTest. Run yields the whole JSON answer and Value just its value, so
// the tests use Run where the status matters too.
class CommandElementTest : public CommandTest {};

TEST_F(CommandElementTest, TextsAreReadSetAppendedAndCleared) {
    auto canvasLabel = rt::GameObject::Create("Label");
    canvasLabel->AddComponent<rt::Text>()->SetText("Hi");
    auto worldLabel = rt::GameObject::Create("Score");
    worldLabel->AddComponent<rt::TextMesh>()->SetText("100");
    auto bare = rt::GameObject::Create("Bare");
    // The ids are taken once and used for all later commands, as a client would do.
    const std::string label = FindByName("Label"), score = FindByName("Score"), none = FindByName("Bare");

    EXPECT_EQ(Run("GetElementText", {{"elementId", label}}), R"({"status":"0","value":"Hi"})");
    // Without "replace" the text is appended, so "Hi" becomes "Hi there". The answer's value stays
    // empty; the result has to be read back.
    EXPECT_EQ(Run("SetElementText", {{"elementId", label}, {"text", " there"}}), R"({"status":"0","value":""})");
    EXPECT_EQ(Value("GetElementText", {{"elementId", label}}), "Hi there");
    // The flag may come as a string in capitals; here it replaces the whole text.
    EXPECT_EQ(Value("SetElementText", {{"elementId", label}, {"text", "Bye"}, {"replace", "TRUE"}}), "");
    EXPECT_EQ(Value("GetElementText", {{"elementId", label}}), "Bye");
    EXPECT_EQ(Value("ClearElementText", {{"elementId", label}}), "");
    EXPECT_EQ(Value("GetElementText", {{"elementId", label}}), "");

    // A real JSON boolean is accepted as well. False appends, so "100" and "5" give "1005", which
    // also shows that world text takes the same path as canvas text.
    EXPECT_EQ(Value("SetElementText", {{"elementId", score}, {"text", "5"}, {"replace", false}}), "");
    EXPECT_EQ(Value("GetElementText", {{"elementId", score}}), "1005");

    // Failures carry status 13, and the text names the object by its scene path.
    EXPECT_EQ(Run("GetElementText", {{"elementId", none}}), R"({"status":"13","value":"No text widget on /Bare"})");
    EXPECT_EQ(Run("GetElementText", QTR::Json::object()), R"({"status":"13","value":"No elementId given"})");
}

TEST_F(CommandElementTest, ReflectionServesOnlyItsAllowList) {
    auto go = rt::GameObject::Create("Switch");
    go->AddComponent<rt::Toggle>()->SetIsOn(true);
    // Both ids belong to one object: the suffix picks the Toggle component, and the bare name
    // stands for the transform. That is why the same property can succeed on one and be refused on
    // the other.
    const std::string toggle = FindByName("Switch:Toggle"), transform = FindByName("Switch");
    struct Case {
        std::string id;
        const char* type;
        const char* name;
        const char* value;
    };
    // Properties and methods are separate lists: isOn can be read as a property but not called as
    // a method, and a setter is refused under either kind.
    const Case cases[] = {
        {toggle, "property", "isOn", "True"},
        {toggle, "method0", "IsInteractable", "True"},
        {toggle, "property", "name", "Switch"},
        {transform, "property", "localPosition", "(0.00, 0.00, 0.00)"},
        {transform, "property", "isOn", "No readable property isOn on rt.Transform"},
        {toggle, "method0", "isOn", "No readable operation isOn on rt.UI.Toggle"},
        {toggle, "property", "SetIsOn", "No readable property SetIsOn on rt.UI.Toggle"},
    };
    // A refused name still answers status 0, with the refusal as its value. A client has to look
    // at the text to tell it from a result.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.name);
        EXPECT_EQ(Run("ElementReflection", {{"elementId", c.id}, {"type", c.type}, {"name", c.name}}),
                  std::string(R"({"status":"0","value":")") + c.value + "\"}");
    }
    // An unsupported request type, unlike an unlisted name, is an error with status 13.
    EXPECT_EQ(Run("ElementReflection", {{"elementId", toggle}, {"type", "method1"}, {"name", "SetIsOn"}}),
              R"({"status":"13","value":"Unsupported element request"})");
    // The lookup comes first: a bad id fails before the type is read.
    EXPECT_EQ(Run("ElementReflection", {{"elementId", "abc"}, {"type", "method1"}}),
              R"({"status":"13","value":"Could not find element abc"})");
}

TEST_F(CommandElementTest, PointerEventsReachOnlyTheElementsOwnObject) {
    auto parent = rt::GameObject::Create("Parent");
    auto parentProbe = parent->AddComponent<PointerProbe>();
    auto child = rt::GameObject::Create("Child", parent);
    auto probe = child->AddComponent<PointerProbe>();
    const std::string id = FindByName("Child");
    // Moves the frame count to 1, the "at 1" in the expected events.
    Frames(1);
    // Coordinates may be strings or numbers. The press position stays 0,0 for a plain down.
    EXPECT_EQ(Value("TouchDownElement", {{"elementId", id}, {"x", "10"}, {"y", 20}}), "");
    // Text that is not a number reads as 0 and does not fail the command.
    EXPECT_EQ(Value("TouchUpElement", {{"elementId", id}, {"x", "11.5"}, {"y", "oops"}}), "");
    // The move is answered but adds nothing to the probe, which implements no move handler.
    EXPECT_EQ(Value("TouchMoveElement", {{"elementId", id}, {"x", 1}, {"y", 2}}), "");
    // A click, unlike the down and up above, uses its own point as the press position too.
    EXPECT_EQ(Value("ClickElement", {{"elementId", id}, {"x", 3}, {"y", 4}}), "");
    EXPECT_THAT(probe->events,
                ElementsAre("down(10,20 press 0,0) at 1", "up(11.5,0 press 0,0) at 1", "click(3,4 press 3,4) at 1"));
    // The parent has the same handlers, so an event passed up the hierarchy would show here.
    EXPECT_TRUE(parentProbe->events.empty());
    // This command names no element and must leave the count at three.
    EXPECT_EQ(Value("ComplexTapElement", {{"x", 3}, {"y", 4}}), "");
    EXPECT_EQ(probe->events.size(), 3u);
}

TEST_F(CommandElementTest, AClickFlipsACanvasToggle) {
    auto go = rt::GameObject::Create("Sound");
    auto toggle = go->AddComponent<rt::Toggle>();
    // No coordinates are given: the element id is enough for a click.
    EXPECT_EQ(Value("ClickElement", {{"elementId", FindByName("Sound:Toggle")}}), "");
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(CommandElementTest, ALongClickHoldsThePointerForTheDurationOfGameTime) {
    auto go = rt::GameObject::Create("Hold");
    auto probe = go->AddComponent<PointerProbe>();
    auto request =
        Make("TouchLongClickElement", {{"elementId", FindByName("Hold")}, {"x", 5}, {"y", 6}, {"duration", "0.5"}});
    // The cast is valid because the command name given to Make selects this very class; the two
    // must change together.
    auto& longClick = static_cast<QTR::Requests::TouchLongClickElement&>(*request);
    Frames(1);
    EXPECT_EQ(longClick.State(), QTR::Requests::TouchLongClickElement::EState::STAGE_1);
    int answeredAt = 0;
    // The limit ends the loop if no answer ever comes; answeredAt then stays 0 and the check for
    // 31 fails.
    for (int frame = 0; frame < 60 && !answeredAt; ++frame) {
        // An empty result means the request is still waiting, so it is stepped again in the next
        // frame.
        if (std::optional<QTR::JobResponse> r = Step(*request)) {
            EXPECT_EQ(r->ToJsonText(), R"({"status":"0","value":""})");
            answeredAt = rt::Time::frameCount();
        } else {
            // Once the first step has pressed, the request must have left its starting stage.
            EXPECT_NE(longClick.State(), QTR::Requests::TouchLongClickElement::EState::STAGE_1);
        }
        // Time advances after the step, so the press falls in frame 1 and not in frame 2.
        Frames(1);
    }
    // Pressed in frame 1; 0.5 s is 30 frames of 1/60 s.
    EXPECT_EQ(answeredAt, 31);
    // Both events carry the same point and press position, and the release comes in the frame that
    // answers.
    EXPECT_THAT(probe->events, ElementsAre("down(5,6 press 5,6) at 1", "up(5,6 press 5,6) at 31"));
    // After answering, the request is back in its starting stage.
    EXPECT_EQ(longClick.State(), QTR::Requests::TouchLongClickElement::EState::STAGE_1);
}

// A duration no press lasts would keep the job (and every request behind it) waiting for good.
TEST_F(CommandElementTest, AHugeLongClickDurationReleasesAfterAMinuteOfGameTime) {
    auto go = rt::GameObject::Create("Hold");
    go->AddComponent<PointerProbe>();
    auto request = Make("TouchLongClickElement", {{"elementId", FindByName("Hold")}, {"duration", "1e30"}});
    // Speeds up game time so that the minute takes far fewer frames.
    rt::Time::SetTimeScale(50.0f);
    Frames(1);
    // The first step presses and must not answer yet; the time read next is the start of the hold.
    ASSERT_FALSE(Step(*request));
    const float pressedAt = rt::Time::time();
    float releasedAt = -1;
    // The negative time marks "not released yet", and the frame limit keeps a hold that never ends
    // from hanging the test.
    for (int frame = 0; frame < 20000 && releasedAt < 0; ++frame) {
        Frames(1);
        if (Step(*request)) releasedAt = rt::Time::time();
    }
    // Put back before the ASSERT below, which would otherwise leave the test with the clock still
    // scaled.
    rt::Time::SetTimeScale(1.0f);
    ASSERT_GE(releasedAt, 0.0f);
    EXPECT_GE(releasedAt - pressedAt, 60.0f);
    // The release falls on the first step past the limit, so the upper bound leaves room for a
    // long scaled frame.
    EXPECT_LT(releasedAt - pressedAt, 65.0f);
}

TEST_F(CommandElementTest, ALongClickWithoutDurationReleasesOnTheNextFrame) {
    auto go = rt::GameObject::Create("Hold");
    auto probe = go->AddComponent<PointerProbe>();
    auto request = Make("TouchLongClickElement", {{"elementId", FindByName("Hold")}});
    Frames(1);
    // Even with no duration, press and release are kept in separate frames: the first step only
    // presses.
    EXPECT_FALSE(Step(*request));
    Frames(1);
    EXPECT_TRUE(Step(*request));
    EXPECT_THAT(probe->events, ElementsAre("down(0,0 press 0,0) at 1", "up(0,0 press 0,0) at 2"));
}

TEST_F(CommandElementTest, AClickOnAScreenButtonChangesTheScreen) {
    BuildScreens({"LevelScene", "PlayScene"}, {});
    Handler<CommandTestScreen>("LevelScene")->next = "PlayScene";
    auto member = Scene::FindSceneMember("LevelScene");
    auto button = rt::GameObject::Create("btnPlay", member);
    // The handler is given by name as a string, so renaming the method would not be caught by the
    // compiler.
    ui::AddTouchItem(button, {.target = member, .onClick = "OnClickNext"});
    Scene::ChangeTo("LevelScene");
    Frames(2);
    // The starting screen must be in place first, or the later check would prove nothing about the
    // click.
    ASSERT_EQ(Current(), "LevelScene");

    const std::string id = FindByName("btnPlay:GlimUIItem");
    EXPECT_EQ(Run("ClickElement", {{"elementId", id}, {"x", 100}, {"y", 200}}), R"({"status":"0","value":""})");
    // The screen change is not finished when the click is answered; it needs some frames to
    // complete.
    Frames(3);
    EXPECT_EQ(Current(), "PlayScene");
    // The current name alone is not enough: the new screen's object must be active and the old
    // one's inactive.
    EXPECT_TRUE(Scene::FindSceneMember("PlayScene")->activeSelf());
    EXPECT_FALSE(Scene::FindSceneMember("LevelScene")->activeSelf());
}

}  // namespace
}  // namespace plk::test
