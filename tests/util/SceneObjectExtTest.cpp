/*
 * Exercises the helpers that create objects, find or add components and edit transforms, on the
 * engine that the EngineTest fixture provides. Each test builds its own small hierarchy, calls a
 * helper and then reads parents, names and child counts back from the objects themselves. Identity
 * is compared through get(), so an equal-looking second object would not pass. A Ref that is empty
 * or whose object has been destroyed reads as false.
 */
#include "support/EngineFixture.h"
#include "util/SceneObjectExt.h"
#include "util/TransformExt.h"

using namespace rt;
using Vornhale::SceneObjectExt;
using Vornhale::TransformExt;

namespace {

class Widget : public Component {
    RT_COMPONENT(Widget, Component, "Test.Widget")
};

class SceneObjectExtTest : public plk::test::EngineTest {};

TEST_F(SceneObjectExtTest, TemporaryObjectIsNamedAfterTheTypeAndSurvivesSceneChanges) {
    SceneManager::Register("First", [] {});
    SceneManager::Register("Second", [] {});
    SceneManager::LoadSceneNow("First");
    auto w = SceneObjectExt::CreateTemporaryObjectWithComponent<Widget>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->name(), "Test.Widget");
    // An ordinary object from the same scene is the control: it must be gone after the load, which
    // shows that the surviving widget was really kept through a scene change.
    auto plain = GameObject::Create("Plain");
    SceneManager::LoadSceneNow("Second");
    Frames(1);
    EXPECT_TRUE(w);
    EXPECT_FALSE(plain);

    auto parent = GameObject::Create("Parent");
    // Given a parent, the helper hangs the new object beneath it.
    auto child = SceneObjectExt::CreateTemporaryObjectWithComponent<Widget>(parent);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->gameObject().parentPtr(), parent.get());
}

TEST_F(SceneObjectExtTest, GetOrCreateComponentAddsOnlyWhenMissing) {
    auto go = GameObject::Create("A");
    auto first = SceneObjectExt::GetOrCreateComponent<Widget>(go);
    ASSERT_TRUE(first);
    EXPECT_EQ(SceneObjectExt::GetOrCreateComponent<Widget>(go).get(), first.get());
    // The count catches a second widget that was added even though the first one was returned.
    EXPECT_EQ(go->GetComponents<Widget>().size(), 1u);
    EXPECT_FALSE(SceneObjectExt::GetOrCreateComponent<Widget>(Ref<GameObject>()));
}

TEST_F(SceneObjectExtTest, NamedChildrenAreFoundByPathOrCreatedAtTheOrigin) {
    auto root = GameObject::Create("Root");
    // The root stands off the origin on purpose. A child that kept world position zero would read
    // (-5, -6, -7) locally; the expected (0, 0, 0) shows that the local position is what starts at
    // zero.
    root->transform().SetLocalPosition({5, 6, 7});
    auto panel = SceneObjectExt::CreateObjectWithName(root, "Panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentPtr(), root.get());
    EXPECT_EQ(panel->transform().localPosition(), Vec3(0, 0, 0));
    auto button = SceneObjectExt::CreateObjectWithName(panel, "Button");
    // Inactive, so the path lookup below must find hidden objects too.
    button->SetActive(false);

    EXPECT_EQ(SceneObjectExt::GetOrCreateObjectWithName(root, "Panel/Button").get(), button.get());
    // Still one child: the path was followed, and no object was made with the literal name
    // "Panel/Button".
    EXPECT_EQ(root->childCount(), 1u);
    auto made = SceneObjectExt::GetOrCreateObjectWithName(root, "Label");
    EXPECT_EQ(made->name(), "Label");
    EXPECT_EQ(made->parentPtr(), root.get());
    EXPECT_EQ(root->childCount(), 2u);
}

TEST_F(SceneObjectExtTest, TransformEditsTouchOnlyTheirCoordinates) {
    auto go = GameObject::Create("A");
    Transform& t = go->transform();
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalScale({4, 5, 6});
    // All six starting numbers differ, so a write to the wrong axis, or to scale instead of
    // position, would show.
    TransformExt::SetLocalPositionX(t, 10);
    EXPECT_EQ(t.localPosition(), Vec3(10, 2, 3));
    TransformExt::SetLocalPositionY(t, 20);
    TransformExt::SetLocalPositionZ(t, 30);
    EXPECT_EQ(t.localPosition(), Vec3(10, 20, 30));
    TransformExt::AddLocalPositionX(t, 1);
    TransformExt::AddLocalPositionY(t, -2);
    TransformExt::AddLocalPositionZ(t, 0.5f);
    EXPECT_EQ(t.localPosition(), Vec3(11, 18, 30.5f));
    TransformExt::SetLocalPositionXY(t, -1, -2);
    EXPECT_EQ(t.localPosition(), Vec3(-1, -2, 30.5f));
    TransformExt::SetLocalScaleXY(t, 7, 8);
    EXPECT_EQ(t.localScale(), Vec3(7, 8, 6));
}

TEST_F(SceneObjectExtTest, ChildComponentByPath) {
    auto root = GameObject::Create("Root");
    auto a = GameObject::Create("A", root);
    auto b = GameObject::Create("B", a);
    auto w = b->AddComponent<Widget>();
    EXPECT_EQ(TransformExt::GetChildComponentNamed<Widget>(root->transform(), "A/B").get(), w.get());
    // Two ways to get an empty result: "A" exists but carries no Widget, and "A/C" leads to no
    // object.
    EXPECT_FALSE(TransformExt::GetChildComponentNamed<Widget>(root->transform(), "A"));
    EXPECT_FALSE(TransformExt::GetChildComponentNamed<Widget>(root->transform(), "A/C"));
}

}  // namespace
