#include <cmath>
#include <string>
#include <vector>

#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Physics.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

class PhysicsTest : public plk::test::EngineTest {
protected:
    static Ref<BoxCollider> Box(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}, int layer = 0,
                                const Ref<GameObject>& parent = {}) {
        auto go = GameObject::Create(name, parent);
        go->transform().SetPosition(pos);
        go->SetLayer(layer);
        return go->AddComponent<BoxCollider>(size);
    }
    // Straight into the screen, from z = -10.
    static Ray Forward(float x = 0, float y = 0) { return Ray({x, y, -10}, {0, 0, 1}); }
    static std::string FirstName(const Ray& r, float maxDistance = Physics::kInfinity,
                                 int mask = Physics::kDefaultRaycastLayers) {
        auto hit = Physics::Raycast(r, maxDistance, mask);
        return hit ? hit->gameObject()->name() : "none";
    }
    static std::vector<std::string> AllNames(const Ray& r, int mask = Physics::kAllLayers) {
        std::vector<std::string> out;
        for (auto& h : Physics::RaycastAll(r, Physics::kInfinity, mask)) out.push_back(h.gameObject()->name());
        return out;
    }
};

}  // namespace

TEST_F(PhysicsTest, LayerMaskSelectsByTheObjectsLayer) {
    Box("L5", {0, 0, 1}, {1, 1, 1}, 5);
    Box("L0", {0, 0, 2}, {1, 1, 1}, 0);
    Box("Ignore", {0, 0, 3}, {1, 1, 1}, Physics::kIgnoreRaycastLayer);
    struct Case {
        int mask;
        const char* first;
    } cases[] = {
        {Physics::kAllLayers, "L5"},   {1 << 0, "L0"}, {Physics::kDefaultRaycastLayers, "L5"},
        {1 << Physics::kIgnoreRaycastLayer, "Ignore"}, {0, "none"}, {~(1 << 5), "L0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstName(Forward(), Physics::kInfinity, c.mask), c.first) << c.mask;
    // The default mask leaves the "Ignore Raycast" layer out of every hit list too.
    std::vector<std::string> names;
    for (auto& h : Physics::RaycastAll(Forward())) names.push_back(h.gameObject()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"L5", "L0"}));
}

TEST_F(PhysicsTest, MaximumDistanceIsInclusiveAndTheHitDescribesTheEnteredFace) {
    Box("Far", {0, 0, 5});
    const Ray r({0.2f, 0.1f, 0}, {0, 0, 1});
    EXPECT_FALSE(Physics::Raycast(r, 4.49f));
    auto hit = Physics::Raycast(r, 4.5f);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->distance, 4.5f);
    EXPECT_EQ(hit->point, (Vec3{0.2f, 0.1f, 4.5f}));
    EXPECT_EQ(hit->normal, (Vec3{0, 0, -1}));
    EXPECT_TRUE(Physics::RaycastAll(r, 4.49f).empty());
    EXPECT_FALSE(Physics::Raycast(r, -1));
    EXPECT_FALSE(Physics::Raycast(r, NAN));
}

TEST_F(PhysicsTest, DisabledCollidersAndInactiveObjectsAreNotHit) {
    auto parent = GameObject::Create("Parent");
    auto box = Box("Child", {0, 0, 0}, {1, 1, 1}, 0, parent);
    Box("Behind", {0, 0, 4});
    EXPECT_EQ(FirstName(Forward()), "Child");

    box->SetEnabled(false);
    EXPECT_EQ(FirstName(Forward()), "Behind");
    EXPECT_FALSE(box->Raycast(Forward()));
    box->SetEnabled(true);
    EXPECT_EQ(FirstName(Forward()), "Child");

    parent->SetActive(false);
    EXPECT_EQ(FirstName(Forward()), "Behind");
    parent->SetActive(true);
    EXPECT_EQ(FirstName(Forward()), "Child");

    Destroy(parent);  // deferred: still hit until the end of the frame
    EXPECT_EQ(FirstName(Forward()), "Child");
    Frames(1);
    EXPECT_EQ(FirstName(Forward()), "Behind");
    EXPECT_EQ(Physics::colliderCount(), 1u);
}

TEST_F(PhysicsTest, AllHitsAreSortedNearestFirstAndTiesKeepEnableOrder) {
    Box("Z5", {0, 0, 5});
    Box("Z1", {0, 0, 1});
    Box("Z3", {0, 0, 3});
    Box("Z3b", {0, 0, 3});
    Box("Aside", {5, 0, 0});
    auto hits = Physics::RaycastAll(Forward());
    std::vector<std::string> names;
    for (size_t i = 0; i < hits.size(); ++i) {
        names.push_back(hits[i].gameObject()->name());
        if (i > 0) {
            EXPECT_LE(hits[i - 1].distance, hits[i].distance);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Z1", "Z3", "Z3b", "Z5"}));
    EXPECT_EQ(FirstName(Forward()), "Z1");

    // The buffer form reuses the caller's vector and gives the same list.
    std::vector<RaycastHit> buffer(7);
    EXPECT_EQ(Physics::RaycastAll(Forward(), buffer), 4u);
    EXPECT_EQ(buffer[2].gameObject()->name(), "Z3b");
}

TEST_F(PhysicsTest, WorldTransformOfTheObjectAndItsParentsPlacesTheBox) {
    auto parent = GameObject::Create("Parent");
    parent->transform().SetLocalScale({4, 1, 1});
    parent->transform().SetPosition({10, 0, 0});
    auto box = Box("Wide", {10, 0, 0}, {1, 1, 1}, 0, parent);  // local position 0
    box->SetCenter({0.25f, 0, 0});  // local: world x 10 + 4 * (0.25 +- 0.5) = 9 .. 13
    EXPECT_EQ(FirstName(Forward(12.9f)), "Wide");
    EXPECT_EQ(FirstName(Forward(9.1f)), "Wide");
    EXPECT_EQ(FirstName(Forward(8.9f)), "none");
    EXPECT_EQ(FirstName(Forward(13.1f)), "none");

    // Moving the parent is seen by the next cast.
    parent->transform().SetPosition({0, 0, 0});
    EXPECT_EQ(FirstName(Forward(12.9f)), "none");
    EXPECT_EQ(FirstName(Forward(2.9f)), "Wide");

    // Rotation: a thin bar turned 45 degrees in front covers (0.6, 0.6) but not (0.4, -0.4).
    auto bar = Box("Bar", {0, 0, -5}, {3, 0.2f, 1});
    bar->transform().SetLocalEulerAngles({0, 0, 45});
    EXPECT_EQ(FirstName(Forward(0.6f, 0.6f)), "Bar");
    EXPECT_EQ(FirstName(Forward(0.4f, -0.4f)), "Wide");
    const Bounds b = bar->bounds();
    EXPECT_NEAR(b.extents.x, (1.5f + 0.1f) * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(b.center.z, -5.f, 1e-5f);

    // Re-parenting under a moved parent moves the box with it.
    auto holder = GameObject::Create("Holder");
    holder->transform().SetPosition({50, 0, 0});
    bar->gameObject().SetParent(holder, false);
    EXPECT_EQ(FirstName(Forward(50.6f, 0.6f)), "Bar");
}

TEST_F(PhysicsTest, ButtonsSharingParentsFollowEveryAncestor) {
    auto screen = GameObject::Create("Screen");
    auto panel = GameObject::Create("Panel", screen);
    auto a = Box("A", {0, 0, 0}, {1, 1, 1}, 0, panel);
    auto b = Box("B", {3, 0, 0}, {1, 1, 1}, 0, panel);
    EXPECT_EQ(FirstName(Forward(0, 0)), "A");
    EXPECT_EQ(FirstName(Forward(3, 0)), "B");

    screen->transform().SetPosition({0, 10, 0});  // the grandparent moves both
    EXPECT_EQ(FirstName(Forward(0, 0)), "none");
    EXPECT_EQ(FirstName(Forward(3, 10)), "B");
    EXPECT_EQ(FirstName(Forward(0, 10)), "A");

    panel->transform().SetLocalScale({2, 2, 2});  // the panel grows: A now spans -1..1
    EXPECT_EQ(FirstName(Forward(0.9f, 10)), "A");
    EXPECT_EQ(FirstName(Forward(6, 10)), "B");

    // A leaves the panel for the scene root, keeping its world place; then the old parents go.
    a->gameObject().SetParent({});
    EXPECT_EQ(FirstName(Forward(0.9f, 10)), "A");
    DestroyImmediate(screen);
    EXPECT_EQ(FirstName(Forward(6, 10)), "none");
    EXPECT_EQ(FirstName(Forward(0.9f, 10)), "A");
    EXPECT_EQ(Physics::colliderCount(), 1u);
}

TEST_F(PhysicsTest, RaysStartingInsideOrPointingAwayMissAndBadRaysFindNothing) {
    Box("Big", {0, 0, 0}, {4, 4, 4});
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1})));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, -10}, {0, 0, -1})));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, -10}, {0, 0, 0})));
    EXPECT_FALSE(Physics::Raycast(Ray({NAN, 0, -10}, {0, 0, 1})));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, -10}, {0, INFINITY, 1})));
    EXPECT_TRUE(Physics::Raycast(Ray({0, 0, -10}, {0, 0, 3})));  // any length of direction
}

TEST_F(PhysicsTest, FlattenedObjectsAreStillHitOnTheirPlane) {
    auto box = Box("Flat", {0, 0, 2});
    box->transform().SetLocalScale({1, 1, 0});
    auto hit = Physics::Raycast(Forward());
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 12.f, 1e-4f);
    box->SetSize({1, 1, 0});
    box->transform().SetLocalScale({1, 1, 1});
    EXPECT_TRUE(Physics::Raycast(Forward()));
}

TEST_F(PhysicsTest, TriggersAreHitUnlessQueriesSkipThem) {
    auto trigger = Box("Trigger", {0, 0, 0});
    trigger->SetIsTrigger(true);
    Box("Solid", {0, 0, 3});
    EXPECT_EQ(FirstName(Forward()), "Trigger");
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(FirstName(Forward()), "Solid");
    EXPECT_EQ(AllNames(Forward()), (std::vector<std::string>{"Solid"}));
}

TEST_F(PhysicsTest, OwnColliderCastIgnoresOthersAndLayers) {
    auto front = Box("Front", {0, 0, 0});
    auto back = Box("Back", {0, 0, 5}, {1, 1, 1}, Physics::kIgnoreRaycastLayer);
    auto hit = back->Raycast(Forward(), 100000000.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, Ref<Collider>(back));
    EXPECT_FLOAT_EQ(hit->distance, 14.5f);
    // "Anything in front?" check with a distance just short of the button.
    EXPECT_EQ(FirstName(Forward(), hit->distance - 0.01f, Physics::kAllLayers), "Front");
    front->SetEnabled(false);
    EXPECT_EQ(FirstName(Forward(), hit->distance - 0.01f, Physics::kAllLayers), "none");
}

TEST_F(PhysicsTest, HitsCarryTheObjectAndItsTag) {
    auto area = Box("PlayArea", {0, 0, 0}, {10, 10, 0.1f});
    area->gameObject().SetTag("_PlayTouchArea");
    auto hits = Physics::RaycastAll(Forward(1, 1));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].gameObject()->CompareTag("_PlayTouchArea"));
    EXPECT_EQ(hits[0].transform(), &area->transform());
    DestroyImmediate(area->gameObjectRef());
    EXPECT_EQ(hits[0].gameObject(), nullptr);  // a kept hit reads as none once its collider is gone
}

TEST_F(PhysicsTest, CircleCollidersAreTwoDimensionalAndOutsideThreeDimensionalCasts) {
    auto go = GameObject::Create("Bubble");
    go->transform().SetPosition({1, 1, 0});
    go->transform().SetLocalScale({2, 2, 1});
    auto circle = go->AddComponent<CircleCollider2D>(0.5f);
    EXPECT_FLOAT_EQ(circle->worldRadius(), 1.f);
    EXPECT_TRUE(circle->OverlapPoint({1.9f, 1}));
    EXPECT_FALSE(circle->OverlapPoint({2.1f, 1}));
    EXPECT_FALSE(Physics::Raycast(Forward(1, 1)));
    circle->SetEnabled(false);
    EXPECT_FALSE(circle->OverlapPoint({1, 1}));
    circle->SetRadius(-3);
    EXPECT_EQ(circle->radius(), 0.f);
}

// Casts in a frame where nothing moved reuse the previous checks; a change of shape, trigger
// flag or a new collider in between must still be seen by the very next cast.
TEST_F(PhysicsTest, RepeatedCastsSeeShapeTriggerAndNewColliderChanges) {
    auto a = Box("A", {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(FirstName(Forward(0.9f)), "none");
    EXPECT_EQ(FirstName(Forward(0.9f)), "none");
    a->SetSize({2, 2, 2});
    EXPECT_EQ(FirstName(Forward(0.9f)), "A");

    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(FirstName(Forward(0)), "A");
    a->SetIsTrigger(true);
    EXPECT_EQ(FirstName(Forward(0)), "none");
    Physics::SetQueriesHitTriggers(true);
    EXPECT_EQ(FirstName(Forward(0)), "A");
    EXPECT_EQ(FirstName(Forward(0)), "A");

    Box("Near", {0, 0, -5}, {1, 1, 1});
    EXPECT_EQ(FirstName(Forward(0)), "Near");
}

// A cast that skips triggers never looks at them, so a trigger that moved before it must still
// be brought up to date by the next cast that counts triggers, even if nothing moved in between.
TEST_F(PhysicsTest, CastSkippingTriggersDoesNotVouchForAMovedTrigger) {
    auto zone = Box("Zone", {0, 0, 0});
    zone->SetIsTrigger(true);
    EXPECT_EQ(FirstName(Forward(0)), "Zone");
    zone->transform().SetPosition({50, 0, 0});
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(FirstName(Forward(0)), "none");
    Physics::SetQueriesHitTriggers(true);
    EXPECT_EQ(FirstName(Forward(0)), "none");
    EXPECT_EQ(FirstName(Forward(50)), "Zone");
    std::vector<std::string> expected{"Zone"};
    EXPECT_EQ(AllNames(Forward(50)), expected);
}

// A box that only slides takes the short refresh; it must answer exactly as a box built at the
// new spot does (same distance, point and normal to the bit), under a turned, scaled parent too.
TEST_F(PhysicsTest, ASlidingBoxIsHitExactlyWhereAFreshBoxWouldBe) {
    auto panel = GameObject::Create("Panel");
    panel->transform().SetLocalScale({1.5f, 0.75f, 2});
    panel->transform().SetLocalEulerAngles({10, 20, 30});
    for (const Ref<GameObject>& parent : {Ref<GameObject>{}, panel}) {
        auto slider = Box("Slider", {0.3f, 0.1f, 0}, {1, 1, 1}, 0, parent);
        Physics::Raycast(Forward());  // builds its cache where it was made
        for (int step = 1; step <= 3; ++step) {
            const Vec3 local{4.0f + 0.01f * step, 2.0f, 0.25f};
            slider->transform().SetLocalPosition(local);
            const Vec3 at = slider->transform().position();
            const Ray ray(at + Vec3{0.05f, 0.02f, -10}, Vec3{0.002f, 0.001f, 1});
            auto moved = Physics::Raycast(ray);
            auto fresh = GameObject::Create("Fresh", parent);
            fresh->transform().SetLocalPosition(local);
            fresh->SetLayer(Physics::kIgnoreRaycastLayer);  // outside the default mask
            auto freshBox = fresh->AddComponent<BoxCollider>(Vec3{1, 1, 1});
            auto reference = freshBox->Raycast(ray);
            ASSERT_TRUE(moved && reference) << "step " << step;
            EXPECT_EQ(moved->gameObject()->name(), "Slider");
            EXPECT_EQ(moved->distance, reference->distance);
            EXPECT_EQ(moved->point, reference->point);
            EXPECT_EQ(moved->normal, reference->normal);
            DestroyImmediate(fresh);
        }
        DestroyImmediate(slider->gameObjectRef());
    }
}

// Many boxes: a cast must still find one that moved far from its neighbours, one that slid to
// another place in the registry when an earlier one left, and one whose shape grew.
TEST_F(PhysicsTest, CastsOverManyBoxesFollowMovesRemovalsAndShapes) {
    std::vector<Ref<BoxCollider>> boxes;
    for (int i = 0; i < 100; ++i) boxes.push_back(Box("B" + std::to_string(i), {i * 2.0f, 0, 0}));
    EXPECT_EQ(FirstName(Forward(0)), "B0");
    EXPECT_EQ(FirstName(Forward(198)), "B99");
    EXPECT_EQ(FirstName(Forward(0, 50)), "none");

    boxes[3]->transform().SetPosition({0, 50, -1});  // from the first run of boxes to nowhere near it
    EXPECT_EQ(FirstName(Forward(0, 50)), "B3");
    EXPECT_EQ(FirstName(Forward(6)), "none");

    // Leaving shifts every later entry by one; the last box is still found, and so is a box
    // moved in the same frame as the removal.
    boxes[0]->SetEnabled(false);
    boxes[98]->transform().SetPosition({-40, 0, 0});
    EXPECT_EQ(FirstName(Forward(0)), "none");
    EXPECT_EQ(FirstName(Forward(198)), "B99");
    for (int i = 1; i < 98; ++i) {
        if (i != 3) {
            EXPECT_EQ(FirstName(Forward(i * 2.0f)), "B" + std::to_string(i));
        }
    }
    EXPECT_EQ(FirstName(Forward(-40)), "B98");
    EXPECT_EQ(AllNames(Forward(0, 50)), std::vector<std::string>{"B3"});

    boxes[50]->SetSize({30, 1, 1});  // now also covers x 85 .. 115, in front of its neighbours
    boxes[50]->SetCenter({0, 0, -1});
    EXPECT_EQ(FirstName(Forward(110)), "B50");
    EXPECT_EQ(AllNames(Forward(110)), (std::vector<std::string>{"B50", "B55"}));
}

// Between two casts only the transforms that changed are looked at again: each kind of change
// must still reach the cast - a plain move, a second collider on a moved object, a move of a
// parent, a move undone before the cast, a moved object destroyed before it, a new parent.
TEST_F(PhysicsTest, CastsFollowEachKindOfChangeBetweenThem) {
    auto panel = GameObject::Create("Panel");
    std::vector<Ref<BoxCollider>> boxes;
    for (int i = 0; i < 40; ++i) boxes.push_back(Box("B" + std::to_string(i), {i * 2.0f, 0, 0}, {1, 1, 1}, 0, i < 20 ? Ref<GameObject>{} : panel));
    auto twin = boxes[5]->gameObject().AddComponent<BoxCollider>(Vec3{1, 1, 1});
    twin->SetCenter({0, 10, 0});  // the same object's second box, 10 above
    EXPECT_EQ(FirstName(Forward(10, 10)), "B5");

    boxes[5]->transform().SetPosition({10, -30, 0});  // both of its boxes follow
    EXPECT_EQ(FirstName(Forward(10, -30)), "B5");
    EXPECT_EQ(FirstName(Forward(10, -20)), "B5");
    EXPECT_EQ(FirstName(Forward(10, 10)), "none");
    twin->SetEnabled(false);
    boxes[5]->transform().SetPosition({10, 0, 0});
    EXPECT_EQ(FirstName(Forward(10)), "B5");
    EXPECT_EQ(FirstName(Forward(10, 10)), "none");

    panel->transform().SetPosition({0, 5, 0});  // every box under it, none of its own values changed
    boxes[1]->transform().SetPosition({2, 5, 0});
    EXPECT_EQ(FirstName(Forward(60, 5)), "B30");
    EXPECT_EQ(FirstName(Forward(60)), "none");
    EXPECT_EQ(FirstName(Forward(2, 5)), "B1");

    boxes[2]->transform().SetPosition({4, 70, 0});
    boxes[2]->transform().SetPosition({4, 0, 0});  // back where it was before the cast
    boxes[3]->transform().SetPosition({6, 80, 0});
    EXPECT_EQ(FirstName(Forward(4)), "B2");
    EXPECT_EQ(FirstName(Forward(6, 80)), "B3");

    boxes[4]->transform().SetPosition({8, 90, 0});
    DestroyImmediate(boxes[4]->gameObjectRef());  // logged, then gone before the cast
    boxes[6]->transform().SetPosition({12, 90, 0});
    EXPECT_EQ(FirstName(Forward(8, 90)), "none");
    EXPECT_EQ(FirstName(Forward(12, 90)), "B6");

    boxes[7]->gameObject().SetParent(panel, false);  // now 5 higher with the panel
    EXPECT_EQ(FirstName(Forward(14, 5)), "B7");
    EXPECT_EQ(FirstName(Forward(14)), "none");
    boxes[7]->transform().SetLocalPosition({14, 20, 0});
    EXPECT_EQ(FirstName(Forward(14, 25)), "B7");
}
