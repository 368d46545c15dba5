/*
 * Checks how an atlas description becomes sprite definitions, and how renderers turn those into
 * meshes, bounds and materials. The fixture points the resource roots at the test product, so that
 * the Default collection loads by name; other collections are parsed from JSON inside the tests or
 * built in code. Pixel boxes, pivots and turn flags go in, and corner positions, UVs and borders
 * in world units or pixels come out. Faulty atlas entries are logged and dropped or corrected
 * while the rest of the collection stays usable. Text mesh sizes and anchors are covered here too.
 */
#include <gmock/gmock.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/render/MeshFilter.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/Texture2D.h"
#include "runtime/store/Resources.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "support/EngineFixture.h"
#include "support/TestProduct.h"

using namespace rt;

namespace {

class RenderSpriteTest : public plk::test::EngineTest {
protected:
    // The roots are saved before anything changes them. The product has to be set before
    // UseDefaultRoots, because the default roots are taken from it.
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = Resources::Roots();
        Product::Set(plk::test::TestProduct());
        Resources::UseDefaultRoots();
    }
    void TearDown() override {
        Resources::SetRoots(saved_);
        EngineTest::TearDown();
    }
    // A failed load is recorded here but does not stop the test, so tests that go on to read
    // definitions assert the result once more before they use it.
    std::shared_ptr<SpriteCollection> Default() {
        auto c = SpriteCollection::Load("Default");
        EXPECT_TRUE(c);
        return c;
    }
    std::vector<std::string> saved_;
};

// Positions come from pixel counts times a scale such as 0.01, which floats can't hold exactly, so
// components are compared within 1e-5 instead of for equality.
void ExpectVec(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}
void ExpectVec(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
}

}  // namespace

TEST_F(RenderSpriteTest, AtlasGivesQuadCornersUvsAndSizes) {
    auto c = Default();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name(), "Default");
    const SpriteDefinition* d = c->FindDefinition("white");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name, "white");
    // The image is 32 pixels wide at 0.01 units per pixel, so it measures 0.32, and with a centred
    // pivot it runs from -0.16 to 0.16. Corners go bottom left, bottom right, top left, top right.
    ExpectVec(d->positions[0], {-0.16f, -0.16f, 0});
    ExpectVec(d->positions[1], {0.16f, -0.16f, 0});
    ExpectVec(d->positions[2], {-0.16f, 0.16f, 0});
    ExpectVec(d->positions[3], {0.16f, 0.16f, 0});
    ExpectVec(d->uvs[0], {0, 0});
    // 0.125 of the texture holds those 32 pixels, so the atlas is 256 pixels wide.
    ExpectVec(d->uvs[3], {0.125f, 0.125f});
    // Both triangles run clockwise seen from -z, so the front of a sprite faces that way.
    EXPECT_EQ(d->indices, (std::array<int, 6>{0, 3, 1, 2, 3, 0}));
    ExpectVec(d->texelSize, {0.01f, 0.01f});
    // Entry 0 of the bounds data is the centre and entry 1 the full size, not half of it.
    ExpectVec(d->untrimmedBoundsData[1], {0.32f, 0.32f, 0});
    EXPECT_EQ(d->flipped, SpriteFlipMode::None);
    // Ids count from 0 in the collection. An unknown name gives -1 as an id and null as a
    // definition.
    EXPECT_EQ(c->GetSpriteIdByName("circle"), 1);
    EXPECT_EQ(c->GetSpriteIdByName("nothing"), -1);
    EXPECT_EQ(c->FindDefinition("nothing"), nullptr);
}

// For a turned image, going from corner 0 to corner 1 along the bottom of the sprite changes v and
// leaves u alone. The two modes differ in direction: v rises from 0.25 to 0.5 in the first case
// and falls from 0.5 to 0.25 in the second.
TEST_F(RenderSpriteTest, TurnedImagesRunAlongTheOtherTextureAxis) {
    auto c = Default();
    ASSERT_TRUE(c);
    struct Case {
        const char* name;
        SpriteFlipMode mode;
        std::array<Vec2, 4> uvs;
    };
    // Both turned images are stored 32 wide and 64 high: upright they are 64 x 32.
    const Case cases[] = {
        {"turned", SpriteFlipMode::Turned, {Vec2{0.125f, 0.25f}, Vec2{0.125f, 0.5f}, Vec2{0, 0.25f}, Vec2{0, 0.5f}}},
        {"turned_cw", SpriteFlipMode::TurnedClockwise,
         {Vec2{0.125f, 0.5f}, Vec2{0.125f, 0.25f}, Vec2{0.25f, 0.5f}, Vec2{0.25f, 0.25f}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const SpriteDefinition* d = c->FindDefinition(k.name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->flipped, k.mode);
        EXPECT_TRUE(d->turned());
        ExpectVec(d->positions[0], {-0.32f, -0.16f, 0});
        ExpectVec(d->positions[3], {0.32f, 0.16f, 0});
        for (size_t i = 0; i < 4; ++i) ExpectVec(d->uvs[i], k.uvs[i]);
        // The pixel size is the upright one, so width and height are swapped against the stored
        // box.
        ExpectVec(d->pixelSize(), {64, 32});
    }
}

TEST_F(RenderSpriteTest, TrimmedImageSitsInsideItsFullImageByThePivot) {
    auto c = Default();
    ASSERT_TRUE(c);
    const SpriteDefinition* d = c->FindDefinition("trimmed");
    ASSERT_NE(d, nullptr);
    // 40 x 40 pixels at (12, 4) inside 64 x 48, pivot bottom centre.
    ExpectVec(d->positions[0], {-0.2f, 0.04f, 0});
    ExpectVec(d->positions[3], {0.2f, 0.44f, 0});
    // The untrimmed box spans the full 64 x 48 image: its centre is 24 pixels above the pivot. The
    // trimmed box has the same centre, since 4 + 20 is also 24.
    ExpectVec(d->untrimmedBoundsData[0], {0, 0.24f, 0});
    ExpectVec(d->untrimmedBoundsData[1], {0.64f, 0.48f, 0});
    ExpectVec(d->boundsData[0], {0, 0.24f, 0});
    ExpectVec(d->pixelSize(), {64, 48});
}

TEST_F(RenderSpriteTest, SliceBordersAndTheAtlasPictureComeFromTheJson) {
    const auto json = nlohmann::ordered_json::parse(R"({
        "texture": {"name": "Panels", "width": 64, "height": 64},
        "sprites": [
            {"name": "panel", "rect": [0, 0, 32, 32], "border": [4, 5, 6, 7]},
            {"name": "plain", "rect": [32, 0, 32, 32]},
            {"name": "bad", "rect": [0, 32, 32, 32], "border": [1, -2, 3, 4]}
        ]})");
    LogCapture log;
    auto c = SpriteCollection::FromJson(json, "Panels");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->FindDefinition("panel")->border, (std::array<float, 4>{4, 5, 6, 7}));
    // No border in the JSON reads as four zeros, the same value that a refused border leaves
    // behind.
    EXPECT_EQ(c->FindDefinition("plain")->border, (std::array<float, 4>{}));
    EXPECT_EQ(c->FindDefinition("bad")->border, (std::array<float, 4>{}));
    // One negative side drops the whole border, while the sprite itself stays. The number in the
    // message is the entry's position in the JSON, counted from 0.
    EXPECT_TRUE(log.Contains("Sprite collection Panels, sprite 2: border ignored"));
    EXPECT_EQ(Sprite::FromCollection(c, "panel")->border(), (std::array<float, 4>{4, 5, 6, 7}));
    // The picture: beside the atlas by its texture name, unless the JSON names another.
    EXPECT_EQ(c->texture()->imageResource(), "sprites/Panels.png");
    // A description without a sprites list still makes a collection, as long as it has a texture.
    auto named = SpriteCollection::FromJson(
        nlohmann::ordered_json::parse(R"({"texture": {"width": 8, "height": 8, "image": "art/p.png"}})"), "N");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->texture()->imageResource(), "art/p.png");
}

TEST_F(RenderSpriteTest, BadAtlasEntriesAreSkippedAndMissingAtlasIsNone) {
    const auto json = nlohmann::ordered_json::parse(R"({
        "texture": {"width": 64, "height": 64},
        "sprites": [
            {"name": "ok", "rect": [0, 0, 16, 16]},
            {"rect": [0, 0, 16, 16]},
            {"name": "outside", "rect": [60, 0, 16, 16]},
            {"name": "empty", "rect": [0, 0, 0, 16]},
            {"name": "ok", "rect": [16, 0, 16, 16]}
        ]})");
    LogCapture log;
    auto c = SpriteCollection::FromJson(json, "Test");
    ASSERT_TRUE(c);
    // Both entries called ok are kept, so the count is 2, but a lookup by name finds the first.
    // Skipped entries take no id: the second ok is entry 4 in the JSON and id 1 here.
    EXPECT_EQ(c->Count(), 2);
    EXPECT_EQ(c->GetSpriteIdByName("ok"), 0);  // the first of a repeated name
    EXPECT_TRUE(log.Contains("Sprite collection Test, sprite 1: no name, skipped"));
    // The box starts at x = 60 and is 16 wide, so it would end at 76 in a texture of 64. Entry 3
    // fails the same check with a width of 0.
    EXPECT_TRUE(log.Contains("Sprite collection Test, sprite 2: no box inside the texture, skipped"));
    EXPECT_TRUE(log.Contains("Sprite collection Test, sprite 3: no box inside the texture, skipped"));

    // Without a texture there is no size to measure boxes against, so no collection is made.
    EXPECT_FALSE(SpriteCollection::FromJson(nlohmann::ordered_json::parse(R"({"sprites": []})"), "NoTexture"));
    EXPECT_FALSE(SpriteCollection::Load("NoSuchAtlas"));
    EXPECT_TRUE(log.Contains("Sprite collection not found: NoSuchAtlas"));
    // Names that climb out of the resource folders are refused, even where a real atlas has that
    // last part.
    EXPECT_FALSE(SpriteCollection::Load("../Default"));
}

TEST_F(RenderSpriteTest, SpriteMeshFollowsDefinitionColourAndFlips) {
    auto go = GameObject::Create("S");
    auto s = go->AddComponent<SpriteRenderer>(Default(), "bar");
    EXPECT_EQ(s->spriteName(), "bar");
    EXPECT_EQ(s->sharedMaterial(), Default()->material());
    // "bar" has its pivot at the left middle: 0 .. 0.96 by -0.08 .. 0.08.
    ExpectVec(s->localBounds().min(), {0, -0.08f, 0});
    ExpectVec(s->localBounds().max(), {0.96f, 0.08f, 0});
    EXPECT_EQ(s->mesh()->triangles(), (std::vector<int>{0, 3, 1, 2, 3, 0}));

    s->SetColor({1, 0, 0, 0.5f});
    EXPECT_EQ(s->mesh()->colors(), std::vector<Color>(4, Color(1, 0, 0, 0.5f)));

    s->SetFlipX(true);
    ExpectVec(s->localBounds().min(), {-0.96f, -0.08f, 0});
    ExpectVec(s->localBounds().max(), {0, 0.08f, 0});
    // Mirroring one axis turns each triangle's winding round, so the last two indices of each are
    // swapped: 0, 3, 1 becomes 0, 1, 3. Without the swap the sprite would face away. Flipping the
    // second axis as well cancels the effect, and the first order returns.
    EXPECT_EQ(s->mesh()->triangles(), (std::vector<int>{0, 1, 3, 2, 0, 3}));  // winding kept facing front
    s->SetFlipY(true);
    EXPECT_EQ(s->mesh()->triangles(), (std::vector<int>{0, 3, 1, 2, 3, 0}));
    // The colour has to survive the rebuilds that the flips cause.
    EXPECT_EQ(s->mesh()->colors()[0], Color(1, 0, 0, 0.5f));

    s->SetScale({2, 3, 1});
    // The scale is applied on top of the flip: -0.96 * 2 = -1.92 and -0.08 * 3 = -0.24.
    ExpectVec(s->localBounds().min(), {-1.92f, -0.24f, 0});

    // The sprite's mesh is its object's mesh-filter mesh.
    auto filter = go->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->sharedMesh(), s->mesh());
    // Here mesh() makes no copy, so whoever asks the filter for its mesh gets the one the sprite
    // writes to.
    EXPECT_EQ(filter->mesh(), s->mesh());
}

TEST_F(RenderSpriteTest, ChangingSpritesByNameAndRefusingUnknownOnes) {
    auto go = GameObject::Create("S");
    auto s = go->AddComponent<SpriteRenderer>(Default(), "white");
    EXPECT_TRUE(s->SetSprite("circle"));
    EXPECT_EQ(s->spriteName(), "circle");
    EXPECT_EQ(s->spriteId(), 1);
    ExpectVec(s->localBounds().size(), {0.64f, 0.64f, 0});

    LogCapture log;
    // An unknown name is refused and logged, and the sprite on show stays.
    EXPECT_FALSE(s->SetSprite("missing"));
    EXPECT_EQ(s->spriteName(), "circle");
    EXPECT_TRUE(log.Contains("Sprite \"missing\" not found in sprite collection Default"));

    // A collection built in code, registered under its name.
    auto own = std::make_shared<SpriteCollection>("Own", 128, 128, 50);
    own->AddRegion("big", {0, 0, 100, 50});
    // Registering has to come first, because SetCollection below finds the collection by its name.
    SpriteCollection::Register(own);
    EXPECT_TRUE(s->SetCollection(std::string_view("Own")));
    EXPECT_EQ(s->spriteName(), "big");  // id 1 does not exist there: the first image
    ExpectVec(s->localBounds().size(), {2, 1, 0});
}

TEST_F(RenderSpriteTest, RendererBoundsFollowTheWorldTransform) {
    auto parent = GameObject::Create("P");
    parent->transform().SetLocalPosition({1, 2, 0});
    parent->transform().SetLocalScale({2, 2, 1});
    auto go = GameObject::Create("S", parent);
    auto s = go->AddComponent<SpriteRenderer>(Default(), "white");
    Bounds b = s->bounds();
    ExpectVec(b.center, {1, 2, 0});
    // Extents are half sizes: half of 0.32 is 0.16, and the parent's scale of 2 makes it 0.32
    // again.
    ExpectVec(b.extents, {0.32f, 0.32f, 0});

    s->SetSprite("turned");  // 0.64 x 0.32, turned a quarter: 0.32 x 0.64
    go->transform().SetLocalEulerAngles({0, 0, 90});
    b = s->bounds();
    // Bounds stay aligned with the world axes. The parent doubles 0.32 x 0.64 to 0.64 x 1.28, and
    // half of that is expected here.
    ExpectVec(b.extents, {0.32f, 0.64f, 0});

    // A renderer with nothing to draw is a point at its position.
    auto empty = GameObject::Create("E");
    empty->transform().SetLocalPosition({3, 4, 5});
    auto none = empty->AddComponent<SpriteRenderer>();
    ExpectVec(none->bounds().center, {3, 4, 5});
    ExpectVec(none->bounds().extents, {0, 0, 0});
}

TEST_F(RenderSpriteTest, TextMeshBoundsFollowTheAnchor) {
    auto go = GameObject::Create("T");
    auto t = go->AddComponent<TextMesh>("ab\nabcd");
    t->SetCharacterSize(1);
    t->SetFontSize(10);  // an em of 1: characters 0.5 wide, lines 1 apart
    EXPECT_EQ(t->lineCount(), 2);
    // The longest line sets the width, 4 characters * 0.5 = 2, and the two lines set the height.
    ExpectVec(t->textSize(), {2, 2});
    struct Case {
        TextAnchor anchor;
        Vec3 min;
    };
    // The anchor is the point of the text that lies on the origin. With UpperLeft the 2 x 2 block
    // hangs below it, so its minimum is (0, -2); with LowerRight it reaches left and up from (-2,
    // 0).
    const Case cases[] = {
        {TextAnchor::UpperLeft, {0, -2, 0}},     {TextAnchor::MiddleCenter, {-1, -1, 0}},
        {TextAnchor::LowerRight, {-2, 0, 0}},    {TextAnchor::UpperCenter, {-1, -2, 0}},
        {TextAnchor::MiddleLeft, {0, -1, 0}},
    };
    for (const Case& k : cases) {
        t->SetAnchor(k.anchor);
        ExpectVec(t->localBounds().min(), k.min);
    }
    t->SetText("");
    EXPECT_EQ(t->localBounds(), Bounds{});
    t->SetText("한글");  // code points, not bytes
    // Two characters give a width of 1. Counting their six UTF-8 bytes would give 3.
    ExpectVec(t->textSize(), {1, 1});
}

TEST_F(RenderSpriteTest, MaterialInstanceIsMadeOnceAndLeavesTheSharedOneAlone) {
    auto a = GameObject::Create("A")->AddComponent<SpriteRenderer>(Default(), "white");
    auto b = GameObject::Create("B")->AddComponent<SpriteRenderer>(Default(), "white");
    auto shared = a->sharedMaterial();
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->HasProperty("_Color"));
    // The first call to material() makes a copy and puts it in the renderer, so from then on
    // sharedMaterial() of a answers the copy too. Renderer b still draws with the shared one, and
    // the colour set on the copy doesn't reach it.
    auto own = a->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->material(), own);
    EXPECT_EQ(own->name(), "Default (Instance)");
    own->SetColor({0, 1, 0, 1});
    EXPECT_EQ(shared->color(), Color::White());
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_EQ(a->sharedMaterial(), own);

    // A material made without a colour has no _Color property and reads as clear, not white.
    Material plain("Plain", "Unlit", false);
    EXPECT_FALSE(plain.HasProperty("_Color"));
    EXPECT_EQ(plain.color(), Color::Clear());
    EXPECT_EQ(Material::Shared("autoScrollMat"), Material::Shared("autoScrollMat"));
}

TEST_F(RenderSpriteTest, AtlasNamesItsImageAndKeepsPivotAndSliceBorders) {
    const auto json = nlohmann::ordered_json::parse(R"({
        "texture": {"name": "Icons", "width": 128, "height": 128, "image": "sprites/icons_v2.png"},
        "sprites": [
            {"name": "panel", "rect": [0, 0, 96, 64], "pivot": [0, 1], "border": [30, 20, 30, 20]},
            {"name": "narrow", "rect": [0, 64, 40, 40], "border": [30, 0, 30, 0]},
            {"name": "turned", "rect": [96, 0, 32, 64], "flipped": 1, "border": [30, 10, 30, 10]},
            {"name": "negative", "rect": [40, 64, 40, 40], "border": [-1, 0, 0, 0]}
        ]})");
    LogCapture log;
    auto c = SpriteCollection::FromJson(json, "Icons");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->imageResource(), "sprites/icons_v2.png");
    const SpriteDefinition* panel = c->FindDefinition("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->border, (std::array<float, 4>{30, 20, 30, 20}));
    ExpectVec(panel->pivot, {0, 1});
    // Borders wider than the image are dropped; a turned image's borders count upright (64 x 32).
    EXPECT_EQ(c->FindDefinition("narrow")->border, (std::array<float, 4>{}));
    EXPECT_TRUE(log.Contains("Sprite collection Icons, sprite 1: border ignored"));
    // Measured upright, 60 fits in 64 and 10 + 10 fits in 32. Against the stored width of 32 the
    // border would have been dropped.
    EXPECT_EQ(c->FindDefinition("turned")->border, (std::array<float, 4>{30, 10, 30, 10}));
    EXPECT_EQ(c->FindDefinition("negative")->border, (std::array<float, 4>{}));
    EXPECT_TRUE(log.Contains("Sprite collection Icons, sprite 3: border ignored"));

    auto sprite = Sprite::FromCollection(c, "panel");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->border(), (std::array<float, 4>{30, 20, 30, 20}));
    ExpectVec(sprite->pivot(), {0, 1});

    // Without an image the picture is named after the texture; a name outside the resources is refused.
    auto plain = SpriteCollection::FromJson(nlohmann::ordered_json::parse(R"({"texture": {"name": "Tex", "width": 8, "height": 8}})"), "P");
    ASSERT_TRUE(plain);
    // The texture's name comes before the collection's name, so this is Tex and not P.
    EXPECT_EQ(plain->imageResource(), "sprites/Tex.png");
    auto escaping = SpriteCollection::FromJson(
        nlohmann::ordered_json::parse(R"({"texture": {"width": 8, "height": 8, "image": "../../etc/x.png"}})"), "E");
    ASSERT_TRUE(escaping);
    // This texture has no name of its own, so after the image is refused the path falls back to
    // the collection name E.
    EXPECT_EQ(escaping->imageResource(), "sprites/E.png");
    EXPECT_TRUE(log.Contains("Sprite collection E: texture image ignored"));
}
