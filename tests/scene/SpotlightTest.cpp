// The spotlight overlay's meshes and a spotlight scene change frame by frame. Frame checks hold
// whichever of tweens and waiting routines runs first in a frame: they allow one frame either way
// at each step's edge.
#include <gmock/gmock.h>

#include <cmath>

#include "SceneTestKit.h"
#include "runtime/render/MeshFilter.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/store/Resources.h"
#include "scene/GUISceneSpotlight.h"
#include "scene/PlaneMeshObject.h"

using namespace scene_test;

namespace {

// An overlay whose camera sees 10 x 20 world units.
rt::Ref<rt::GameObject> TestOverlay() {
    auto root = rt::GameObject::Create("Spotlight");
    rt::GameObject::Create("plane", root);
    auto spot = rt::GameObject::Create("spot", root);
    // The window starts at scale zero, which is its closed state.
    spot->transform().SetLocalScale({0, 0, 0});
    spot->AddComponent<rt::MeshFilter>();
    auto cam = rt::GameObject::Create("cam", root)->AddComponent<rt::Camera>();
    cam->SetOrthographicSize(10);
    cam->SetAspect(0.5f);
    return root;
}

class SpotlightTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Removes templates left by other tests, so the overlay and the spot image can only come
        // from the two registered here.
        rt::Templates::Clear();
        rt::Templates::Register("Spotlight", TestOverlay);
        rt::Templates::Register("transition/spotImg", [] {
            auto img = rt::GameObject::Create("spotImg");
            img->AddComponent<rt::MeshFilter>();
            return img;
        });
        GUISceneSpotlight::Install();
        LoadScreens(Standard());
    }
    void TearDown() override {
        // Clears the overlay functions, which are shared state, so a later test's spotlight
        // transition does not call into an overlay from this one.
        SpotlightTransitionBase::SetOverlay({}, {});
        rt::Templates::Clear();
        SceneTest::TearDown();
    }
    // One axis is enough for the timing checks, which follow how far the window has opened.
    static float SpotScale() { return GUISceneSpotlight::_spot->transform().localScale().x; }
    static std::shared_ptr<rt::Mesh> SpotMesh() {
        return GUISceneSpotlight::_spot->GetComponent<rt::MeshFilter>()->sharedMesh();
    }
};

TEST_F(SpotlightTest, ShapeMeshes) {
    // Each shape is a fan around a centre vertex: n rim vertices make n + 1 vertices and n
    // triangles. The circle has 30 on the rim, so 31 vertices and 90 indices; the hexagon has 6
    // and the star 10.
    struct Case {
        std::shared_ptr<rt::Mesh> mesh;
        const char* name;
        int vertices, indices;
    } cases[] = {
        {GUISceneSpotlight::GetCircleMesh(), "Circle Mesh", 31, 90},
        {GUISceneSpotlight::GetHexagonMesh(), "Hexagon Mesh", 7, 18},
        {GUISceneSpotlight::GetStarMesh(), "Star Mesh", 11, 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.mesh->name(), c.name);
        EXPECT_EQ(c.mesh->vertexCount(), c.vertices);
        const auto t = c.mesh->triangles();
        ASSERT_EQ(static_cast<int>(t.size()), c.indices);
        EXPECT_EQ(c.mesh->vertices()[0], (rt::Vec3{0, 0, 0}));
        EXPECT_NEAR(c.mesh->vertices()[1].y, 1, 1e-6f);  // the first rim vertex at the top
        // The last triangle has to return to the first rim vertex, or a wedge would stay open. For
        // the circle it is 0, 30, 1.
        EXPECT_THAT(std::vector<int>(t.end() - 3, t.end()), ::testing::ElementsAre(0, c.vertices - 1, 1));
    }
    const auto circle = GUISceneSpotlight::GetCircleMesh()->vertices();
    // Thirty rim vertices are 360 / 30 = 12 degrees apart, and a positive x on the second one
    // gives the direction.
    EXPECT_NEAR(circle[2].x, std::sin(12 * rt::kDeg2Rad), 1e-6f);  // clockwise from the top
    const auto star = GUISceneSpotlight::GetStarMesh()->vertices();
    // The star's rim alternates between the two radii: odd indices are the points at 1, even ones
    // the notches at 0.5.
    EXPECT_NEAR(star[2].Length(), 0.5f, 1e-6f);
    EXPECT_NEAR(star[3].Length(), 1.0f, 1e-6f);
    // Ten rim vertices are 36 degrees apart, so index 6 lies 5 * 36 = 180 degrees from the top.
    // Being even it is a notch, hence -0.5.
    EXPECT_NEAR(star[6].x, 0, 1e-6f);  // 180 degrees: straight down
    EXPECT_NEAR(star[6].y, -0.5f, 1e-6f);
}

TEST_F(SpotlightTest, OverlayIsSizedToItsCamera) {
    GUISceneSpotlight::Show(0.3f, "Spotlight");
    ASSERT_TRUE(GUISceneSpotlight::_spotlight);
    EXPECT_EQ(GUISceneSpotlight::_spotlight->name(), "spotlightTransition");
    // The 10 x 20 view has a diagonal of sqrt(100 + 400), about 22.36, and the open scale is twice
    // that, about 44.72. Even the star's notches at half radius then lie 22.36 from the centre,
    // well beyond the corners at 11.18.
    EXPECT_NEAR(GUISceneSpotlight::amount, 2 * std::sqrt(500.0f), 1e-3f);
    EXPECT_EQ(GUISceneSpotlight::_plane->transform().localScale(), (rt::Vec3{10, 20, 0.1f}));
    EXPECT_EQ(GUISceneSpotlight::_spotlight->transform().localPosition(), (rt::Vec3{0, 0, -150}));
    EXPECT_EQ(SpotMesh()->name(), "Circle Mesh");
    // A destroyed overlay is made again.
    rt::DestroyImmediate(GUISceneSpotlight::_spotlight);
    GUISceneSpotlight::Hide(0.3f, "StarSpotlight");
    ASSERT_TRUE(GUISceneSpotlight::_spotlight);
    EXPECT_EQ(SpotMesh()->name(), "Star Mesh");
}

TEST_F(SpotlightTest, SceneChangeClosesAndOpensTheWindowOnTime) {
    Scene::SetTransitionName("Spotlight");
    Scene::ChangeTo("A");
    // The first change has only an entering half: 12 frames closed and 18 opening. Sixty frames
    // leave the overlay switched off before the real check begins.
    Frames(60);
    ASSERT_TRUE(GUISceneSpotlight::_spotlight);
    ASSERT_FALSE(GUISceneSpotlight::_spotlight->activeSelf());  // the first entry opened it

    Scene::ChangeTo("B");  // 0.6 s: 0.3 s each half
    const float amount = GUISceneSpotlight::amount;
    EXPECT_TRUE(GUISceneSpotlight::_spotlight->activeSelf());
    EXPECT_FLOAT_EQ(SpotScale(), amount);  // the whole screen open
    // Entry k holds the state after frame k + 1, so scale[8] belongs to frame 9, the middle of the
    // closing.
    std::vector<float> scale;
    std::vector<bool> active;
    for (int f = 1; f <= 70; ++f) {
        Frames(1);
        scale.push_back(SpotScale());
        active.push_back(GUISceneSpotlight::_spotlight->activeSelf());
    }
    // Closing: from full screen to the closed scale (zero after a hide) in 18 frames.
    EXPECT_GT(scale[8], 0);
    EXPECT_LT(scale[8], amount);
    // This is frame 19, one past the 18 of the closing half, which leaves room for either order of
    // tweens and routines.
    EXPECT_FLOAT_EQ(scale[18], 0);
    // In-half: 0.2 s (12 frames) closed, then opening over 0.3 s with an ease-in.
    EXPECT_FLOAT_EQ(scale[18 + 10], 0);
    // Frame 36 lies 6 frames into an opening of 18, which starts at frame 30.
    const float quarter = scale[18 + 12 + 5];
    EXPECT_GT(quarter, 0);
    EXPECT_LT(quarter, amount * 0.25f);  // ease-in: slow at first (linear would be a third)
    // Then the overlay switches off with the window at zero.
    EXPECT_TRUE(active[18 + 12 + 15]);
    EXPECT_FALSE(active.back());
    EXPECT_FLOAT_EQ(scale.back(), 0);
    EXPECT_EQ(Scene::CurrentScene(), Scene::FindSceneMember("B"));
}

TEST_F(SpotlightTest, HexagonTurnStaysAndCustomImageStaysTheWindow) {
    GUISceneSpotlight::Show(0.1f, "HexagonSpotlight");
    EXPECT_EQ(GUISceneSpotlight::_spot->transform().localEulerAngles(), (rt::Vec3{0, 0, 30}));
    // Ten frames outlast the 0.1 s animation, which takes 6, so the next call does not interrupt
    // it.
    Frames(10);
    GUISceneSpotlight::Hide(0.1f, "Spotlight");
    EXPECT_EQ(SpotMesh()->name(), "Circle Mesh");
    // Changing the shape swaps only the mesh. The hexagon's 30 degree turn belongs to the spot
    // object and is not undone.
    EXPECT_EQ(GUISceneSpotlight::_spot->transform().localEulerAngles(), (rt::Vec3{0, 0, 30}));
    GUISceneSpotlight::Show(0.1f, "Unknown");  // the window as it was
    EXPECT_EQ(SpotMesh()->name(), "Circle Mesh");

    GUISceneSpotlight::Show(0.1f, "Custom");
    // From here the spot is the object made from the image template. The reference is kept to show
    // that later calls do not bring the old spot back.
    auto img = GUISceneSpotlight::_spot;
    EXPECT_EQ(img->name(), "spotImg");
    EXPECT_EQ(img->parent(), GUISceneSpotlight::_spotlight);
    EXPECT_EQ(img->transform().localPosition(), (rt::Vec3{0, 0, 5}));
    GUISceneSpotlight::Hide(0.1f, "StarSpotlight");
    EXPECT_EQ(GUISceneSpotlight::_spot, img);  // receives the star in its own holder
    EXPECT_EQ(SpotMesh()->name(), "Star Mesh");
}

TEST_F(SpotlightTest, RoundSpotDiscAndRing) {
    auto go = rt::GameObject::Create("Spot");
    auto disc = go->AddComponent<PlaneRoundSpotObject>();
    // Four segments give rim vertices 0 to 3 and put the centre last, at 4. This is the reverse of
    // the spotlight's fans, where the centre is vertex 0.
    disc->divideCount = 4;
    disc->BuildMesh();
    const auto& m = *disc->mesh();
    EXPECT_EQ(m.vertexCount(), 5);
    EXPECT_THAT(m.triangles(), ::testing::ElementsAre(4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0));
    EXPECT_NEAR(m.vertices()[0].x, std::sin(rt::kPi / 4), 1e-6f);
    EXPECT_EQ(m.colors()[4], rt::Color::White());
    EXPECT_EQ(m.colors()[0], rt::Color::Black());
    // The mesh is flat, so measured bounds would have no depth. A size of 1 on each axis shows
    // that the bounds are set to a fixed value.
    EXPECT_EQ(m.bounds().size(), (rt::Vec3{1, 1, 1}));
    EXPECT_EQ(go->GetComponent<rt::MeshFilter>()->sharedMesh(), disc->mesh());

    // An inner radius above zero turns the disc into a ring: two vertices for each of the 4 steps
    // make 8, with the inner one first, and 4 quads of 6 indices make 24.
    disc->innerRadius = 0.5f;
    disc->BuildMesh();
    EXPECT_EQ(disc->mesh()->vertexCount(), 8);
    const auto t = disc->mesh()->triangles();
    ASSERT_EQ(t.size(), 24u);
    EXPECT_THAT(std::vector<int>(t.begin(), t.begin() + 6), ::testing::ElementsAre(0, 1, 3, 0, 3, 2));
    // The last quad joins vertices 6 and 7 back to 1 and 0, which closes the ring.
    EXPECT_THAT(std::vector<int>(t.end() - 6, t.end()), ::testing::ElementsAre(6, 7, 1, 6, 1, 0));
    EXPECT_NEAR(disc->mesh()->vertices()[0].Length(), 0.5f, 1e-6f);

    // The outer edge gets the same colour with alpha 0, so the shape fades out towards its rim.
    disc->SetColorOuterBlur({1, 0, 0, 1});
    EXPECT_EQ(disc->innerColor, (rt::Color{1, 0, 0, 1}));
    EXPECT_EQ(disc->outerColor, (rt::Color{1, 0, 0, 0}));
    disc->SetColor({0, 1, 0, 1});
    EXPECT_EQ(disc->outerColor, (rt::Color{0, 1, 0, 1}));
    disc->divideCount = 0;
    disc->BuildMesh();  // no segments: nothing to draw, nothing divided by zero
    EXPECT_TRUE(disc->mesh()->triangles().empty());
}

TEST_F(SpotlightTest, PlaneQuadAndItsColours) {
    auto go = rt::GameObject::Create("Plane");
    auto p = go->AddComponent<PlaneMeshObject>();
    // The scale is a half size: 2 and 3 give corners at -2 to 2 and -3 to 3. The z value of 9 has
    // no effect on the flat quad.
    p->scale = {2, 3, 9};
    p->uv = {0.25f, 0, 0.5f, 1};
    p->colors = std::vector<rt::Color>{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    p->BuildMesh();
    const auto& m = *p->mesh();
    EXPECT_THAT(m.vertices(), ::testing::ElementsAre(rt::Vec3{-2, -3, 0}, rt::Vec3{-2, 3, 0}, rt::Vec3{2, -3, 0},
                                                     rt::Vec3{2, 3, 0}));
    // The uv value is a rectangle given by corner and size, so the right edge is 0.25 + 0.5 =
    // 0.75.
    EXPECT_EQ(m.uv()[3], (rt::Vec2{0.75f, 1}));
    EXPECT_THAT(m.triangles(), ::testing::ElementsAre(0, 1, 3, 0, 3, 2));
    EXPECT_TRUE(m.colors().empty());  // three colours: none used
    // The getter reads the first entry of the list, even while the list has the wrong length and
    // the mesh ignores it.
    EXPECT_EQ(p->color(), (rt::Color{1, 0, 0, 1}));
    // The fourth entry gives the list one colour per vertex, so SetColor can now pass it on to the
    // mesh, without a call to BuildMesh here.
    p->colors->push_back({1, 1, 1, 1});
    p->SetColor({0.5f, 0.5f, 0.5f, 1});
    EXPECT_EQ(p->mesh()->colors().size(), 4u);
    EXPECT_EQ(p->mesh()->colors()[2], (rt::Color{0.5f, 0.5f, 0.5f, 1}));
    auto bare = go->AddComponent<PlaneMeshObject>();
    bare->SetColor({1, 0, 0, 1});  // no list: nothing
    EXPECT_EQ(bare->color(), rt::Color::White());
}

}  // namespace
