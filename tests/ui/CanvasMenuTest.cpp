/*
 * Tests opening and closing menus through a canvas manager, finding children by name, creating
 * widgets by handler name and parsing a scene list. Menus come from templates registered under
 * "UI/" and widgets from templates under "widgets/", so the fixture fills and clears the shared
 * template table around its tests. An opened menu is placed under the parent of its layer and
 * listed in that layer's open list, which closing searches. Failures are reported by an empty
 * result and a log line, so many tests capture the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "support/EngineFixture.h"
#include "ui/CanvasManager.h"
#include "ui/SceneGraph.h"
#include "ui/Widget.h"

namespace {

// Records how often Init runs and the parameters of the last run, which shows whether a reopened
// menu is initialised again.
class CountingMenu : public BaseUIMenu {
    RT_COMPONENT(CountingMenu, BaseUIMenu, "CountingMenu")
public:
    void Init(const std::vector<rt::Value>& p) override {
        ++inits;
        params = p;
    }
    int inits = 0;
    std::vector<rt::Value> params;
};

// The last argument of the macro carries a "Game." prefix. Failure messages use that full name,
// while template names are built without the prefix.
class ShopItemHandlerHandler : public rt::Component {
    RT_COMPONENT(ShopItemHandlerHandler, rt::Component, "Game.ShopItemHandlerHandler")
};
class CoinBadgeHandler : public rt::Component {
    RT_COMPONENT(CoinBadgeHandler, rt::Component, "Game.CoinBadgeHandler")
};

class CanvasMenuTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The template table and the widget cache are static and outlive a test, so entries from
        // an earlier one must not answer a lookup here.
        rt::Templates::Clear();
        Widget::resourceCache.clear();
        auto menu = [](const char* name, int layer) {
            // The factory outlives this call and so captures by value. The name is a pointer,
            // which stays valid because the callers pass string literals.
            rt::Templates::Register(std::string("UI/") + name, [name, layer] {
                auto go = rt::GameObject::Create(name);
                go->AddComponent<CountingMenu>()->uiLayer = static_cast<UILayer>(layer);
                return go;
            });
        };
        menu("Main", 0);
        menu("Dialog", 1);
        menu("Toast", 2);
        // Only layers 0 to 2 exist. The cast lets 7 through, so the menu can be built and the
        // refusal has to come from OpenUI.
        menu("Broken", 7);
        rt::Templates::Register("UI/Plain", [] { return rt::GameObject::Create("Plain"); });
        canvas = rt::GameObject::Create("Canvas")->AddComponent<CanvasManager>();
    }
    void TearDown() override {
        rt::Templates::Clear();
        // The static reference is dropped by hand, so the next test's manager does not find an
        // older one in its place.
        CanvasManager::Ins.reset();
        EngineTest::TearDown();
    }
    rt::Ref<CanvasManager> canvas;
};

TEST_F(CanvasMenuTest, LayersAreBuiltAndMenusOpenOnTheirLayer) {
    // A menu's uiLayer value is the index into both UILayerParents and OpenedUI, so Main with 0
    // and Toast with 2 land under the first and third parent.
    ASSERT_EQ(canvas->UILayerParents.size(), 3u);
    EXPECT_EQ(canvas->UILayerParents[1]->name(), "Popup");
    EXPECT_EQ(canvas->UILayerParents[2]->parent()->name(), "UI");
    EXPECT_EQ(CanvasManager::Ins, canvas);

    auto main = canvas->OpenUI("Main", {rt::Value(7)});
    auto toast = canvas->OpenUI("Toast");
    ASSERT_TRUE(main && toast);
    EXPECT_EQ(main->gameObject().parent(), canvas->UILayerParents[0]);
    EXPECT_EQ(toast->gameObject().parent(), canvas->UILayerParents[2]);
    EXPECT_EQ(main->UIID, "Main");
    EXPECT_EQ(main.As<CountingMenu>()->params.size(), 1u);
}

TEST_F(CanvasMenuTest, ReopeningReusesTheInstanceAndListsItTwice) {
    auto a = canvas->OpenUI("Dialog");
    auto b = canvas->OpenUI("Dialog");
    EXPECT_EQ(a, b);
    // Each open adds an entry even though the instance is the same, so two opens need two closes
    // to empty the list. A single close already deactivates the object, though one entry remains.
    EXPECT_EQ(canvas->OpenedUI[1].size(), 2u);
    EXPECT_EQ(a.As<CountingMenu>()->inits, 2);
    canvas->CloseUI("Dialog");
    EXPECT_EQ(canvas->OpenedUI[1].size(), 1u);
    EXPECT_FALSE(a->gameObject().activeSelf());
    canvas->OpenUI("Dialog");
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_EQ(a.As<CountingMenu>()->inits, 3);
}

TEST_F(CanvasMenuTest, CloseByNameSearchesLayersInOrder) {
    auto popup = canvas->OpenUI("Dialog");
    auto top = canvas->OpenUI("Toast");
    top->UIID = "Dialog";  // the same id on two layers
    // The search starts at the lowest layer, so the popup on layer 1 is closed before the toast on
    // layer 2, although both now answer to "Dialog".
    canvas->CloseUI("Dialog");
    EXPECT_FALSE(popup->gameObject().activeSelf());
    EXPECT_TRUE(top->gameObject().activeSelf());
    rt::LogCapture log;
    // Closing by menu does not fall back to another menu with the same id: the popup has left its
    // list, so this logs a miss although the toast is still open as "Dialog".
    canvas->CloseUI(*popup);
    EXPECT_TRUE(log.Contains("No Opened UI Name Dialog"));
    canvas->CloseUI("Nothing");
    EXPECT_TRUE(log.Contains("No Opened UI Name Nothing"));
}

TEST_F(CanvasMenuTest, ChildIndexPlacesTheMenu) {
    canvas->OpenUI("Main");
    rt::Templates::Register("UI/Second", [] {
        auto go = rt::GameObject::Create("Second");
        go->AddComponent<CountingMenu>();
        return go;
    });
    rt::LogCapture log;
    // Index 0 puts the new menu before Main, which was opened first. Opened again without an index
    // it goes last, which with two siblings is index 1.
    auto second = canvas->OpenUI("Second", {}, 0);
    EXPECT_EQ(second->gameObject().GetSiblingIndex(), 0);
    EXPECT_TRUE(log.Contains("OverrideIndex 0"));
    canvas->OpenUI("Second");
    EXPECT_EQ(second->gameObject().GetSiblingIndex(), 1);
}

TEST_F(CanvasMenuTest, UnknownBrokenOrPlainTemplatesAreRefused) {
    rt::LogCapture log;
    // Broken and Plain get as far as building an object before they are refused. Comparing the
    // number of root objects shows that OpenUI destroys what it built.
    const size_t roots = rt::AllRootObjects().size();
    EXPECT_FALSE(canvas->OpenUI("Nope"));
    EXPECT_FALSE(canvas->OpenUI("Broken"));
    EXPECT_FALSE(canvas->OpenUI("Plain"));
    // A name that climbs out of the "UI/" prefix is refused, although it ends in the name of a
    // registered template.
    EXPECT_FALSE(canvas->OpenUI("../Main"));
    EXPECT_EQ(log.Count("CanvasManager.OpenUI : no menu template UI/Nope"), 1);
    EXPECT_TRUE(log.ContainsPart("has no layer 7"));
    EXPECT_TRUE(log.ContainsPart("is not a menu"));
    EXPECT_EQ(rt::AllRootObjects().size(), roots);  // nothing left behind
    EXPECT_TRUE(canvas->LoadedUI.empty());
    for (const auto& layer : canvas->OpenedUI) EXPECT_TRUE(layer.empty());
}

TEST_F(CanvasMenuTest, OnlyOneSurvivingManager) {
    auto first = rt::GameObject::Create("Keep");
    // The flag has to be set before the component wakes, so the object is inactive while it is
    // added. The fixture's own manager already holds Ins, which is why Ins is cleared before this
    // one is activated.
    first->SetActive(false);
    first->AddComponent<CanvasManager>()->dontDestroyOnLoad = true;
    CanvasManager::Ins.reset();
    first->SetActive(true);
    auto ins = CanvasManager::Ins;
    auto second = rt::GameObject::Create("Extra");
    second->SetActive(false);
    second->AddComponent<CanvasManager>()->dontDestroyOnLoad = true;
    second->SetActive(true);
    // The check comes after a frame, which gives the removal of the duplicate time to take effect.
    // A reference to a destroyed object then tests as false.
    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(CanvasManager::Ins, ins);
}

TEST_F(CanvasMenuTest, DeepChildSearches) {
    auto root = rt::GameObject::Create("Root");
    auto panel = rt::GameObject::Create("Panel", root);
    auto buttonA = rt::GameObject::Create("BtnPlay", panel);
    auto deep = rt::GameObject::Create("btnShop", buttonA);
    auto other = rt::GameObject::Create("Other", root);
    auto deeper = rt::GameObject::Create("BTNQuit", other);
    auto prefix = rt::GameObject::Create("Buttons", root);
    // Names are compared without regard to case but in full, so "BTNSHOP" finds btnShop two levels
    // below the panel.
    EXPECT_EQ(TransformFindExtensions::FindDeepChild(*root, "BTNSHOP"), deep);
    EXPECT_FALSE(TransformFindExtensions::FindDeepChild(*root, "Btn"));   // a prefix is no hit
    EXPECT_FALSE(TransformFindExtensions::FindDeepChild(*root, "Root"));  // the parent is not tested
    // A hit ends the descent on its branch: btnShop under BtnPlay is left out, while BTNQuit is
    // found because its parent Other does not match. "Buttons" does not start with "btn" and is no
    // hit either.
    const auto found = TransformFindExtensions::FindDeepChildsWithStartName(*root, "btn");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], buttonA);  // its own matching child is not searched
    EXPECT_EQ(found[1], deeper);
    EXPECT_TRUE(TransformFindExtensions::FindDeepChildsWithStartName(*root, "zzz").empty());
    (void)prefix;
}

TEST_F(CanvasMenuTest, WidgetFactoryByHandlerName) {
    // The suffix "Handler" is removed even when it is doubled, so this type and one with a single
    // suffix both lead to a plain template name.
    EXPECT_EQ(Widget::TemplateName("ShopItemHandlerHandler"), "ShopItem");
    int built = 0;
    rt::Templates::Register("widgets/ShopItem", [&built] {
        ++built;
        auto go = rt::GameObject::Create("ShopItem");
        go->transform().SetPosition({4, 4, 4});
        go->AddComponent<ShopItemHandlerHandler>();
        return go;
    });
    rt::Templates::Register("widgets/CoinBadge", [] { return rt::GameObject::Create("Empty"); });
    auto w = Widget::Create<ShopItemHandlerHandler>();
    ASSERT_TRUE(w);
    // The template puts the object at (4, 4, 4), so a zero position shows that Create resets it.
    EXPECT_EQ(w->transform().position(), (rt::Vec3{0, 0, 0}));
    EXPECT_FALSE(w->gameObject().parent());
    rt::LogCapture log;
    // The template exists but its object lacks the requested component, a different failure from
    // the missing template tested below.
    EXPECT_FALSE(Widget::Create<CoinBadgeHandler>());
    EXPECT_TRUE(log.Contains("Widget.Create Fail : Game.CoinBadgeHandler"));
    rt::Templates::Clear();
    EXPECT_FALSE(Widget::Create<CountingMenu>());
    EXPECT_TRUE(log.ContainsPart("no widget template widgets/CountingMenu"));
}

class SceneGraphTest : public plk::test::EngineTest {};

TEST_F(SceneGraphTest, ReadsGoodListsAndRefusesBadOnes) {
    using VHCommon::SceneGraph;
    // Accepted input is wider than what is written: the unknown key is dropped, and a null or
    // absent list becomes an empty one. ToJson then writes all three keys for both entries.
    auto good = SceneGraph::Parse(
        R"({"uScenes":[{"name":"Main","scenes":["LevelScene","PlayScene"],"popups":["ReadyPopup"],"extra":1},)"
        R"({"name":"Loading","scenes":null}]})");
    ASSERT_TRUE(good);
    ASSERT_EQ(good->uScenes.size(), 2u);
    EXPECT_EQ(good->uScenes[0].popups, std::vector<std::string>{"ReadyPopup"});
    EXPECT_TRUE(good->uScenes[1].scenes.empty());
    EXPECT_EQ(good->ToJson(),
              R"({"uScenes":[{"name":"Main","scenes":["LevelScene","PlayScene"],"popups":["ReadyPopup"]},)"
              R"({"name":"Loading","scenes":[],"popups":[]}]})");
    auto empty = SceneGraph::Parse(R"({"uScenes":[]})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->uScenes.empty());

    rt::LogCapture log;
    EXPECT_FALSE(SceneGraph::Parse("{\n  \"uScenes\": [\n  oops"));
    EXPECT_TRUE(log.ContainsPart("SceneGraph JsonDeserializationException : "));
    EXPECT_TRUE(log.ContainsPart(" on Line:3  Col:"));
    // These are all valid JSON with a wrong shape: a list at the top, an object or a string where
    // a list belongs, a number as a name or a list item, and a bare string as a scene entry. The
    // log is cleared in each round so that an earlier message cannot satisfy the check.
    for (const char* wrong : {R"([1,2])", R"({"uScenes":{"name":"Main"}})", R"({"uScenes":[{"name":5}]})",
                              R"({"uScenes":[{"name":"Main","scenes":"LevelScene"}]})",
                              R"({"uScenes":[{"name":"Main","popups":[1]}]})", R"({"uScenes":["Main"]})"}) {
        log.Clear();
        EXPECT_FALSE(SceneGraph::Parse(wrong)) << wrong;
        EXPECT_TRUE(log.ContainsPart("SceneGraph JsonDeserializationException : ")) << wrong;
    }
}

TEST_F(SceneGraphTest, ShippedListAndMissingResource) {
    // The resource roots are global, so the list is kept here and put back in the last line.
    auto saved = rt::Resources::Roots();
    rt::Resources::SetRoots({std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
    auto g = VHCommon::SceneGraph::Get();
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->uScenes.empty());
    rt::Resources::SetRoots({std::string(PLK_TEST_SOURCE_DIR) + "/no-such-folder"});
    rt::LogCapture log;
    EXPECT_FALSE(VHCommon::SceneGraph::Get());
    EXPECT_TRUE(log.Contains("SceneGraph.txt is not exist"));
    rt::Resources::SetRoots(saved);
}

}  // namespace
