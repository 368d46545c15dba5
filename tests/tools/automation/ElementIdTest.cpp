// Element ids: the splitting rules, instance and sticky ids, and the cache of weak handles.
#include <regex>

#include "CommandTestFixture.h"
#include "runtime/canvas/Text.h"
#include "tools/automation/JobRequest.h"
#include "tools/automation/Sticky.h"

namespace plk::test {
namespace {

using QTR::ElementRef;
namespace ElementId = QTR::ElementId;
namespace Elements = QTR::Elements;

// Covers element ids from their text to the elements they name. The first test splits ids into an
// object part and a component part without an engine. The others build objects, make ids for them
// through Elements or FindByName, and look the elements up again after frames, destruction and
// rebuilding. An object without a Sticky is named by its instance id, which ends with the object;
// a Sticky's GUID lets the same id find a rebuilt object.
TEST(ElementIdSplit, ObjectAndComponentParts) {
    struct Case {
        const char* id;
        // Empty when the id holds no object part at all, as for ":" and "".
        std::optional<std::string> object;
        const char* component;
        bool hasComponent;
        bool sticky;
    };
    // The object is the first non-empty piece and the component the last, so "a:b:c" gives "a" and
    // "c", and ":Text" gives "Text" for both. An index in brackets is dropped. A colon alone is
    // enough for hasComponent; without one the component defaults to "Transform".
    const Case cases[] = {
        {"1234", "1234", "Transform", false, false},
        {"-17", "-17", "Transform", false, true},  // a minus sign reads as a stable id
        {"QTR-0a1b-ff", "QTR-0a1b-ff", "Transform", false, true},
        {"QTR-0a1b-ff:Text", "QTR-0a1b-ff", "Text", true, true},
        {"QTR-0a1b-ff:Text[2]", "QTR-0a1b-ff", "Text", true, true},
        {"Button:Text:[2]", "Button", "Text:", true, false},  // the colon before "[" is skipped
        {"Panel:", "Panel", "Panel", true, false},            // ends in a colon: the object part
        {"Panel:[0]", "Panel", "Panel", true, false},
        {"a:b:c", "a", "c", true, false},
        {":Text", "Text", "Text", true, false},
        {":", std::nullopt, "", true, false},
        {"", std::nullopt, "Transform", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ElementId::ObjectPart(c.id), c.object);
        EXPECT_EQ(ElementId::ComponentPart(c.id), c.component);
        EXPECT_EQ(ElementId::HasComponentPart(c.id), c.hasComponent);
        EXPECT_EQ(ElementId::IsSticky(c.id), c.sticky);
    }
}

class ElementIdTest : public CommandTest {};

TEST_F(ElementIdTest, InstanceIdsNameComponentsAndTransforms) {
    auto go = rt::GameObject::Create("Label");
    auto text = go->AddComponent<rt::Text>();
    EXPECT_EQ(Elements::ConstructId(ElementRef::Of(*text)), std::to_string(text->GetInstanceID()));
    // A transform goes by the instance id of its object, so a plain number can name either an
    // object or a component.
    EXPECT_EQ(Elements::ConstructId(ElementRef::TransformOf(*go)), std::to_string(go->GetInstanceID()));
    EXPECT_EQ(QTR::JobRequest::ConstructElementId(*text), std::to_string(text->GetInstanceID()));

    // Found by a search the first time, without one later.
    ElementRef found = Elements::Lookup(std::to_string(text->GetInstanceID()));
    EXPECT_EQ(found.component.get(), text.get());
    EXPECT_TRUE(Elements::Lookup(std::to_string(go->GetInstanceID())).IsTransform());
    EXPECT_EQ(&QTR::JobRequest::GetElementById(std::to_string(text->GetInstanceID())), text.get());
    // GetElementById hands out a component, so an id that names a transform throws, although
    // Lookup accepts it.
    EXPECT_THROW(QTR::JobRequest::GetElementById(std::to_string(go->GetInstanceID())), std::runtime_error);
    // The whole text has to be a number: "12x" is not read as 12.
    EXPECT_THROW(Elements::Lookup("12x"), std::runtime_error);
    EXPECT_THROW(Elements::Lookup("999999"), std::runtime_error);
}

TEST_F(ElementIdTest, StickyIdsCarryTheGuidAndTheTypeName) {
    auto go = rt::GameObject::Create("Root");
    auto child = rt::GameObject::Create("Title", go);
    auto text = child->AddComponent<rt::Text>();
    auto sticky = QTR::Sticky::Place(*child, "0123abcd-0000-4000-8000-00000000beef");
    EXPECT_EQ(sticky->Id(), "QTR-0123abcd-0000-4000-8000-00000000beef");
    EXPECT_EQ(sticky->Path(), "/Root/Title");
    EXPECT_EQ(sticky->Name(), "Title");
    // With a Sticky the number gives way to the GUID, which all elements of the object share. The
    // type name after the colon tells them apart, and the transform gets one too.
    EXPECT_EQ(Elements::ConstructId(ElementRef::Of(*text)), "QTR-0123abcd-0000-4000-8000-00000000beef:Text");
    EXPECT_EQ(Elements::ConstructId(ElementRef::TransformOf(*child)),
              "QTR-0123abcd-0000-4000-8000-00000000beef:Transform");

    // Looked up by search, also on an inactive object.
    child->SetActive(false);
    EXPECT_EQ(Elements::Lookup("QTR-0123abcd-0000-4000-8000-00000000beef:Text").component.get(), text.get());
    // A GUID without a component part means the transform.
    EXPECT_TRUE(Elements::Lookup("QTR-0123abcd-0000-4000-8000-00000000beef").IsTransform());
    // The lookup fails when either half does not match: first a known GUID without such a
    // component, then an unknown GUID.
    EXPECT_THROW(Elements::Lookup("QTR-0123abcd-0000-4000-8000-00000000beef:Image"), std::runtime_error);
    EXPECT_THROW(Elements::Lookup("QTR-ffffffff-0000-4000-8000-000000000000:Text"), std::runtime_error);
}

TEST_F(ElementIdTest, AStickyAddedAtRunTimeIsUnsafeAndGetsItsGuidOnItsFirstFrame) {
    auto go = rt::GameObject::Create("Late");
    auto sticky = go->AddComponent<QTR::Sticky>();
    // Adding the component does not make the GUID yet; until the first frame it is empty.
    EXPECT_EQ(sticky->m_sUniqueGuid, "");
    Frames(1);
    // "UNSAFE" marks a GUID made at run time, ahead of the usual 8-4-4-4-12 hex digits.
    EXPECT_TRUE(std::regex_match(sticky->Id(),
                                 std::regex("QTR-UNSAFE-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << sticky->Id();
    EXPECT_EQ(sticky->Path(), "/Late");

    // A second one refuses to give the object another id.
    auto second = go->AddComponent<QTR::Sticky>();
    Frames(1);
    // The second Sticky stays without GUID and path, so the object keeps the id it already has.
    EXPECT_EQ(second->m_sUniqueGuid, "");
    EXPECT_EQ(second->Path(), "");
}

TEST_F(ElementIdTest, CachedIdsStayValidAcrossFramesAndFailAfterADestroy) {
    auto go = rt::GameObject::Create("Label");
    auto text = go->AddComponent<rt::Text>();
    // Both ids are taken before anything is destroyed, so the later commands work from ids handed
    // out earlier.
    const std::string componentId = FindByName("Label:Text");
    const std::string transformId = FindByName("Label");
    Frames(5);
    EXPECT_EQ(Value("GetElementAttribute", {{"elementId", componentId}, {"attribute", "name"}}), "Text");
    // For a transform the name attribute is "Transform", not the object's name "Label".
    EXPECT_EQ(Value("GetElementAttribute", {{"elementId", transformId}, {"attribute", "name"}}), "Transform");

    rt::Destroy(rt::Ref<rt::Component>(text));
    Frames(1);
    EXPECT_EQ(Run("GetElementAttribute", {{"elementId", componentId}, {"attribute", "name"}}),
              R"({"status":"13","value":"Element )" + componentId + R"( no longer exists"})");
    // Only the component is gone. The id of its object keeps working until the object itself is
    // destroyed.
    EXPECT_EQ(Value("GetElementAttribute", {{"elementId", transformId}, {"attribute", "name"}}), "Transform");

    rt::Destroy(go);
    Frames(1);
    EXPECT_EQ(Run("GetElementText", {{"elementId", transformId}}),
              R"({"status":"13","value":"Element )" + transformId + R"( no longer exists"})");
}

TEST_F(ElementIdTest, AStickyObjectDestroyedAndRebuiltIsFoundAgainByItsId) {
    // The scenes bring a sticky object back with the same GUID: its id finds the new one.
    auto build = [] {
        auto go = rt::GameObject::Create("Title");
        go->AddComponent<rt::Text>()->SetText("hello");
        QTR::Sticky::Place(*go, "11111111-2222-4333-8444-555555555555");
        return go;
    };
    auto first = build();
    const std::string id = FindByName("Title:Text");
    EXPECT_EQ(id, "QTR-11111111-2222-4333-8444-555555555555:Text");
    rt::Destroy(first);
    Frames(1);
    // Nothing carries the GUID between the destroy and the rebuild, so the id fails here. Value
    // shows the failure with its status in angle brackets.
    EXPECT_EQ(Value("GetElementText", {{"elementId", id}}), "<status 13: Element " + id + " no longer exists>");
    build();
    // The new object yields the same id because the id is made of GUID and type name, with no
    // instance id in it.
    EXPECT_EQ(FindByName("Title:Text"), id);
    EXPECT_EQ(Value("GetElementText", {{"elementId", id}}), "hello");
}

TEST_F(ElementIdTest, ACachedStickyIdFindsTheRebuiltObjectWithoutANewSearch) {
    // The text differs between the two builds, so the answer shows which object the id reached.
    auto build = [](const char* text) {
        auto go = rt::GameObject::Create("Title");
        go->AddComponent<rt::Text>()->SetText(text);
        QTR::Sticky::Place(*go, "11111111-2222-4333-8444-555555555555");
        return go;
    };
    auto first = build("old");
    const std::string id = FindByName("Title:Text");
    EXPECT_EQ(Value("GetElementText", {{"elementId", id}}), "old");
    rt::Destroy(first);
    Frames(1);
    // Unlike the test above, there is no failed command and no FindByName between the rebuild and
    // the next use of the id.
    build("new");
    EXPECT_EQ(Value("GetElementText", {{"elementId", id}}), "new");
}

}  // namespace
}  // namespace plk::test
