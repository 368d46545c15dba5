#include <gtest/gtest.h>

#include <cmath>

#include "runtime/render/MeshFilter.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "support/EngineFixture.h"
#include "ui/GlimProgress.h"
#include "ui/GlimSlicedSprite.h"
#include "ui/GlimSpriteExpand.h"
#include "ui/GlimSpriteGeomGen.h"
#include "ui/GlimSpriteProgress.h"

namespace {

using rt::Vec2;
using rt::Vec3;

constexpr float kTex = 256;

// One collection: "img" is a 100 x 100 pixel image at the atlas origin, "turned" the same image
// stored turned, "wide" a 200 x 100 image.
std::shared_ptr<rt::SpriteCollection> Atlas() {
    auto c = std::make_shared<rt::SpriteCollection>("MeshTest", 256, 256, 100);
    c->AddRegion("img", {0, 0, 100, 100});
    c->AddRegion("turned", {100, 0, 100, 100}, {0.5f, 0.5f}, rt::SpriteFlipMode::Turned);
    c->AddRegion("wide", {0, 100, 200, 100});
    return c;
}

#define EXPECT_V2(a, ex, ey)              \
    do {                                  \
        EXPECT_NEAR((a).x, (ex), 1e-5f);  \
        EXPECT_NEAR((a).y, (ey), 1e-5f);  \
    } while (0)

class SpriteMeshTest : public plk::test::EngineTest {
protected:
    std::shared_ptr<rt::SpriteCollection> atlas = Atlas();

    rt::Ref<GlimSlicedSprite> Sliced(const char* image, Vec2 dims, bool tiled, bool fit = false, int anchor = 0) {
        auto go = rt::GameObject::Create("Sliced");
        auto s = go->AddComponent<GlimSlicedSprite>(atlas, image);
        s->SetIsTiled(tiled);
        s->SetIsFit(fit);
        s->SetAnchor(anchor);
        s->SetDimensions(dims);
        return s;
    }
};

TEST_F(SpriteMeshTest, TiledCountsFollowTheMiddleTileFraction) {
    struct Case {
        Vec2 dims;
        float border;
        int quads;
    } cases[] = {
        {{250, 100}, 0.2f, 6 * 3},  // 3.5 middle columns -> 4, one middle row
        {{100, 100}, 0.2f, 3 * 3},  // exactly the image: one middle tile each way
        {{40, 40}, 0.2f, 2 * 2},    // only the borders: no middle
        {{30, 30}, 0.2f, 2 * 2},    // smaller than the borders: corners only, overlapping
        {{400, 220}, 0.25f, 9 * 6}, // (400 - 50) / 50 = 7 columns, (220 - 50) / 50 = 3.4 -> 4 rows
        {{100, 100}, 0.5f, 2 * 2},  // the middle has no width: no middle tiles, no division blow-up
    };
    const rt::SpriteDefinition& d = *atlas->FindDefinition("img");
    for (const Case& c : cases) {
        int nv = -1, ni = -1;
        GlimSpriteGeomGen::GetTileSlicedSpriteGeomDesc(nv, ni, d, c.dims, {c.border, c.border}, {c.border, c.border});
        EXPECT_EQ(nv, 4 * c.quads) << c.dims.x << "x" << c.dims.y;
        EXPECT_EQ(ni, 6 * c.quads) << c.dims.x << "x" << c.dims.y;
        auto s = Sliced("img", c.dims, true);
        s->SetBorder(c.border, c.border, c.border, c.border);
        EXPECT_EQ(s->mesh()->vertexCount(), 4 * c.quads);
        EXPECT_EQ(static_cast<int>(s->mesh()->triangles().size()), 6 * c.quads);
    }
}

TEST_F(SpriteMeshTest, TiledLastPartialTileShowsHalfTheMiddleImage) {
    auto s = Sliced("img", {250, 100}, true);
    const auto& v = s->mesh()->vertices();
    const auto& uv = s->mesh()->uv();
    ASSERT_EQ(v.size(), 72u);
    // Corners first: the bottom-left corner spans 0..0.2 local units and 0..0.2 of the image.
    EXPECT_V2(v[0], 0, 0);
    EXPECT_V2(v[3], 0.2f, 0.2f);
    EXPECT_V2(uv[3], 20 / kTex, 20 / kTex);
    // Bottom-right corner ends at the full width 2.5.
    EXPECT_V2(v[7], 2.5f, 0.2f);
    EXPECT_V2(uv[4], 80 / kTex, 0);
    // Bottom edge from vertex 16: tiles 0.6 wide from x 0.2; the fourth is half wide.
    EXPECT_V2(v[16], 0.2f, 0);
    EXPECT_V2(v[17], 0.8f, 0);
    EXPECT_V2(v[28], 2.0f, 0);
    EXPECT_V2(v[29], 2.3f, 0);
    EXPECT_V2(uv[16], 20 / kTex, 0);
    EXPECT_V2(uv[17], 80 / kTex, 0);
    EXPECT_V2(uv[28], 20 / kTex, 0);
    EXPECT_V2(uv[29], 50 / kTex, 0);  // the left half of the middle
    // The centre comes last: its last tile's top-right corner is the inner top-right corner.
    EXPECT_V2(v[71], 2.3f, 0.8f);
    EXPECT_V2(uv[71], 50 / kTex, 80 / kTex);
    // Triangles: quad q uses vertices 4q + the definition's indices.
    const auto tris = s->mesh()->triangles();
    const int expect[6] = {68, 71, 69, 70, 71, 68};
    for (int m = 0; m < 6; ++m) EXPECT_EQ(tris[6 * 17 + m], expect[m]);
}

TEST_F(SpriteMeshTest, FitSnapsToWholeTilesAndAnchorCentres) {
    auto s = Sliced("img", {250, 100}, true, true, 4);
    // 40 + 4 * 60 = 280 pixels wide, 100 high, centred on the origin.
    EXPECT_NEAR(s->boundsExtents.x, 1.4f, 1e-5f);
    EXPECT_NEAR(s->boundsExtents.y, 0.5f, 1e-5f);
    EXPECT_V2(s->boundsCenter, 0, 0);
    const auto b = s->mesh()->bounds();
    EXPECT_NEAR(b.min().x, -1.4f, 1e-5f);
    EXPECT_NEAR(b.max().x, 1.4f, 1e-5f);
    EXPECT_NEAR(b.min().y, -0.5f, 1e-5f);
    // Upper-right anchor puts the mesh below and left of the origin; the collider follows.
    s->SetAnchor(8);
    EXPECT_NEAR(s->mesh()->bounds().max().x, 0, 1e-5f);
    EXPECT_NEAR(s->mesh()->bounds().max().y, 0, 1e-5f);
    EXPECT_V2(s->boundsCenter, -1.4f, -0.5f);
}

TEST_F(SpriteMeshTest, TurnedImageSwapsTheUvAxes) {
    auto s = Sliced("turned", {250, 100}, true);
    const auto& uv = s->mesh()->uv();
    const rt::SpriteDefinition& d = *atlas->FindDefinition("turned");
    const Vec2 a = d.uvs[0], z = d.uvs[3];
    auto lerp = [](float p, float q, float t) { return p + (q - p) * t; };
    // Bottom-left corner tile: horizontal fraction 0..0.2 runs along v, vertical along u.
    EXPECT_V2(uv[0], a.x, a.y);
    EXPECT_V2(uv[1], a.x, lerp(a.y, z.y, 0.2f));
    EXPECT_V2(uv[2], lerp(a.x, z.x, 0.2f), a.y);
    // The half tile of the bottom edge ends half way along v.
    EXPECT_V2(uv[29], lerp(a.x, z.x, 0), lerp(lerp(a.y, z.y, 0.2f), lerp(a.y, z.y, 0.8f), 0.5f));
}

TEST_F(SpriteMeshTest, SlicedKeepsBordersAndStretchesTheMiddle) {
    struct Case {
        Vec2 dims;
        int anchor;
        float x0, y0;
    } cases[] = {{{300, 200}, 0, 0, 0}, {{300, 200}, 4, -1.5f, -1}, {{50, 80}, 2, -0.5f, 0}};
    for (const Case& c : cases) {
        auto s = Sliced("img", c.dims, false, false, c.anchor);
        const auto& v = s->mesh()->vertices();
        const auto& uv = s->mesh()->uv();
        ASSERT_EQ(v.size(), 16u);
        const float W = c.dims.x / 100, H = c.dims.y / 100;
        const float xs[4] = {c.x0, c.x0 + 0.2f, c.x0 + W - 0.2f, c.x0 + W};
        const float ys[4] = {c.y0, c.y0 + 0.2f, c.y0 + H - 0.2f, c.y0 + H};
        const float us[4] = {0, 20 / kTex, 80 / kTex, 100 / kTex};
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                EXPECT_V2(v[4 * r + k], xs[k], ys[r]);
                EXPECT_V2(uv[4 * r + k], us[k], us[r]);
            }
        EXPECT_EQ(s->mesh()->triangles().size(), 54u);
    }
    auto border = Sliced("img", {300, 200}, false);
    border->SetBorderOnly(true);
    EXPECT_EQ(border->mesh()->triangles().size(), 48u);
}

TEST_F(SpriteMeshTest, SettersRebuildOnlyOnChange) {
    auto s = Sliced("img", {100, 100}, true);
    const int builds = s->buildCount();
    s->SetIsTiled(true);
    s->SetDimensions({100.000001f, 100});
    s->SetAnchor(0);
    s->SetBorder(0.2f, 0.2f, 0.2f, 0.2f);
    EXPECT_EQ(s->buildCount(), builds);
    s->SetDimensions({160, 100});
    EXPECT_EQ(s->buildCount(), builds + 1);
    EXPECT_EQ(s->mesh()->vertexCount(), 4 * 4 * 3);
}

TEST_F(SpriteMeshTest, ProgressDrawsFromTheLeftWithEitherPartOfTheImage) {
    struct Case {
        float percent;
        bool left;
        float xRight;    // right edge of the quad
        float uLeft;     // u at vertex 0
        float uRight;    // u at vertex 1
    } cases[] = {
        {0, false, -0.5f, 100 / kTex, 100 / kTex},    {50, false, 0, 50 / kTex, 100 / kTex},
        {100, false, 0.5f, 0, 100 / kTex},            {30, false, -0.2f, 70 / kTex, 100 / kTex},
        {30, true, -0.2f, 0, 30 / kTex},              {150, true, 0.5f, 0, 100 / kTex},
        {-20, false, -0.5f, 100 / kTex, 100 / kTex},
    };
    for (const Case& c : cases) {
        auto go = rt::GameObject::Create("Bar");
        auto p = go->AddComponent<GlimProgress>(atlas, "img");
        p->SetIsLeftDraw(c.left);
        p->SetPercent(c.percent);
        EXPECT_FLOAT_EQ(p->Percent(), c.percent);  // stored unclamped
        const auto& v = p->mesh()->vertices();
        const auto& uv = p->mesh()->uv();
        ASSERT_EQ(v.size(), 4u);
        EXPECT_V2(v[0], -0.5f, -0.5f);
        EXPECT_V2(v[3], c.xRight, 0.5f);
        EXPECT_NEAR(uv[0].x, c.uLeft, 1e-5f) << c.percent;
        EXPECT_NEAR(uv[1].x, c.uRight, 1e-5f) << c.percent;
        EXPECT_NEAR(uv[3].x, c.uRight, 1e-5f);
    }
}

TEST_F(SpriteMeshTest, SpriteProgressCutsEveryQuadOnItsFirstFrame) {
    struct Case {
        GlimSpriteProgress::eSTYLE style;
        float value;
        float x1, y2, u1, v2;
    } cases[] = {
        {GlimSpriteProgress::eSTYLE::eLANDSCAPE, 5, 0, 0.5f, 50 / kTex, 100 / kTex},
        {GlimSpriteProgress::eSTYLE::eLANDSCAPE, 0, -0.5f, 0.5f, 0, 100 / kTex},
        {GlimSpriteProgress::eSTYLE::eLANDSCAPE, 12, 0.5f, 0.5f, 100 / kTex, 100 / kTex},
        {GlimSpriteProgress::eSTYLE::ePORTRATE, 2.5f, 0.5f, -0.25f, 100 / kTex, 25 / kTex},
    };
    for (const Case& c : cases) {
        auto go = rt::GameObject::Create("Meter");
        go->AddComponent<rt::SpriteRenderer>(atlas, "img");
        auto p = go->AddComponent<GlimSpriteProgress>();
        p->eStyle = c.style;
        p->value = c.value;
        Frames(1);
        const auto& m = *go->GetComponent<rt::MeshFilter>()->sharedMesh();
        EXPECT_NEAR(m.vertices()[1].x, c.x1, 1e-5f);
        EXPECT_NEAR(m.vertices()[2].y, c.y2, 1e-5f);
        EXPECT_NEAR(m.uv()[1].x, c.u1, 1e-5f);
        EXPECT_NEAR(m.uv()[2].y, c.v2, 1e-5f);
    }
    auto go = rt::GameObject::Create("Same");
    auto sprite = go->AddComponent<rt::SpriteRenderer>(atlas, "img");
    auto p = go->AddComponent<GlimSpriteProgress>();
    p->min = p->max = 3;
    p->value = 0;
    Frames(1);
    EXPECT_V2(sprite->mesh()->vertices()[1], 0.5f, -0.5f);  // untouched
}

TEST_F(SpriteMeshTest, ExpandKeepsMarginsAtTheirDrawnSizeUnderScale) {
    for (float sx : {1.0f, 2.0f}) {
        auto go = rt::GameObject::Create("Panel");
        go->transform().SetLocalScale({sx, 1, 1});
        auto sprite = go->AddComponent<rt::SpriteRenderer>(atlas, "img");
        sprite->SetColor({1, 0, 0, 1});
        go->AddComponent<GlimSpriteExpand>();
        Frames(1);
        const auto& m = *sprite->mesh();
        ASSERT_EQ(m.vertexCount(), 16);
        // The left margin is 0.1 of the unscaled width, divided by the scale.
        EXPECT_NEAR(m.vertices()[1].x, -0.5f + 0.1f / sx, 1e-5f);
        EXPECT_NEAR(m.vertices()[2].x, 0.5f - 0.1f / sx, 1e-5f);
        EXPECT_NEAR(m.vertices()[4].y, -0.4f, 1e-5f);
        EXPECT_V2(m.vertices()[5], m.vertices()[1].x, m.vertices()[4].y);
        // Uvs are not divided by the scale.
        EXPECT_NEAR(m.uv()[1].x, 10 / kTex, 1e-5f);
        EXPECT_NEAR(m.uv()[6].x, 90 / kTex, 1e-5f);
        EXPECT_NEAR(m.uv()[6].y, 10 / kTex, 1e-5f);
        const auto t = m.triangles();
        ASSERT_EQ(t.size(), 54u);
        const int first[6] = {0, 4, 5, 0, 5, 1};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(t[i], first[i]);
        EXPECT_EQ(t[6 * 8], 10);  // last cell starts at vertex 10
        EXPECT_EQ(m.colors()[9], (rt::Color{1, 0, 0, 1}));
    }
}

TEST_F(SpriteMeshTest, ExpandCropsUvsToTheRate) {
    auto go = rt::GameObject::Create("Crop");
    auto sprite = go->AddComponent<rt::SpriteRenderer>(atlas, "img");
    auto e = go->AddComponent<GlimSpriteExpand>();
    e->uvRate = {0.5f, 0, 0.5f, 1};
    Frames(1);
    const auto& uv = sprite->mesh()->uv();
    EXPECT_NEAR(uv[0].x, 50 / kTex, 1e-5f);
    EXPECT_NEAR(uv[3].x, 100 / kTex, 1e-5f);  // from half way, half the width: the right half
    EXPECT_NEAR(uv[15].y, 100 / kTex, 1e-5f);
}

}  // namespace
