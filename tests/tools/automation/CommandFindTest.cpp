// FindElement: each strategy, one element and several, and the failures' texts.
#include "CommandTestFixture.h"
#include "runtime/canvas/Image.h"
#include "runtime/canvas/Text.h"
#include "tools/automation/Sticky.h"

namespace plk::test {
namespace {

// Runs FindElement against a small scene and compares the complete JSON answers. SetUp builds Root
// with a tagged Panel that holds an Image, a Label with a Text below it, and a second, inactive
// Label directly under Root. Find sends the request and Id builds the expected answer from an
// instance id. The element cache outlives a single request, so the tests compare its size before
// and after a search and not with a fixed number.
class CommandFindTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        root = rt::GameObject::Create("Root");
        panel = rt::GameObject::Create("Panel", root);
        panel->SetTag("Finish");
        image = panel->AddComponent<rt::Image>();
        label = rt::GameObject::Create("Label", panel);
        text = label->AddComponent<rt::Text>();
        twin = rt::GameObject::Create("Label", root);
        twin->AddComponent<rt::Text>();
        // The twin shares its name and component class with the first label and differs in being
        // inactive, which is what shows how each search treats inactive objects.
        twin->SetActive(false);
    }
    // "multiple" is sent as the string "true" and left out entirely for a single search, so the
    // default is tested as well.
    static std::string Find(const std::string& strategy, const std::string& selector, bool multiple = false) {
        QTR::Json p = {{"strategy", strategy}, {"selector", selector}};
        if (multiple) p["multiple"] = "true";
        return Run("FindElement", std::move(p));
    }
    // Ids travel as strings: Id(42) gives {"status":"0","value":{"ELEMENT":"42"}}.
    static std::string Id(int instance) {
        return R"({"status":"0","value":{"ELEMENT":")" + std::to_string(instance) + R"("}})";
    }
    rt::Ref<rt::GameObject> root, panel, label, twin;
    rt::Ref<rt::Image> image;
    rt::Ref<rt::Text> text;
};

TEST_F(CommandFindTest, OneElementByEachStrategy) {
    // Without a part after the colon the answer is the object's own id; with one, as in the next
    // line, it is the component's.
    EXPECT_EQ(Find("name", "Panel"), Id(panel->GetInstanceID()));
    EXPECT_EQ(Find("name", "Panel:Image"), Id(image->GetInstanceID()));
    EXPECT_EQ(Find("name", "Panel:Image"), Id(image->GetInstanceID()));  // the same id again
    EXPECT_EQ(Find("tag name", "Finish:Image"), Id(image->GetInstanceID()));
    EXPECT_EQ(Find("xpath", "/Root/Panel/Label:Text"), Id(text->GetInstanceID()));
    // An id can be narrowed to a component in the same way as a name.
    EXPECT_EQ(Find("id", std::to_string(label->GetInstanceID()) + ":Text"), Id(text->GetInstanceID()));
    EXPECT_EQ(Find("class name", "Text"), Id(text->GetInstanceID()));  // the active one
    // A class is found by its full type name as well as by the short one used above.
    EXPECT_EQ(Find("class name", "rt.UI.Image"), Id(image->GetInstanceID()));
}

TEST_F(CommandFindTest, AFoundElementIsCachedUnderItsId) {
    const size_t before = QTR::Elements::CacheSize();
    Find("name", "Panel:Image");
    EXPECT_EQ(QTR::Elements::CacheSize(), before + 1);
    // The cached entry must lead back to the very same component, not merely to one of the same
    // class.
    EXPECT_EQ(QTR::Elements::Lookup(std::to_string(image->GetInstanceID())).component.get(), image.get());
}

TEST_F(CommandFindTest, StickyObjectsAnswerTheirStableId) {
    // Once placed, the stable id replaces the instance number in answers.
    QTR::Sticky::Place(*label, "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
    EXPECT_EQ(Find("name", "Label:Text"),
              R"({"status":"0","value":{"ELEMENT":"QTR-aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee:Text"}})");
    // The answer can be sent back as a selector and yields itself, so a client can keep it in
    // place of an instance number.
    EXPECT_EQ(Find("id", "QTR-aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee:Text"),
              R"({"status":"0","value":{"ELEMENT":"QTR-aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee:Text"}})");
}

TEST_F(CommandFindTest, FailuresAnswerTheirTexts) {
    struct Case {
        const char* strategy;
        const char* selector;
        const char* value;
    };
    // Where the selector has no component part, the text names Transform as the thing looked for.
    // A lone colon gives an empty object name and an empty component name.
    const Case cases[] = {
        {"xpath", "/Root/Nothing", "Could not find <Transform> on </Root/Nothing>"},
        {"name", "Panel:Text", "Could not find <Text> on <Panel>"},
        {"name", "Ghost", "Could not find <Transform> on <Ghost>"},
        {"name", ":", "Could not find <> on <>"},
        {"class name", "Text:Text", "Find strategy type class name cannot have component part: Text:Text"},
        {"class name", "NoSuchClass", "FindElement - no component class named NoSuchClass"},
        {"css selector", "Panel", "Find strategy type unsupported: css selector"},
        {"", "Panel", "Find strategy type unsupported: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.strategy) + " " + c.selector);
        EXPECT_EQ(Find(c.strategy, c.selector), std::string(R"({"status":"13","value":")") + c.value + "\"}");
    }
}

TEST_F(CommandFindTest, SeveralElementsAreTransformsAndNotCached) {
    // Active or not, in scene order.
    EXPECT_EQ(Find("name", "Label", true), R"({"status":"0","value":[{"ELEMENT":")" +
                                               std::to_string(label->GetInstanceID()) + R"("},{"ELEMENT":")" +
                                               std::to_string(twin->GetInstanceID()) + R"("}]})");
    // Finding nothing is a success with an empty list here, while a single search for a missing
    // name fails with status 13.
    EXPECT_EQ(Find("name", "Nobody", true), R"({"status":"0","value":[]})");
    // One match still comes as a list.
    EXPECT_EQ(Find("tag name", "Finish", true),
              R"({"status":"0","value":[{"ELEMENT":")" + std::to_string(panel->GetInstanceID()) + R"("}]})");
    // One entry per component of the class: the inactive twin is not listed.
    label->AddComponent<rt::Text>();
    // The label now has two Text components, so its entry appears twice, and each time with the
    // object's id, not the component's.
    const std::string l = R"({"ELEMENT":")" + std::to_string(label->GetInstanceID()) + "\"}";
    EXPECT_EQ(Find("class name", "Text", true), R"({"status":"0","value":[)" + l + "," + l + "]}");

    // Searches for several elements must leave the cache as it was, unlike the single search
    // tested above.
    const size_t before = QTR::Elements::CacheSize();
    Find("name", "Label", true);
    EXPECT_EQ(QTR::Elements::CacheSize(), before);

    // A component part, an id and a path are each refused with their own text when several
    // elements are asked for.
    EXPECT_EQ(
        Find("name", "Label:Text", true),
        R"({"status":"13","value":"FindElement - Multiple strategy does not currently support component selection"})");
    EXPECT_EQ(Find("id", "12", true),
              R"({"status":"13","value":"FindElement - You cannot find multiple of the same id"})");
    EXPECT_EQ(Find("xpath", "/Root", true),
              R"({"status":"13","value":"FindElement - Do not currently support xpath"})");
    EXPECT_EQ(Find("link text", "x", true), R"({"status":"13","value":"Find strategy type unsupported: link text"})");
}

}  // namespace
}  // namespace plk::test
