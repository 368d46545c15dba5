/*
 * Checks that themed components follow the current theme of the shared VHTheme instance. An
 * activated component registers in the instance's themeItems and stays there while hidden;
 * SetThemeName then makes it apply its item of that name, which can change colour, sprite, offset
 * and visibility. Test objects are created inactive, given their items and only then activated,
 * since activation applies the current theme. The instance is global, so the fixture installs one
 * for each test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include "runtime/kernel/Log.h"
#include "support/EngineFixture.h"
#include "ui/VHTheme.h"
#include "ui/VHThemeBase.h"

namespace {

std::shared_ptr<rt::SpriteCollection> Atlas(const std::string& name) {
    auto c = std::make_shared<rt::SpriteCollection>(name, 64, 64, 100);
    c->AddRegion("button", {0, 0, 10, 10});
    c->AddRegion("button_alt", {10, 0, 10, 10});
    return c;
}

// Records the colours it is given and counts the OnChangeTheme messages, which reach it by name
// through the handler table.
class Tint : public rt::Component, public IThemeTint {
    RT_COMPONENT(Tint, rt::Component, "Tint")
public:
    static void BindHandlers(rt::HandlerTable& h) { h.Add("OnChangeTheme", &Tint::OnChangeTheme); }
    void SetThemeColors(rt::Color up, rt::Color down) override {
        upColor = up;
        downColor = down;
    }
    void OnChangeTheme() { ++reread; }
    rt::Color upColor, downColor;
    int reread = 0;
};

template <class Item>
std::shared_ptr<Item> MakeItem(const std::string& theme, rt::Color color, bool enabled = true, rt::Vec2 offset = {}) {
    auto i = std::make_shared<Item>();
    i->themeName = theme;
    i->color = color;
    i->enabled = enabled;
    i->offset = offset;
    return i;
}

class ThemeTest : public plk::test::EngineTest {
protected:
    std::shared_ptr<rt::SpriteCollection> day = Atlas("Day"), night = Atlas("Night"), icons = Atlas("Icons");

    void SetUp() override {
        EngineTest::SetUp();
        auto t = std::make_unique<VHTheme>();
        t->hasThemeInfos = true;
        // Position in the list pairs collections across themes: day at index 0 matches night,
        // while icons at index 1 has no partner in Night.
        t->themeInfos = {{"Day", {day, icons}}, {"Night", {night}}};
        VHTheme::SetInstance(std::move(t));
    }
    void TearDown() override {
        // Destroyed components take themselves out of the instance's themeItems, so the engine
        // goes first and the instance last.
        EngineTest::TearDown();
        VHTheme::SetInstance(nullptr);
    }
    rt::Ref<VHThemeSprite> ThemedSprite(const char* name) {
        auto go = rt::GameObject::Create(name);
        go->SetActive(false);
        go->AddComponent<rt::SpriteRenderer>(day, "button");
        auto t = go->AddComponent<VHThemeSprite>();
        auto d = MakeItem<ThemeItemSprite>("Day", {1, 1, 1, 1});
        d->collection = day;
        auto n = MakeItem<ThemeItemSprite>("Night", {0.2f, 0.2f, 0.5f, 1});
        n->collection = night;
        n->spriteName = "button_alt";
        t->themeItems = {d, n};
        return t;
    }
};

TEST_F(ThemeTest, FirstThemeIsCurrentAndASwitchRecoloursEveryItem) {
    EXPECT_EQ(VHThemeHelper::ThemeName(), "Day");
    auto a = ThemedSprite("A");
    auto b = ThemedSprite("B");
    // dontChangeSprite holds back the collection and sprite name only; the colour still follows
    // the theme.
    b->dontChangeSprite = true;
    a->gameObject().SetActive(true);
    b->gameObject().SetActive(true);
    EXPECT_EQ(a->sprite->color(), rt::Color::White());

    VHThemeHelper::SetThemeName("Night");
    for (auto t : {a, b}) EXPECT_EQ(t->sprite->color(), (rt::Color{0.2f, 0.2f, 0.5f, 1}));
    EXPECT_EQ(a->sprite->collection(), night);
    EXPECT_EQ(a->sprite->spriteName(), "button_alt");
    EXPECT_EQ(b->sprite->collection(), day);  // keeps its image
    EXPECT_EQ(a->ThemeName(), "Night");

    VHThemeHelper::SetThemeName("Day");
    EXPECT_EQ(a->sprite->collection(), day);
    EXPECT_EQ(a->sprite->spriteName(), "button_alt");  // no name given: the current one
}

TEST_F(ThemeTest, DisabledItemHidesAndSkipsColourAndOffset) {
    auto go = rt::GameObject::Create("Badge");
    go->SetActive(false);
    go->transform().SetLocalPosition({1, 1, 0});
    auto t = go->AddComponent<VHThemeDefault>();
    t->useOffset = true;
    // Offsets count from the position held before any theme: (1, 1) + (2, 0) = (3, 1) for Day, and
    // later (1, 1) + (0, 3) = (1, 4) for Dusk, not (3, 4).
    t->themeItems = {MakeItem<ThemeItem>("Day", {1, 0, 0, 1}, true, {2, 0}),
                     MakeItem<ThemeItem>("Night", {0, 1, 0, 1}, false, {5, 5}),
                     MakeItem<ThemeItem>("Dusk", {0, 1, 0, 1}, true, {0, 3})};
    go->SetActive(true);
    EXPECT_EQ(go->transform().localPosition(), (rt::Vec3{3, 1, 0}));
    // Change returns false both for a disabled item, which hides the object, and for an unknown
    // name, which leaves it as it was.
    EXPECT_FALSE(t->Change("Night"));
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->transform().localPosition(), (rt::Vec3{3, 1, 0}));
    // A hidden component still hears themes, which can show it again; offsets never add up.
    VHTheme::Instance().SetThemeName("Dusk");
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(go->transform().localPosition(), (rt::Vec3{1, 4, 0}));
    EXPECT_FALSE(t->Change("Unknown"));
    EXPECT_TRUE(go->activeSelf());
}

TEST_F(ThemeTest, SameNameDoesNothingAndLateComponentsGetTheTheme) {
    VHTheme::Instance().SetThemeName("Night");
    auto late = ThemedSprite("Late");
    // This red would survive if activation didn't apply the current theme.
    late->gameObject().GetComponent<rt::SpriteRenderer>()->SetColor({1, 0, 0, 1});  // not awake yet
    late->gameObject().SetActive(true);  // enabled after the switch: gets Night at once
    EXPECT_EQ(late->sprite->color(), (rt::Color{0.2f, 0.2f, 0.5f, 1}));
    late->sprite->SetColor({1, 0, 0, 1});
    // Setting the name that is already current applies nothing again, so the hand-set red stays.
    VHTheme::Instance().SetThemeName("Night");
    EXPECT_EQ(late->sprite->color(), (rt::Color{1, 0, 0, 1}));
    EXPECT_EQ(VHTheme::Instance().themeItems.size(), 1u);
    // Destruction has to remove the entry, or the next switch would reach a dead component.
    rt::DestroyImmediate(late->gameObjectRef());
    EXPECT_TRUE(VHTheme::Instance().themeItems.empty());
}

TEST_F(ThemeTest, ColourUpDownSetsTheTintAndAsksItToReread) {
    auto go = rt::GameObject::Create("Button");
    go->SetActive(false);
    auto tint = go->AddComponent<Tint>();
    auto t = go->AddComponent<VHThemeColorUpDown>();
    auto item = MakeItem<ThemeItemColorUpDown>("Day", {1, 0, 0, 1});
    item->downColor = {0.5f, 0, 0, 1};
    t->themeItems = {item};
    go->SetActive(true);
    EXPECT_EQ(tint->upColor, (rt::Color{1, 0, 0, 1}));
    EXPECT_EQ(tint->downColor, (rt::Color{0.5f, 0, 0, 1}));
    EXPECT_EQ(tint->reread, 1);
    // An item of the wrong kind applies only the base steps.
    t->SetThemeItems({MakeItem<ThemeItem>("Day", {0, 0, 1, 1})});
    // An item that isn't a ThemeItemColorUpDown leaves a null entry in its place: the list keeps
    // its length, and Change has to cope with the null and return false.
    EXPECT_EQ(t->themeItems.size(), 1u);
    EXPECT_FALSE(t->themeItems[0]);
    EXPECT_FALSE(t->Change("Day"));
}

TEST_F(ThemeTest, CollectionPairsAndTheirWarnings) {
    rt::LogCapture log;
    auto& theme = VHTheme::Instance();
    EXPECT_EQ(theme.GetCollection("Night", day), night);
    EXPECT_EQ(theme.GetCollection("Day", night), day);
    // An unknown theme name hands back the given collection without a warning.
    EXPECT_EQ(theme.GetCollection("Nobody", day), day);
    EXPECT_TRUE(log.texts().empty());
    // Night lists one collection only: the second pair is missing.
    EXPECT_EQ(theme.GetCollection("Night", icons), icons);
    EXPECT_EQ(log.Count("Can't find pair theme collection."), 1);
    auto stranger = Atlas("Stranger");
    // A collection that no theme lists has no index to pair, so it comes back unchanged with the
    // same warning.
    EXPECT_EQ(theme.GetCollection("Night", stranger), stranger);
    EXPECT_EQ(log.Count("Can't find pair theme collection."), 2);
    EXPECT_TRUE(theme.ContainsTheme("Night"));
    EXPECT_FALSE(theme.ContainsTheme("Dusk"));

    // This replaces the instance that `theme` refers to, so the lines below fetch it again. The
    // new one has no theme infos, which brings a different warning.
    VHTheme::SetInstance(std::make_unique<VHTheme>());
    log.Clear();
    EXPECT_EQ(VHTheme::Instance().GetCollection("Night", day), day);
    EXPECT_TRUE(log.Contains("Can't find theme item."));
    EXPECT_FALSE(VHThemeHelper::ContainsTheme("Day"));
}

TEST_F(ThemeTest, SettingsResourceAndResetBeforeAnyTheme) {
    auto t = VHTheme::FromJson(nlohmann::ordered_json::parse(
        R"({"themeInfos":[{"themeName":"Summer","collections":[]},{"themeName":"Winter"}]})"));
    // The JSON has no currentThemeName, so the first entry supplies the name.
    VHTheme::SetInstance(std::move(t));
    EXPECT_EQ(VHTheme::Instance().ThemeName(), "Summer");
    VHTheme::SetInstance(VHTheme::FromJson(nlohmann::ordered_json::parse(
        R"({"currentThemeName":"","themeInfos":[{"themeName":"Summer"}]})")));
    EXPECT_EQ(VHTheme::Instance().ThemeName(), "");  // an empty name counts as set

    rt::LogCapture log;
    auto go = rt::GameObject::Create("Plain");
    go->SetActive(false);
    auto d = go->AddComponent<VHThemeDefault>();
    // The object was never activated, so the component has received no theme name to reset to.
    d->ResetTheme();
    EXPECT_TRUE(log.Contains("ThemeName is null."));
    // Missing settings: an empty instance.
    VHTheme::SetInstance(nullptr);
    EXPECT_FALSE(VHTheme::Instance().ContainsTheme("Summer"));
    EXPECT_EQ(VHTheme::Instance().ThemeName(), "");
}

}  // namespace
