// The draw records every backend receives, read through the headless backend: what the window
// draws is exactly these records, so these tests are the window's input tests too.
#include <gmock/gmock.h>

#include <algorithm>
#include <memory>

#include "runtime/audio/AudioBackend.h"
#include "runtime/backends/headless/HeadlessBackend.h"
#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/Image.h"
#include "runtime/canvas/RectTransform.h"
#include "runtime/canvas/ScrollRect.h"
#include "runtime/canvas/Text.h"
#include "runtime/kernel/Backend.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/GuiDrawer.h"
#include "runtime/render/MeshFilter.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/Texture2D.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/Screen.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/services/LinkOpener.h"
#include "runtime/time/Time.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

constexpr float kPx = 128;  // pixels per world unit: 1280 pixels over a view 10 units high

// Gives each test a recording headless backend and one small atlas. A test builds a scene, runs it
// with Frame() and reads the returned list. Expected pixels assume the default 720 x 1280 screen,
// whose centre (360, 640) is where a camera's own position lands, with y growing upwards.
class DrawListTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it resets the engine, and a reset removes the
        // installed backend. Installed any earlier, the recorder would be gone before the test
        // body ran.
        EngineTest::SetUp();
        HeadlessBackend::Options o;
        // Recording is off by default, and without it no list is built, so each test that reads
        // items depends on this flag.
        o.record = true;
        auto b = std::make_unique<HeadlessBackend>(o);
        // The raw pointer is taken before the move hands ownership to Backend. It is good only
        // while this backend stays installed, so a test that installs another or resets the engine
        // must not use backend_ or Frame() afterwards.
        backend_ = b.get();
        Backend::Install(std::move(b));
        // At 100 pixels per unit a 32-pixel region is 0.32 units wide, which is 0.32 * 128 = 40.96
        // screen pixels.
        atlas_ = std::make_shared<SpriteCollection>("Test", 64, 64, 100);
        atlas_->AddRegion("a", {0, 0, 32, 32});
        // Region "b" starts at pixel 32 of 64, so its left edge has u = 0.5 while that of "a" has
        // u = 0. Tests tell the two regions apart by that value alone.
        atlas_->AddRegion("b", {32, 0, 32, 32});
    }

    // A camera at (x, y, -10) with the default view (10 units high).
    static Ref<Camera> MakeCamera(const char* name, float depth, Vec2 at = {}) {
        auto go = GameObject::Create(name);
        // At z = -10 the camera stands in front of the sprites, which use z from 0 to 9, so a
        // larger z means farther away.
        go->transform().SetPosition({at.x, at.y, -10});
        auto cam = go->AddComponent<Camera>();
        cam->SetDepth(depth);
        return cam;
    }
    Ref<SpriteRenderer> MakeSprite(const char* name, Vec3 at, const char* sprite = "a", int layer = 0) {
        auto go = GameObject::Create(name);
        go->transform().SetPosition(at);
        go->SetLayer(layer);
        return go->AddComponent<SpriteRenderer>(atlas_, sprite);
    }
    // Runs one engine frame and hands back the backend's own record of it. Call it again after
    // changing the scene, and finish with the old reference first, since it refers to storage the
    // backend keeps.
    const DrawList& Frame() {
        Frames(1);
        return backend_->last();
    }
    // Lists the ids one camera drew, in draw order. The camera number is an index into l.cameras,
    // which is sorted by depth, not the order of creation; overlay items carry -1 and so never
    // match a real camera. Clears are left out so that tests can compare plain object ids.
    static std::vector<int> Objects(const DrawList& l, int camera) {
        std::vector<int> out;
        for (const DrawItem& i : l.items)
            if (i.camera == camera && i.kind != DrawItem::Kind::Clear) out.push_back(i.objectId);
        return out;
    }
    // Compares position and size side by side with a tolerance, because the pixels come out of
    // float arithmetic on units and scales and need not be exact.
    static void ExpectRect(Rect a, Rect b, float tol = 0.01f) {
        EXPECT_NEAR(a.x, b.x, tol);
        EXPECT_NEAR(a.y, b.y, tol);
        EXPECT_NEAR(a.width, b.width, tol);
        EXPECT_NEAR(a.height, b.height, tol);
    }

    HeadlessBackend* backend_ = nullptr;
    std::shared_ptr<SpriteCollection> atlas_;
};

TEST_F(DrawListTest, InstallingABackendAppliesItsFactsAndResetRemovesIt) {
    HeadlessBackend::Options o;
    // These facts differ from the default screen on purpose, so the checks below can pass only if
    // Install copied them from the options.
    o.screen = {1080, 1920, 480};
    o.step = 0.5;
    Backend::Install(std::make_unique<HeadlessBackend>(o));
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    EXPECT_FLOAT_EQ(Screen::dpi(), 480);
    // Two frames of 0.5 seconds make exactly 1.0, which shows that the clock follows the backend's
    // step and not the real time the test takes.
    Frames(2);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 1.0);
    EXPECT_EQ(LinkOpener::mode(), LinkOpener::Mode::LogOnly);
    EXPECT_EQ(Backend::Current()->name(), "headless");
    Engine::Reset();
    EXPECT_EQ(Backend::Current(), nullptr);
    EXPECT_EQ(Screen::width(), Screen::kDefaultWidth);
}

TEST_F(DrawListTest, WithoutRecordingNoWalkIsMade) {
    Backend::Install(std::make_unique<HeadlessBackend>());
    MakeCamera("Cam", 0);
    Frames(2);
    // This backend has replaced the one from SetUp, so it is reached through Current() and not
    // through backend_. Two frames have run with a camera in the scene, yet the count of drawn
    // frames stays at 0.
    EXPECT_EQ(static_cast<HeadlessBackend*>(Backend::Current())->framesDrawn(), 0);
    EXPECT_TRUE(Backend::LastFrame().items.empty());
}

TEST_F(DrawListTest, CamerasInDepthOrderClearAndDrawOnlyTheLayersTheyCull) {
    // The front camera is made first although it must draw last, so the order found below can come
    // only from the depths 5 and -1.
    auto front = MakeCamera("Front", 5);
    front->SetClearFlags(CameraClearFlags::Depth);
    // The mask has one bit per layer: 1 << 8 admits layer 8 and shuts out layer 0, where the world
    // sprite lives.
    front->SetCullingMask(1 << 8);
    auto back = MakeCamera("Back", -1);
    back->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1});
    auto world = MakeSprite("World", {0, 0, 0});
    auto hud = MakeSprite("Hud", {0, 0, 0}, "a", 8);
    const DrawList& l = Frame();
    ASSERT_EQ(l.cameras.size(), 2u);
    EXPECT_EQ(l.cameras[0].objectId, back->gameObject().GetInstanceID());
    EXPECT_EQ(l.cameras[1].objectId, front->gameObject().GetInstanceID());
    // Only the back camera clears, and first.
    ASSERT_FALSE(l.items.empty());
    EXPECT_EQ(l.items[0].kind, DrawItem::Kind::Clear);
    EXPECT_EQ(l.items[0].color, (Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(std::count_if(l.items.begin(), l.items.end(), [](auto& i) { return i.kind == DrawItem::Kind::Clear; }), 1);
    const int w = world->gameObject().GetInstanceID(), h = hud->gameObject().GetInstanceID();
    // The back camera keeps its default mask and sees both layers, so the hud sprite is recorded
    // twice, once per camera.
    EXPECT_THAT(Objects(l, 0), ::testing::ElementsAre(w, h));
    EXPECT_THAT(Objects(l, 1), ::testing::ElementsAre(h));
}

TEST_F(DrawListTest, ACameraWithARenderRootDrawsOnlyThatSubtree) {
    auto back = MakeCamera("Back", 0);
    auto front = MakeCamera("Front", 1);
    auto plain = MakeSprite("Plain", {0, 0, 0});
    auto screen = MakeSprite("Screen", {0, 0, 0});
    auto child = MakeSprite("Child", {0, 0, 0});
    // The child is drawn by the front camera only because of this parenting; the render root
    // itself names just the parent.
    child->gameObject().SetParent(screen->gameObjectRef(), true);
    front->SetRenderRoot(screen->gameObjectRef());
    const int p = plain->gameObject().GetInstanceID(), s = screen->gameObject().GetInstanceID(),
              c = child->gameObject().GetInstanceID();
    const DrawList& l = Frame();
    // Order is not checked here, since all three sprites share one place and sorting has its own
    // test.
    EXPECT_THAT(Objects(l, 0), ::testing::UnorderedElementsAre(p, s, c)) << "no root: everything";
    EXPECT_THAT(Objects(l, 1), ::testing::UnorderedElementsAre(s, c)) << "the root and what is under it";
    // A root that is gone holds nothing.
    DestroyImmediate(screen->gameObjectRef());
    const DrawList& after = Frame();
    EXPECT_THAT(Objects(after, 1), ::testing::IsEmpty());
}

TEST_F(DrawListTest, SpriteCornersLandOnScreenPixelsWithFlipsAndColour) {
    MakeCamera("Cam", 0);
    auto s = MakeSprite("S", {1, 2, 0});
    s->SetColor({1, 0.5f, 0, 0.5f});
    s->SetFlipX(true);
    const DrawList& l = Frame();
    auto items = l.ItemsOf(s->gameObject().GetInstanceID());
    ASSERT_EQ(items.size(), 1u);
    const DrawItem& it = *items[0];
    EXPECT_EQ(it.texture, atlas_->texture());
    // One quad is two triangles, so six indices.
    EXPECT_EQ(it.indexCount, 6u);
    // 32 pixels at 100 per unit, centred on (1, 2): the screen centre plus (128, 256).
    const float half = 0.16f * kPx;
    // The centre is (360 + 128, 640 + 256) = (488, 896) and half is 20.48, so the box starts at
    // (467.52, 875.52) and is 40.96 on each side.
    ExpectRect(l.BoxOf(it), {360 + kPx - half, 640 + 2 * kPx - half, 2 * half, 2 * half});
    // Flipped in x: the vertex drawn leftmost carries the atlas box's right edge (u = 0.5).
    const DrawVertex* left = &l.vertices[it.firstVertex];
    for (uint32_t k = 0; k < it.vertexCount; ++k)
        if (l.vertices[it.firstVertex + k].position.x < left->position.x) left = &l.vertices[it.firstVertex + k];
    EXPECT_NEAR(left->uv.x, 0.5f, 1e-5f);
    EXPECT_EQ(left->color, (Color{1, 0.5f, 0, 0.5f}));
}

TEST_F(DrawListTest, RenderersSortBySortingOrderThenFartherFirstThenEnableOrder) {
    auto cam = MakeCamera("Cam", 0);
    // NearA and NearB tie on both sorting order and distance, which leaves only the order they
    // were enabled in to separate them.
    auto nearA = MakeSprite("NearA", {0, 0, 0});
    auto nearB = MakeSprite("NearB", {0, 0, 0});
    auto far = MakeSprite("Far", {0, 0, 5});
    auto top = MakeSprite("Top", {0, 0, 9});
    // Top is the farthest sprite at z = 9 and would be drawn first by distance. Its sorting order
    // of 3 outranks that and puts it last, over the others.
    top->SetSortingOrder(3);
    const DrawList& l = Frame();
    EXPECT_THAT(Objects(l, 0), ::testing::ElementsAre(far->gameObject().GetInstanceID(), nearA->gameObject().GetInstanceID(),
                                                      nearB->gameObject().GetInstanceID(),
                                                      top->gameObject().GetInstanceID()));
}

TEST_F(DrawListTest, WhatLiesOutsideTheViewOrIsInactiveIsNotDrawn) {
    MakeCamera("Cam", 0, {0, 0});
    // The view reaches 5 units up from the centre. This sprite spans 4.74 to 5.06, so it is partly
    // cut off but must still be drawn, while the next one starts at 5.84 and lies wholly outside.
    // Their x of 2 is inside the half width of 360 / 128 = 2.81.
    auto inside = MakeSprite("In", {2, 4.9f, 0});
    MakeSprite("Out", {2, 6, 0});
    // An inactive object and a disabled component are separate switches, so each gets its own
    // sprite. Both sit in the middle of the view, where nothing but the switch can hide them.
    MakeSprite("Off", {0, 0, 0})->gameObject().SetActive(false);
    MakeSprite("Disabled", {0, 0, 0})->SetEnabled(false);
    const DrawList& l = Frame();
    EXPECT_THAT(Objects(l, 0), ::testing::ElementsAre(inside->gameObject().GetInstanceID()));
}

TEST_F(DrawListTest, AMovedCameraAndASmallerViewMoveAndScaleTheDrawing) {
    auto cam = MakeCamera("Cam", 0, {1, 0});
    // The size is half the view's height: 2.5 gives 5 units over 1280 pixels, or 256 pixels per
    // unit.
    cam->SetOrthographicSize(2.5f);  // twice the pixels per unit
    // The sprite shares the camera's x of 1, so it must land on the screen centre; a camera offset
    // that was ignored would put it to the right.
    auto s = MakeSprite("S", {1, 0, 0});
    const DrawList& l = Frame();
    auto items = l.ItemsOf(s->gameObject().GetInstanceID());
    ASSERT_EQ(items.size(), 1u);
    const float half = 0.16f * kPx * 2;
    ExpectRect(l.BoxOf(*items[0]), {360 - half, 640 - half, 2 * half, 2 * half});
}

TEST_F(DrawListTest, CodeBuiltMeshesKeepTheirTrianglesAndTakeTheMaterialsColourAndTexture) {
    MakeCamera("Cam", 0);
    auto go = GameObject::Create("Mesh");
    auto mesh = Mesh::Create("tri");
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetColors({{1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}});
    // The indices are deliberately not in rising order, so the check on the second one fails if
    // the triangle is rebuilt or its winding turned round.
    mesh->SetTriangles({0, 2, 1});
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto mr = go->AddComponent<MeshRenderer>();
    auto mat = Material::Create("M");
    mat->SetColor({0.5f, 0.5f, 0.5f, 1});
    auto tex = Texture2D::Create(4, 4);
    mat->SetMainTexture(tex);
    mr->SetSharedMaterial(mat);
    const DrawList& l = Frame();
    auto items = l.ItemsOf(go->GetInstanceID());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->texture, tex);
    ASSERT_EQ(items[0]->indexCount, 3u);
    EXPECT_EQ(l.indices[items[0]->firstIndex + 1], 2u);
    // The vertex colour is multiplied by the material's, channel by channel: (1, 0, 0) times 0.5
    // gives (0.5, 0, 0).
    EXPECT_EQ(l.vertices[items[0]->firstVertex + 1].color, (Color{0.5f, 0, 0, 1}));
    EXPECT_EQ(l.vertices[items[0]->firstVertex + 2].position, (Vec2{360, 640 + kPx}));
}

TEST_F(DrawListTest, TextMeshIsAnchoredAtItsOriginWithItsPixelSize) {
    MakeCamera("Cam", 0);
    auto go = GameObject::Create("Label");
    go->transform().SetPosition({-1, 1, 0});
    auto tm = go->AddComponent<TextMesh>("Hello");
    tm->SetCharacterSize(0.5f);
    tm->SetAnchor(TextAnchor::LowerRight);
    tm->SetColor({0, 1, 0, 1});
    const DrawList& l = Frame();
    auto items = l.ItemsOf(go->GetInstanceID());
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0]->kind, DrawItem::Kind::Text);
    // Text items hold no geometry to measure here; they point into a separate list of texts
    // through textIndex.
    const DrawText& t = l.texts[static_cast<size_t>(items[0]->textIndex)];
    EXPECT_EQ(t.text, "Hello");
    // This comes to 0.5 * 13 / 10 * 128 = 83.2 pixels, so the size follows the camera's scale like
    // any other world length.
    EXPECT_NEAR(t.pixelSize, 0.5f * 13 / 10 * kPx, 0.01f);
    // The box has no size because a TextMesh has no layout area. It is only the point (232, 768),
    // and the anchor tells the backend on which side of it the text goes.
    ExpectRect(t.box, {360 - kPx, 640 + kPx, 0, 0});
    EXPECT_EQ(t.anchor, TextAnchor::LowerRight);
    EXPECT_EQ(t.color, (Color{0, 1, 0, 1}));
}

// Adds an overlay canvas to the recording fixture. One canvas unit is one screen pixel here, and
// canvas items are recorded even in tests that make no camera.
class DrawCanvasTest : public DrawListTest {
protected:
    void SetUp() override {
        DrawListTest::SetUp();
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<Canvas>();
    }
    // Makes a rectangle whose centre lies `at` units from its parent's centre, as the default
    // anchors and pivot have it. At {100, -200} with size {200, 100} on the canvas, the box is
    // {360, 390, 200, 100}.
    static Ref<RectTransform> Panel(const char* name, const Ref<GameObject>& parent, Vec2 at, Vec2 size) {
        auto go = GameObject::Create(name, parent);
        auto r = go->AddComponent<RectTransform>();
        r->SetSizeDelta(size);
        r->SetAnchoredPosition(at);
        return r;
    }
    Ref<GameObject> canvas_;
};

TEST_F(DrawCanvasTest, OverlayImagesAndTextsAfterTheCamerasWithGroupAlpha) {
    MakeCamera("Cam", 0);
    auto panel = Panel("Panel", canvas_, {100, -200}, {200, 100});
    // The group sits on the panel but must also fade the label below it, so both the image's
    // vertex colour and the text's colour are checked for an alpha of 0.5.
    panel->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto img = panel->gameObject().AddComponent<Image>();
    img->SetColor({1, 0, 0, 1});
    img->SetSprite(Sprite::FromCollection(atlas_, "b"));
    auto label = Panel("Label", panel->gameObjectRef(), {0, 0}, {200, 40});
    auto text = label->gameObject().AddComponent<Text>();
    text->SetText("Go");
    text->SetFontSize(30);
    text->SetAlignment(TextAnchor::MiddleCenter);
    const DrawList& l = Frame();
    auto imgs = l.ItemsOf(panel->gameObject().GetInstanceID());
    ASSERT_EQ(imgs.size(), 1u);
    // Overlay items belong to no camera, which the record marks with -1.
    EXPECT_EQ(imgs[0]->camera, -1);
    ExpectRect(l.BoxOf(*imgs[0]), {360 + 100 - 100, 640 - 200 - 50, 200, 100});
    const DrawVertex& v = l.vertices[imgs[0]->firstVertex];
    EXPECT_EQ(v.color, (Color{1, 0, 0, 0.5f}));
    EXPECT_NEAR(v.uv.x, 0.5f, 1e-5f);  // the atlas box of "b" starts half-way across
    auto texts = l.ItemsOf(label->gameObject().GetInstanceID());
    ASSERT_EQ(texts.size(), 1u);
    const DrawText& t = l.texts[static_cast<size_t>(texts[0]->textIndex)];
    EXPECT_NEAR(t.pixelSize, 30, 1e-3f);
    // The label is centred on the panel's centre (460, 440), so its 200 x 40 box starts at (360,
    // 420). Unlike a TextMesh, a canvas text keeps its whole rectangle for the alignment to work
    // in.
    ExpectRect(t.box, {360, 640 - 200 - 20, 200, 40});
    EXPECT_EQ(t.alignment, TextAlignment::Center);
    EXPECT_FLOAT_EQ(t.color.a, 0.5f);
    // The overlay comes after everything the camera drew.
    EXPECT_EQ(l.items.back().objectId, label->gameObject().GetInstanceID());
}

TEST_F(DrawCanvasTest, ScrollViewContentIsClippedToTheViewport) {
    auto view = Panel("View", canvas_, {0, 0}, {300, 200});
    auto scroll = view->gameObject().AddComponent<ScrollRect>();
    // The content is taller than the view and set 150 higher, so the two boxes differ and the clip
    // below can only be the viewport's.
    auto content = Panel("Content", view->gameObjectRef(), {0, 150}, {300, 400});
    content->gameObject().AddComponent<Image>();
    scroll->content = content;
    // This panel is a child of the canvas and not of the view, so it must stay unclipped although
    // it lies outside the viewport.
    auto outside = Panel("Beside", canvas_, {0, 300}, {50, 50});
    outside->gameObject().AddComponent<Image>();
    const DrawList& l = Frame();
    auto inner = l.ItemsOf(content->gameObject().GetInstanceID());
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_TRUE(inner[0]->clipped);
    ExpectRect(inner[0]->clip, {360 - 150, 640 - 100, 300, 200});
    auto beside = l.ItemsOf(outside->gameObject().GetInstanceID());
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_FALSE(beside[0]->clipped);
}

TEST_F(DrawCanvasTest, SlicedImagesKeepTheirBordersAndFilledOnesShowTheirFraction) {
    auto sprite = Sprite::FromCollection(atlas_, "a");
    sprite->SetBorder({8, 8, 8, 8});
    auto sliced = Panel("Sliced", canvas_, {0, 0}, {200, 100});
    auto img = sliced->gameObject().AddComponent<Image>();
    img->SetSprite(sprite);
    img->SetImageType(Image::Type::Sliced);
    auto filled = Panel("Filled", canvas_, {0, -300}, {200, 100});
    auto bar = filled->gameObject().AddComponent<Image>();
    bar->SetSprite(sprite);
    bar->SetImageType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.25f);
    auto round = Panel("Radial", canvas_, {0, 300}, {200, 100});
    auto dial = round->gameObject().AddComponent<Image>();
    dial->SetImageType(Image::Type::Filled);
    dial->SetFillAmount(0.5f);  // Radial360 from the bottom, clockwise: the left half
    const DrawList& l = Frame();
    auto r = l.ItemsOf(round->gameObject().GetInstanceID());
    ASSERT_EQ(r.size(), 1u);
    // Half of the 200 x 100 box is left: 100 pixels wide from x = 260, at full height. The cut
    // runs through computed angles, hence the wider tolerance.
    ExpectRect(l.BoxOf(*r[0]), {360 - 100, 640 + 300 - 50, 100, 100}, 0.05f);
    auto s = l.ItemsOf(sliced->gameObject().GetInstanceID());
    ASSERT_EQ(s.size(), 1u);
    // Borders on all four sides cut the image into 3 x 3 patches of two triangles each, 54 indices
    // in all.
    EXPECT_EQ(s[0]->indexCount, 9u * 6u);
    // The bottom-left patch is the border's 8 pixels on both axes (one canvas unit per pixel).
    const DrawVertex& corner0 = l.vertices[s[0]->firstVertex];
    // Vertices 0 and 2 of a patch are opposite corners, so their difference gives its width and
    // height at once.
    const DrawVertex& corner2 = l.vertices[s[0]->firstVertex + 2];
    EXPECT_NEAR(corner2.position.x - corner0.position.x, 8, 1e-3f);
    EXPECT_NEAR(corner2.position.y - corner0.position.y, 8, 1e-3f);
    EXPECT_NEAR(corner2.uv.x, 8.0f / 64, 1e-5f);
    auto f = l.ItemsOf(filled->gameObject().GetInstanceID());
    ASSERT_EQ(f.size(), 1u);
    // A quarter of the 200-unit width is 50 pixels, kept at the left edge, while the height stays
    // whole.
    ExpectRect(l.BoxOf(*f[0]), {360 - 100, 640 - 300 - 50, 50, 100});
}

// The smallest drawer for the GUI pass: one untextured rectangle, the same for every instance, so
// that depth alone decides which of several is seen.
class Veil : public Component, public GuiDrawer {
    RT_COMPONENT(Veil, Component, "Test.Veil")
public:
    int depth = 0;
    Color color = Color::Black();
    int guiDepth() const override { return depth; }
    void OnGUI(GuiPainter& p) override { p.DrawTexture({10, 20, 100, 50}, nullptr, color); }
};

TEST_F(DrawListTest, TheGuiPassComesLastWithLowerDepthsOnTopAndYFromTheTop) {
    MakeCamera("Cam", 0);
    // Top is created before Under, so creation order alone would leave it beneath. The sprite is
    // created last of all and must still come before both.
    auto top = GameObject::Create("Top")->AddComponent<Veil>();
    top->depth = -1000;
    auto under = GameObject::Create("Under")->AddComponent<Veil>();
    under->depth = 0;
    auto off = GameObject::Create("Off")->AddComponent<Veil>();
    off->SetEnabled(false);
    MakeSprite("S", {0, 0, 0});
    const DrawList& l = Frame();
    // Stops the test here if the list is too short, since size() - 2 is unsigned and would wrap
    // round to a huge index.
    ASSERT_GE(l.items.size(), 2u);
    const DrawItem& last = l.items.back();
    const DrawItem& before = l.items[l.items.size() - 2];
    EXPECT_EQ(last.objectId, top->gameObject().GetInstanceID());
    EXPECT_EQ(before.objectId, under->gameObject().GetInstanceID());
    EXPECT_TRUE(l.ItemsOf(off->gameObject().GetInstanceID()).empty());
    // GUI coordinates count down from the top while the record counts up from the bottom, so y =
    // 20 with height 50 becomes 1280 - 20 - 50 = 1210.
    ExpectRect(l.BoxOf(last), {10, 1280 - 20 - 50, 100, 50});
}

TEST_F(DrawListTest, ParticlesAndTrailsAreDrawnAsFlatShapes) {
    MakeCamera("Cam", 0);
    auto fx = GameObject::Create("Fx");
    auto ps = fx->AddComponent<ParticleSystem>();
    ps->SetStartColor(Color{1, 1, 0, 1});
    ps->startSpeed = 0.5f;
    ps->startSize = 0.2f;
    auto tail = GameObject::Create("Tail");
    auto trail = tail->AddComponent<TrailRenderer>();
    trail->startWidth = trail->endWidth = 0.25f;
    Frames(3);
    // A frame runs after every move so that the trail sees each of the positions 0, 0.5, 1 and
    // 1.5. All of them must still be alive in the last frame, or the strip would be shorter than
    // 1.5 units.
    for (int i = 0; i < 4; ++i) {
        tail->transform().SetPosition({0.5f * static_cast<float>(i), 0, 0});
        Frames(1);
    }
    const DrawList& l = Frame();
    auto dots = l.ItemsOf(fx->GetInstanceID());
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_FALSE(dots[0]->texture);
    // Each particle is a flat shape of 8 triangles, and all of them share one item. The count is
    // read from the system after the frame, so the test needs no knowledge of the emission rate.
    EXPECT_EQ(dots[0]->indexCount, static_cast<uint32_t>(ps->particleCount() * 8 * 3));
    EXPECT_FLOAT_EQ(l.vertices[dots[0]->firstVertex].color.g, 1);
    auto strip = l.ItemsOf(tail->GetInstanceID());
    ASSERT_EQ(strip.size(), 1u);
    const Rect box = l.BoxOf(*strip[0]);
    EXPECT_NEAR(box.width, 1.5f * kPx, 0.5f);   // from x = 0 to x = 1.5
    EXPECT_NEAR(box.height, 0.25f * kPx, 0.5f);  // the trail's width
}

}  // namespace
