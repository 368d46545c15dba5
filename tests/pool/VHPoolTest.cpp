/*
 * Checks the object pool, which builds objects from registered templates and reuses them, and a
 * simpler recycler that works without it. An object passes from GetItem to its user, back through
 * Abandon, and is free again only once the pool's routine has taken a step, which is why the tests
 * run a frame between giving back and asking again. The pool, the templates and the resource roots
 * are global, so the fixture resets them around each test. The settings are read when the pool is
 * first used, so they have to be in place before that.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pool/ObjectRecycler.h"
#include "pool/VHPool.h"
#include "runtime/store/Resources.h"
#include "support/EngineFixture.h"

using rt::GameObject;
using rt::Ref;

namespace {

// Counts the runs of the "spark" factory. If it stays the same over a request, the object was
// reused.
int g_built = 0;

// A pooled view with a counter of its wakes, to tell created objects from reused ones.
class PoolView : public VHRecycler {
    // Having a type of its own lets the tests look up these objects by class, both in the pool and
    // in the whole scene.
    RT_COMPONENT(PoolView, VHRecycler, "Test.PoolView")
public:
    int enables = 0;

protected:
    void OnEnable() override { ++enables; }
};

class VHPoolTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The roots must be saved before they are replaced, or TearDown would restore the empty
        // list to later tests.
        saved_ = rt::Resources::Roots();
        rt::Resources::SetRoots({});  // no settings object: an empty pool
        VHPool::Reset();
        g_built = 0;
        // The factory gives its object a name unlike the template's, so a result called "spark"
        // shows that the pool renamed it.
        rt::Templates::Register("spark", [] {
            ++g_built;
            auto go = GameObject::Create("spark-template-name");
            go->AddComponent<PoolView>();
            return go;
        });
        // A template with no recycler component, for the error case.
        rt::Templates::Register("plain", [] { return GameObject::Create("plain"); });
    }
    void TearDown() override {
        // The pool is dropped while the engine is still up, before the templates and roots it
        // draws on are changed.
        VHPool::Reset();
        rt::Templates::Clear();
        rt::Resources::SetRoots(saved_);
        EngineTest::TearDown();
    }
    std::vector<std::string> saved_;
};

}  // namespace

// Names are looked up in lower case, so the three spellings share one list, but a new object is
// named as its caller wrote it.
TEST_F(VHPoolTest, MixedCaseNamesShareOneTemplateAndListAndKeepTheCallersSpelling) {
    auto a = VHPool::GetItem("Spark");
    auto b = VHPool::GetItem("spark");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Spark");
    EXPECT_EQ(b->name(), "spark");
    EXPECT_EQ(VHPool::Count("SPARK"), 2u);
    EXPECT_TRUE(VHPool::Contains("sPaRk"));
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(VHPool::IsOccupied(a));
}

TEST_F(VHPoolTest, GivenBackObjectIsReusedOnlyAfterTheRoutinesNextStep) {
    auto first = VHPool::GetItem("spark");
    Frames(1);  // the routine is past its first (waiting) step
    // Giving back hides the object at once but only marks it ABANDONED. The routine later turns
    // that into PREPARED, the state in which it can be handed out.
    VHPool::Abandon(first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->GetComponent<VHRecycler>()->State, RECYCLE_STATE::ABANDONED);

    // Same frame: a second object is made.
    auto second = VHPool::GetItem("spark");
    EXPECT_FALSE(second == first);
    EXPECT_EQ(g_built, 2);

    // Next frame: the first one is free again and is handed out before any newer one.
    VHPool::Abandon(second);
    // One step of the routine frees both objects, although they were given back in different
    // frames.
    Frames(1);
    EXPECT_EQ(first->GetComponent<VHRecycler>()->State, RECYCLE_STATE::PREPARED);
    auto third = VHPool::GetItem("spark");
    EXPECT_TRUE(third == first);
    auto fourth = VHPool::GetItem("spark");
    EXPECT_TRUE(fourth == second);
    // Four requests, two objects built: the last two were both served from the list.
    EXPECT_EQ(g_built, 2);
}

// The list keeps creation order. With 1 and 3 free, the next request gets 1. Once 0 is back as
// well, it goes out before 3, which has been free for longer. Object 2 stays in use throughout.
TEST_F(VHPoolTest, FreeObjectsAreHandedOutInCreationOrderWhateverOrderTheyCameBack) {
    std::vector<Ref<GameObject>> got;
    for (int i = 0; i < 4; ++i) got.push_back(VHPool::GetItem("spark"));
    VHPool::Abandon(got[3]);
    VHPool::Abandon(got[1]);
    Frames(1);
    EXPECT_TRUE(VHPool::GetItem("spark") == got[1]);
    VHPool::Abandon(got[0]);
    Frames(1);
    EXPECT_TRUE(VHPool::GetItem("spark") == got[0]);
    EXPECT_TRUE(VHPool::GetItem("spark") == got[3]);
    EXPECT_EQ(VHPool::Count("spark"), 4u);
    EXPECT_EQ(VHPool::GetItem("spark")->name(), "spark");  // all in use: a fifth one
    EXPECT_EQ(VHPool::Count("spark"), 5u);
}

// Here the object comes back before the routine has got past its opening wait. One frame must
// still be enough to free it.
TEST_F(VHPoolTest, GivenBackRightAfterTheFirstUseWaitsForTheRoutinesFirstRealStep) {
    auto a = VHPool::GetItem("spark");  // first use: the routine starts and waits one frame
    VHPool::Abandon(a);
    Frames(1);
    EXPECT_TRUE(VHPool::GetItem("spark") == a);
}

TEST_F(VHPoolTest, UsingItemsListsGivenBackObjectsUntilTheRoutineFreesThem) {
    auto a = VHPool::GetItem("spark");
    auto b = VHPool::GetItem("spark");
    VHPool::Abandon(a);
    // Both are listed, since an object given back counts as in use until the routine has freed it.
    EXPECT_EQ(VHPool::GetUsingItems("spark").size(), 2u);
    Frames(1);
    auto using1 = VHPool::GetUsingItems("spark");
    ASSERT_EQ(using1.size(), 1u);
    EXPECT_TRUE(using1[0] == b);
    // The same list can be asked for by component type instead of by name.
    EXPECT_EQ(VHPool::GetUsingItems<PoolView>().size(), 1u);
    EXPECT_TRUE(VHPool::GetUsingItems("unknown").empty());
}

TEST_F(VHPoolTest, FreeObjectActivatedBySomeoneElseIsNeitherReusedNorFree) {
    auto a = VHPool::GetItem("spark");
    VHPool::Abandon(a);
    Frames(1);
    // The object is still marked PREPARED, but now it is active. Being free takes both the mark
    // and being inactive, otherwise the pool would hand out an object that somebody else is
    // showing.
    a->SetActive(true);  // not through the pool
    EXPECT_EQ(VHPool::GetUsingItems("spark").size(), 1u);
    auto b = VHPool::GetItem("spark");
    EXPECT_FALSE(b == a);
}

TEST_F(VHPoolTest, WarmUpCreatesMissingObjectsNumberedFromZeroInactiveAndFree) {
    VHPool::GetItem("spark");
    VHPool::GetItem("spark");
    // The number is the total wanted, not how many to add: with 2 in the list, 5 creates 3. Their
    // suffixes start at 0 whatever the list already holds.
    VHPool::WarmUpItem("spark", 5);
    ASSERT_EQ(VHPool::Count("spark"), 5u);
    // Passing true includes inactive objects, without which the three warmed-up ones would not be
    // found.
    auto all = rt::FindObjectsOfType<PoolView>(true);
    std::vector<std::string> names;
    for (auto& v : all) names.push_back(v->name());
    EXPECT_EQ(names, (std::vector<std::string>{"spark", "spark", "spark_0", "spark_1", "spark_2"}));
    for (size_t i = 2; i < all.size(); ++i) {
        EXPECT_FALSE(all[i]->gameObject().activeSelf());
        EXPECT_TRUE(all[i]->IsPrepared());
    }
    // Free at once, without waiting for the routine.
    auto next = VHPool::GetItem("spark");
    // A reused object keeps the name it was created with, so the caller sees "spark_0" and not the
    // name it asked for.
    EXPECT_EQ(next->name(), "spark_0");

    // Asking for as many as there are, or fewer, neither adds nor removes anything.
    VHPool::WarmUpItem("spark", 5);
    VHPool::WarmUpItem("spark", 3);
    EXPECT_EQ(VHPool::Count("spark"), 5u);
}

TEST_F(VHPoolTest, GetItemPlacesTheObjectUnderTheParentKeepingItsWorldPosition) {
    auto parent = GameObject::Create("Board");
    parent->transform().SetLocalPosition({10, 0, 0});
    auto a = VHPool::GetItem("spark", parent);
    // The object stays at world x = 0 under a parent at x = 10, so its local x becomes 0 - 10 =
    // -10. A caller that wants it at the parent's origin has to set the local position itself.
    EXPECT_TRUE(a->parent() == parent);
    EXPECT_FLOAT_EQ(a->transform().position().x, 0.0f);
    EXPECT_FLOAT_EQ(a->transform().localPosition().x, -10.0f);
}

TEST_F(VHPoolTest, ClearDestroysEveryObjectAndForgetsEveryTemplate) {
    auto held = VHPool::GetItem("spark");
    VHPool::WarmUpItem("spark", 3);
    // Objects still in use go too. The pool forgets them immediately, while a reference held
    // outside turns empty only when the frame ends.
    VHPool::Clear();
    EXPECT_FALSE(VHPool::Contains("spark"));
    EXPECT_EQ(VHPool::Count("spark"), 0u);
    Frames(1);  // destroys are carried out at the end of the frame
    EXPECT_FALSE(held);
    EXPECT_TRUE(rt::FindObjectsOfType<PoolView>(true).empty());
    // The name is looked up again on the next request.
    EXPECT_TRUE(VHPool::GetItem("spark"));
}

// Unlike Clear, this empties the lists but leaves the names known.
TEST_F(VHPoolTest, ClearPoolKeepsTheTemplates) {
    VHPool::GetItem("spark");
    VHPool::ClearPool();
    EXPECT_TRUE(VHPool::Contains("spark"));
    EXPECT_EQ(VHPool::Count("spark"), 0u);
}

TEST_F(VHPoolTest, UnknownTemplateIsAnErrorNamingItAndGivesNone) {
    rt::LogCapture log;
    EXPECT_FALSE(VHPool::GetItem("Ghost"));
    // Comparing the whole log shows that one request gives exactly one error, with the name in
    // lower case.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"VHPool : no template for ghost (ghost)"}));
    // A failed request does not register the name, and warming it up afterwards creates nothing.
    EXPECT_FALSE(VHPool::Contains("ghost"));
    VHPool::WarmUpItem("ghost", 3);
    EXPECT_EQ(VHPool::Count("ghost"), 0u);
}

TEST_F(VHPoolTest, SecondGiveBackIsIgnoredWithAWarning) {
    auto a = VHPool::GetItem("spark");
    VHPool::Abandon(a);
    // The capture starts after the first, valid return, so the warning can only come from the
    // second.
    rt::LogCapture log;
    VHPool::Abandon(a);
    EXPECT_TRUE(log.Contains("VHPool.Abandon : spark is not handed out; ignored"));
    Frames(1);
    // One owner only: the object comes back once, the next request builds a new one.
    auto b = VHPool::GetItem("spark");
    auto c = VHPool::GetItem("spark");
    EXPECT_TRUE(b == a);
    EXPECT_FALSE(c == a);
    // Given back after the routine freed it: still not handed out, still ignored.
    VHPool::Abandon(c);
    Frames(1);
    // Drops the earlier messages so that the count of 1 belongs to the last call alone.
    log.Clear();
    VHPool::Abandon(c);
    EXPECT_EQ(log.Count("VHPool.Abandon : spark is not handed out; ignored"), 1);
    // The refused return must not set the state back to ABANDONED.
    EXPECT_EQ(c->GetComponent<VHRecycler>()->State, RECYCLE_STATE::PREPARED);
}

TEST_F(VHPoolTest, ObjectWithoutRecyclerIsRefused) {
    auto stray = GameObject::Create("Stray");
    rt::LogCapture log;
    VHPool::Abandon(stray);
    EXPECT_FALSE(VHPool::IsOccupied(stray));
    // Abandon and IsOccupied log the same error, one each, and the object is left as it was.
    EXPECT_EQ(log.Count("Can't manage SceneObject - Stray"), 2);
    EXPECT_TRUE(stray->activeSelf());
}

TEST_F(VHPoolTest, TemplateWithoutRecyclerStillPoolsWithAnError) {
    rt::LogCapture log;
    auto a = VHPool::GetItem("plain");
    ASSERT_TRUE(a);
    EXPECT_TRUE(log.ContainsPart("has no VHRecycler"));
    // The missing component is reported, but unlike the stray object above this one is accepted
    // back and reused.
    VHPool::Abandon(a);
    Frames(1);
    EXPECT_TRUE(VHPool::GetItem("plain") == a);
}

TEST_F(VHPoolTest, RecyclingSurvivesAnEngineReset) {
    auto a = VHPool::GetItem("spark");
    // The pool itself is not reset here. It has to cope with a list whose object is destroyed and
    // get its routine going again, or b would never become free.
    rt::Engine::Reset();  // stops every routine, destroys every object
    auto b = VHPool::GetItem("spark");
    VHPool::Abandon(b);
    Frames(1);
    EXPECT_TRUE(VHPool::GetItem("spark") == b);
}

TEST_F(VHPoolTest, GetMoldRegistersTheNameEvenWhenTheTemplateIsAbsent) {
    VHPool& pool = VHPool::Instance();
    // GetMold looks for the template exactly as spelt, but files the result under the lower-case
    // name. The empty result is kept, so later requests for "spark" fail although a template of
    // that name exists.
    EXPECT_EQ(pool.GetMold("Spark"), "");  // "Spark" as spelt is no registered template
    EXPECT_TRUE(VHPool::Contains("spark"));
    EXPECT_FALSE(VHPool::GetItem("spark"));
    EXPECT_EQ(pool.GetMold("plain"), "plain");
}

// --- the settings object --------------------------------------------------------------------

class VHPoolSettingsTest : public VHPoolTest {
protected:
    void UseSettings(const std::string& json) {
        // The process id and the test name keep tests that run at the same time out of each
        // other's directories.
        dir_ = std::string(PLK_TEST_BINARY_DIR) + "/pool-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir_);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the pool can read it.
        std::ofstream(dir_ + "/VHPoolSetting.json") << json;
        rt::Resources::SetRoots({dir_});
    }
    void TearDown() override {
        // The base class restores the old roots first, so the directory is no longer in use when
        // it is deleted.
        VHPoolTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(VHPoolSettingsTest, StartupListIsRegisteredOnceAndNotAgainAfterClear) {
    rt::Templates::Register("fx/burn", [] {
        auto go = GameObject::Create("burn");
        go->AddComponent<VHRecycler>();
        return go;
    });
    rt::Templates::Register("Glow", [] {
        auto go = GameObject::Create("glow");
        go->AddComponent<VHRecycler>();
        return go;
    });
    UseSettings(R"({"templates": ["Glow", "missing"], "templatePath": "fx"})");
    // Of the two listed names only the one with a template is registered. "burn" is not listed, so
    // it stays unknown until it is first asked for.
    EXPECT_TRUE(VHPool::Contains("glow"));
    EXPECT_FALSE(VHPool::Contains("missing"));
    EXPECT_FALSE(VHPool::Contains("burn"));
    EXPECT_TRUE(VHPool::GetItem("Burn"));  // found under templatePath + "/" + lower-case name
    EXPECT_TRUE(VHPool::GetItem("GLOW"));

    // Clear does not read the startup list again. "Glow" was reachable only through that list,
    // since a request searches in lower case, while "burn" is found again through the path.
    VHPool::Clear();
    EXPECT_FALSE(VHPool::Contains("glow"));
    EXPECT_FALSE(VHPool::GetItem("glow"));  // fx/glow does not exist
    EXPECT_TRUE(VHPool::GetItem("burn"));
}

TEST_F(VHPoolSettingsTest, DuplicateNamesButForCaseKeepTheFirstAndLogAnError) {
    for (const char* n : {"Glow", "glow", "other"})
        rt::Templates::Register(n, [] {
            auto go = GameObject::Create("x");
            go->AddComponent<VHRecycler>();
            return go;
        });
    UseSettings(R"({"templates": ["Glow", "glow", "other"]})");
    // The capture has to be in place before Instance, because the duplicate is reported while the
    // pool is being set up.
    rt::LogCapture log;
    VHPool::Instance();
    EXPECT_TRUE(log.Contains("VHPool : duplicate template name - glow"));
    EXPECT_TRUE(VHPool::Contains("other"));
    // Both spellings fold to "glow", and the entry still points to the first template listed.
    EXPECT_EQ(VHPool::Instance().GetMold("glow"), "Glow");
    // The recycling routine started all the same.
    auto a = VHPool::GetItem("other");
    VHPool::Abandon(a);
    Frames(1);
    EXPECT_TRUE(VHPool::GetItem("other") == a);
}

TEST_F(VHPoolTest, ShippedSettingsObjectNamesTheStartupTemplates) {
    // Reads the real resources and checks only the shape of the settings, not whether each listed
    // template exists.
    rt::Resources::SetRoots({std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
    auto s = rt::Resources::LoadSettings("VHPoolSetting");
    ASSERT_TRUE(s.contains("templates") && s["templates"].is_array());
    EXPECT_FALSE(s["templates"].empty());
    EXPECT_TRUE(s["templatePath"].is_string());
}

// --- the plain recycler ---------------------------------------------------------------------

TEST_F(VHPoolTest, PlainRecyclerHandsOutInactiveInstancesAndGrowsWhenAllAreInUse) {
    auto parent = GameObject::Create("Holder");
    ObjectRecycler r;
    r.Init("spark", 2, parent);
    ASSERT_EQ(r.objectList.size(), 2u);
    EXPECT_FALSE(r.objectList[0]->activeSelf());
    EXPECT_TRUE(r.objectList[1]->parent() == parent);
    std::vector<std::pair<int, int>> events;
    // The listener is added after Init, so filling the list leaves no event behind.
    r.onObjectRecyclerChanged.push_back([&](int32_t available, int32_t total) { events.emplace_back(available, total); });

    auto a = r.nextFree();
    auto b = r.nextFree();
    auto c = r.nextFree();  // every instance active: one more
    EXPECT_TRUE(a == r.objectList[0]);
    EXPECT_TRUE(b == r.objectList[1]);
    EXPECT_EQ(r.objectList.size(), 3u);
    // This recycler has no routine: a freed object can be handed out again at once, with no frame
    // in between.
    r.freeObject(b);
    EXPECT_TRUE(r.nextFree() == b);
    r.freeAll();
    // Pairs of free and total: two requests leave 1 and then 0 of 2, the third grows the list to 3
    // with none free, freeing b gives 1 and taking it again 0. freeAll hides every object but
    // sends no event.
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{1, 2}, {0, 2}, {0, 3}, {1, 3}, {0, 3}}));
    EXPECT_FALSE(c->activeSelf());
}
