// The page source: which objects become nodes, their attributes in order, and names made safe.
#include <pugixml.hpp>

#include "CommandTestFixture.h"
#include "runtime/canvas/Image.h"
#include "runtime/canvas/Text.h"
#include "runtime/canvas/Toggle.h"
#include "runtime/render/SpriteRenderer.h"
#include "tools/automation/Requests.h"
#include "tools/automation/Sticky.h"

namespace plk::test {
namespace {

using QTR::Requests::PageSource;

// Builds small object trees and compares the page source command's XML with the expected text,
// then sends awkward names the same way. A name reaches the document in two forms: ElementName
// turns it into a valid tag, while the name and xpath attributes keep it as it is, apart from what
// XML can't carry. The exact comparison pins attribute order and spacing; the tests of odd names
// load the result again with pugixml, since a client has to be able to parse it.
class PageSourceTest : public CommandTest {};

TEST_F(PageSourceTest, DescribesCanvasObjectsAndTheirAncestorsOnly) {
    // A world-space root without canvas parts: no node of its own, the canvas hangs on the root.
    auto world = rt::GameObject::Create("World");
    // World gets no node, yet it still opens the xpath of everything below it, as in
    // /World/Canvas.
    world->AddComponent<rt::SpriteRenderer>();
    auto canvas = MakeCanvas(world);
    auto plain = MakeRect(canvas, "Plain", 0, 0, 10, 10);  // index 0, not described
    // The y in bounds is counted from the top: on the 1280-high canvas, 1280 - 200 - 80 = 1000.
    // The second pair is the size, not the opposite corner.
    auto play = MakeRect(canvas, "Play Button (1)", 100, 200, 300, 80);
    play->AddComponent<rt::Image>();
    auto caption = MakeRect(play, "Caption", 0, 0, 300, 80);
    caption->AddComponent<rt::Text>()->SetText("Play");
    auto toggle = MakeRect(canvas, "Sound", 20, 40, 60, 60);
    toggle->AddComponent<rt::Toggle>();
    // A fixed id keeps the expected text constant. It is shown behind the prefix QTR-, while
    // objects without one have an empty resource-id.
    QTR::Sticky::Place(*toggle, "01234567-89ab-4cde-8f01-23456789abcd");
    auto off = MakeRect(canvas, "Hidden", 0, 0, 10, 10);
    off->AddComponent<rt::Image>();
    MakeRect(off, "Inner", 0, 0, 5, 5)->AddComponent<rt::Text>();
    // Inner is active itself but disappears together with its parent.
    off->SetActive(false);
    auto holder = MakeRect(canvas, "Holder", 0, 0, 10, 10);  // not described; its child is
    // With no node for Holder, Deep hangs directly under Canvas in the XML, but its xpath still
    // names Holder and its index 0 is its place among Holder's children. Its y is 1280 - 2 - 4 =
    // 1274.
    MakeRect(holder, "Deep", 1, 2, 3, 4)->AddComponent<rt::Image>();
    auto hiddenRoot = rt::GameObject::Create("HiddenRoot");
    hiddenRoot->AddComponent<rt::Canvas>();
    hiddenRoot->SetActive(false);
    // Overlay gets index 1: World is 0, and the inactive HiddenRoot created between them isn't
    // counted.
    auto second = MakeCanvas();  // the second active root
    second->SetName("Overlay");

    const std::string expected =
        "<hierarchy>"
        R"x(<Canvas class="SceneObject" package="SceneObject" isQTR="true" name="Canvas" xpath="/World/Canvas" index="0" resource-id="" enabled="true" displayed="true" bounds="[0,0][720,1280]" clickable="false" checkable="false">)x"
        R"x(<Play.Button..1. class="SceneObject" package="SceneObject" isQTR="true" name="Play Button (1)" xpath="/World/Canvas/Play Button (1)" index="1" resource-id="" enabled="true" displayed="true" bounds="[100,1000][300,80]" clickable="false" checkable="false">)x"
        R"x(<Caption class="SceneObject" package="SceneObject" isQTR="true" name="Caption" xpath="/World/Canvas/Play Button (1)/Caption" index="0" resource-id="" enabled="true" displayed="true" bounds="[100,1000][300,80]" clickable="false" checkable="false"/>)x"
        "</Play.Button..1.>"
        R"x(<Sound class="SceneObject" package="SceneObject" isQTR="true" name="Sound" xpath="/World/Canvas/Sound" index="2" resource-id="QTR-01234567-89ab-4cde-8f01-23456789abcd" enabled="true" displayed="true" bounds="[20,1180][60,60]" clickable="true" checkable="true"/>)x"
        R"x(<Deep class="SceneObject" package="SceneObject" isQTR="true" name="Deep" xpath="/World/Canvas/Holder/Deep" index="0" resource-id="" enabled="true" displayed="true" bounds="[1,1274][3,4]" clickable="false" checkable="false"/>)x"
        "</Canvas>"
        R"x(<Overlay class="SceneObject" package="SceneObject" isQTR="true" name="Overlay" xpath="/Overlay" index="1" resource-id="" enabled="true" displayed="true" bounds="[0,0][720,1280]" clickable="false" checkable="false"/>)x"
        "</hierarchy>";
    EXPECT_EQ(Value("PageSource"), expected);
}

TEST(PageSourceNames, AwkwardNamesBecomeValidElementNames) {
    // An invalid character gives one dot whatever its length, as the two-byte multiplication sign
    // shows, while each byte that is no UTF-8 gives its own. An underscore goes in front when the
    // result could not start a name: (Clone) turns into .Clone. and then _.Clone. with the
    // underscore.
    const std::pair<const char*, const char*> cases[] = {
        {"Panel", "Panel"},
        {"btn_ok-2.v:x", "btn_ok-2.v:x"},  // valid names stay as they are
        {"Item (Clone)", "Item..Clone."},
        {"(Clone)", "_.Clone."},
        {"2ndRow", "_2ndRow"},
        {"-dash", "_-dash"},
        {"a<b>&\"c'", "a.b...c."},
        {"tab\there", "tab.here"},
        {"", "_"},
        {"\xed\x95\x9c\xea\xb8\x80", "\xed\x95\x9c\xea\xb8\x80"},  // Hangul letters are name characters
        {"bad\xff\xfe", "bad.."},                                  // bytes that are no UTF-8
        {"2\xc3\x97"
         "3",
         "_2.3"},  // a multiplication sign is none
    };
    for (const auto& [name, element] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PageSource::ElementName(name), element);
        // And the document reads back with the true name intact.
        pugi::xml_document doc;
        pugi::xml_node node = doc.append_child(PageSource::ElementName(name).c_str());
        node.append_attribute("name") = name;
        std::ostringstream text;
        // Raw format without a declaration writes the bare element, with no line breaks or
        // indentation added.
        doc.save(text, "", pugi::format_raw | pugi::format_no_declaration);
        pugi::xml_document back;
        const std::string xml = text.str();
        if (std::string(name).find('\xff') != std::string::npos) continue;  // not well-formed text to begin with
        ASSERT_TRUE(back.load_string(xml.c_str())) << xml;
        EXPECT_STREQ(back.first_child().attribute("name").value(), name);
    }
}

TEST_F(PageSourceTest, ObjectsWithAwkwardNamesStillGiveADocument) {
    auto canvas = MakeCanvas();
    canvas->SetName("1st <Canvas> & \"friends\"");
    const std::string xml = Value("PageSource");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    // Five dots follow Canvas: for the closing bracket, a space, the ampersand, a space and the
    // quote.
    EXPECT_STREQ(doc.child("hierarchy").first_child().name(), "_1st..Canvas.....friends.");
    EXPECT_STREQ(doc.child("hierarchy").first_child().attribute("name").value(), "1st <Canvas> & \"friends\"");
}

TEST_F(PageSourceTest, ControlCharactersAndBrokenUtf8InNamesBecomeDotsInTheAttributes) {
    auto canvas = MakeCanvas();
    // The literal is split because the hex escape would otherwise swallow the b. \xc3 opens a
    // two-byte character that the bracket can't continue, so only \xc3 becomes a dot and the
    // bracket stays.
    canvas->SetName(std::string("a\x01" "b\xff\xc3(c)\x7f\u00e9"));
    const std::string xml = Value("PageSource");
    // pugixml writes a control character as a numeric reference, and XML 1.0 forbids that one, so
    // names have to be cleaned before they reach the writer.
    EXPECT_EQ(xml.find("&#"), std::string::npos) << xml;
    EXPECT_EQ(xml.find('\xff'), std::string::npos) << xml;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    const pugi::xml_node node = doc.child("hierarchy").first_child();
    // \x7f is a legal XML 1.0 character and is therefore kept.
    EXPECT_STREQ(node.attribute("name").value(), "a.b..(c)\x7f\u00e9");
    EXPECT_EQ(std::string(node.attribute("xpath").value()).find('\x01'), std::string::npos);
    EXPECT_NE(std::string(node.attribute("xpath").value()).find("a.b..(c)"), std::string::npos);
}

}  // namespace
}  // namespace plk::test
