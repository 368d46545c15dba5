// Element facts: paths, screen rectangles, displayed and enabled.
#include "CommandTestFixture.h"
#include "runtime/canvas/Image.h"
#include "runtime/canvas/Text.h"
#include "runtime/canvas/Toggle.h"
#include "runtime/render/Camera.h"

namespace plk::test {
namespace {

using QTR::Element;
using QTR::ElementRef;

// Builds small object trees and checks what Element reports about them, either by calling its
// functions directly or by sending attribute, location and size commands with an id from
// FindByName. An ElementRef stands for one component or for the object's transform, and several
// facts differ between the two. Objects are placed with y up, while the reported rectangles
// measure y down from the top of a 720 x 1280 screen, so expected values are flipped.
class ElementFactsTest : public CommandTest {};

TEST_F(ElementFactsTest, PathsEndWithTheObjectAndTheTypeName) {
    auto root = rt::GameObject::Create("Root");
    auto panel = rt::GameObject::Create("Panel", root);
    auto image = panel->AddComponent<rt::Image>();
    auto same = rt::GameObject::Create("Text", panel);
    auto text = same->AddComponent<rt::Text>();
    // A component adds a colon and its type name to the object's path; a transform adds nothing.
    EXPECT_EQ(Element::ConstructXPath(ElementRef::Of(*image)), "/Root/Panel:Image");
    EXPECT_EQ(Element::ConstructXPath(ElementRef::TransformOf(*panel)), "/Root/Panel");
    // When the object's name equals the type name, the type is left out and only the colon
    // remains. Without that colon the path would read as the transform's.
    EXPECT_EQ(Element::ConstructXPath(ElementRef::Of(*text)), "/Root/Panel/Text:");
    EXPECT_EQ(Element::GetName(ElementRef::Of(*text)), "Text");
    EXPECT_EQ(Element::GetClassName(ElementRef::Of(*text)), "rt.UI.Text");
    EXPECT_EQ(Element::GetClassName(ElementRef::TransformOf(*panel)), "rt.Transform");
}

TEST_F(ElementFactsTest, CanvasRectanglesAreTopLeftPixelsAndDisplayedOnlyWhollyOnScreen) {
    auto canvas = MakeCanvas();
    struct Case {
        const char* name;
        float x, y, w, h;  // lower-left corner, y up
        float topY;        // the expected y from the top
        bool displayed;
    };
    // The expected top is 1280 - (y + h): "inside" gives 1280 - (200 + 50) = 1030 and "pastTop"
    // gives 1280 - (1250 + 40) = -10. Touching the borders still counts as displayed, but crossing
    // one does not: "pastRight" ends at 500 + 300 = 800, beyond 720.
    const Case cases[] = {
        {"inside", 100, 200, 300, 50, 1280 - 250, true}, {"edges", 0, 0, 720, 1280, 0, true},
        {"pastRight", 500, 200, 300, 50, 1030, false},   {"pastTop", 10, 1250, 40, 40, -10, false},
        {"belowBottom", 10, -5, 40, 40, 1245, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto go = MakeRect(canvas, c.name, c.x, c.y, c.w, c.h);
        auto image = go->AddComponent<rt::Image>();
        const QTR::ScreenRect r = Element::ConstructScreenRect(ElementRef::Of(*image));
        EXPECT_FLOAT_EQ(r.x, c.x);
        EXPECT_FLOAT_EQ(r.y, c.topY);
        EXPECT_FLOAT_EQ(r.width, c.w);
        EXPECT_FLOAT_EQ(r.height, c.h);
        EXPECT_EQ(Element::DetermineDisplayed(ElementRef::Of(*image)), c.displayed);
    }
    // Wholly on screen but switched off: not displayed.
    auto hidden = MakeRect(canvas, "hidden", 100, 100, 10, 10);
    hidden->SetActive(false);
    EXPECT_FALSE(Element::DetermineDisplayed(ElementRef::TransformOf(*hidden)));
}

TEST_F(ElementFactsTest, LocationAndSizeAnswerWholeNumbersAsTexts) {
    // The fractions are chosen to tell cutting from rounding: 10.75 has to answer 10 and 30.9 has
    // to answer 30, where rounding would give 11 and 31.
    auto go = MakeRect(MakeCanvas(), "Box", 10.75f, 20.5f, 30.9f, 40.2f);
    const std::string id = FindByName("Box");
    // y from the top: 1280 - (20.5 + 40.2) = 1219.3
    EXPECT_EQ(Run("GetElementLocation", {{"elementId", id}}),
              R"({"status":"0","value":{"x":"10","y":"1219","z":"0"}})");
    EXPECT_EQ(Run("GetElementSize", {{"elementId", id}}),
              R"({"status":"0","value":{"width":"30","height":"40","depth":"0"}})");
}

TEST_F(ElementFactsTest, WorldObjectsArePlacedThroughTheCameraThatDrawsThem) {
    // Orthographic size 5 on a 1280-pixel-high screen: 128 pixels a unit, the origin at the
    // screen's centre.
    auto cam = rt::GameObject::Create("cam");
    cam->AddComponent<rt::Camera>();
    auto thing = rt::GameObject::Create("Thing");
    thing->transform().SetPosition({1, 2, 0});
    const QTR::ScreenRect r = Element::ConstructScreenRect(ElementRef::TransformOf(*thing));
    // One unit right of the centre is 360 + 128 = 488, and two units up is 640 - 2 * 128 = 384
    // from the top.
    EXPECT_FLOAT_EQ(r.x, 360 + 128);
    EXPECT_FLOAT_EQ(r.y, 640 - 256);
    // An object without a rectangle is a point of no size, and it still counts as displayed while
    // that point is on the screen.
    EXPECT_FLOAT_EQ(r.width, 0);
    EXPECT_FLOAT_EQ(r.height, 0);
    EXPECT_TRUE(Element::DetermineDisplayed(ElementRef::TransformOf(*thing)));

    thing->transform().SetPosition({3, 0, 0});  // 360 + 384 = 744: right of the screen
    EXPECT_FALSE(Element::DetermineDisplayed(ElementRef::TransformOf(*thing)));
}

TEST_F(ElementFactsTest, EnabledFollowsTheSwitchOfSwitchableComponents) {
    auto go = MakeRect(MakeCanvas(), "Toggle", 0, 0, 10, 10);
    auto toggle = go->AddComponent<rt::Toggle>();
    // The selector with a colon picks the Toggle component, the bare name picks the object's
    // transform. The two ids lead to different answers for "enabled".
    const std::string id = FindByName("Toggle:Toggle");
    const std::string transform = FindByName("Toggle");
    EXPECT_EQ(Value("GetElementAttribute", {{"elementId", id}, {"attribute", "enabled"}}), "true");
    toggle->SetEnabled(false);
    EXPECT_EQ(Value("GetElementAttribute", {{"elementId", id}, {"attribute", "enabled"}}), "false");
    // Switching the component off leaves its transform enabled, and below, the component itself
    // still counts as displayed.
    EXPECT_EQ(Value("GetElementAttribute", {{"elementId", transform}, {"attribute", "enabled"}}), "true");
    EXPECT_EQ(Value("GetElementAttribute", {{"elementId", id}, {"attribute", "displayed"}}), "true");
    EXPECT_EQ(Value("GetElementAttribute", {{"elementId", id}, {"attribute", "selected"}}), "false");
    EXPECT_EQ(Value("GetElementAttribute", {{"elementId", id}, {"attribute", "className"}}), "rt.UI.Toggle");
    // An unknown attribute fails with status 13 instead of answering an empty value.
    EXPECT_EQ(Run("GetElementAttribute", {{"elementId", id}, {"attribute", "colour"}}),
              R"({"status":"13","value":"Unsupported element request"})");
}

}  // namespace
}  // namespace plk::test
