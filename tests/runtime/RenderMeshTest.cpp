/*
 * Checks meshes, mesh renderers and textures through their public calls, with no drawing and no
 * files. Quad builds the small mesh that the mesh tests start from, and its vertex order and
 * winding decide the index lists, bounds and normals they expect. The mesh part goes from one mesh
 * to combined ones and then to a renderer that reads its mesh through the filter on the same
 * object. The texture part writes pixels and reads them back. Refused input is checked twice: the
 * call answers false, and the data from before is still there.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/render/Mesh.h"
#include "runtime/render/MeshFilter.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/Texture2D.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

class RenderMeshTest : public plk::test::EngineTest {};

// Corners run bottom left, bottom right, top left, top right, so vertex 3 is the one opposite
// vertex 0. The order of calls matters: UVs and triangles are checked against the vertices already
// set, so the vertices go in first.
std::shared_ptr<Mesh> Quad(float x0, float y0, float x1, float y1) {
    auto m = Mesh::Create("Quad");
    m->SetVertices({{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}});
    m->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    // Setting the triangles also works out the bounds, which is why callers can read them without
    // RecalculateBounds.
    m->SetTriangles({0, 2, 1, 1, 2, 3});
    return m;
}

}  // namespace

TEST_F(RenderMeshTest, TrianglesSetBoundsAndBadArraysAreRefused) {
    auto m = Quad(-1, -2, 3, 4);
    EXPECT_EQ(m->bounds().min(), Vec3(-1, -2, 0));
    EXPECT_EQ(m->bounds().max(), Vec3(3, 4, 0));

    // The capture starts after the good setup, so the count of four below is one line for each
    // refused call.
    LogCapture log;
    EXPECT_FALSE(m->SetUVs({{0, 0}}));                       // not one per vertex
    EXPECT_FALSE(m->SetTriangles({0, 1}));                   // not whole triangles
    EXPECT_FALSE(m->SetTriangles({0, 1, 4}));                // vertex 4 does not exist
    // Two vertices would leave indices 2 and 3 pointing past the end of the array, so the shrink
    // is refused whole.
    EXPECT_FALSE(m->SetVertices({{0, 0, 0}, {1, 0, 0}}));    // fewer than the triangles use
    EXPECT_EQ(m->vertexCount(), 4);
    EXPECT_EQ(m->uv().size(), 4u);
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 2, 1, 1, 2, 3}));
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_TRUE(log.Contains("Mesh.SetTriangles of Quad: index 4 is outside the 4 vertices"));

    // Growing the vertex array resizes the attributes already present.
    auto v = m->vertices();
    v.push_back({9, 9, 9});
    EXPECT_TRUE(m->SetVertices(v));
    EXPECT_EQ(m->uv().size(), 5u);
    EXPECT_EQ(m->bounds().max(), Vec3(3, 4, 0));  // bounds wait for RecalculateBounds
    m->RecalculateBounds();
    EXPECT_EQ(m->bounds().max(), Vec3(9, 9, 9));

    m->Clear();
    EXPECT_EQ(m->vertexCount(), 0);
    EXPECT_EQ(m->bounds(), Bounds{});
    // A cleared mesh keeps one empty submesh rather than none.
    EXPECT_EQ(m->subMeshCount(), 1);
}

TEST_F(RenderMeshTest, SubMeshesAndCombining) {
    auto m = Quad(0, 0, 1, 1);
    m->SetSubMeshCount(2);
    EXPECT_TRUE(m->SetTriangles({0, 1, 3}, 1));
    EXPECT_EQ(m->GetTriangles(1), (std::vector<int>{0, 1, 3}));
    // Submesh 0 still holds the quad's 6 indices and submesh 1 adds 3, so the joined list has 9.
    EXPECT_EQ(m->triangles().size(), 9u);
    // An index past the last submesh reads as an empty list.
    EXPECT_TRUE(m->GetTriangles(7).empty());

    auto a = Quad(0, 0, 1, 1);
    auto b = Quad(2, 0, 3, 1);
    b->SetColors(std::vector<Color>(4, Color(1, 0, 0, 1)));
    CombineInstance ia{a, 0, {}};
    // The matrix lifts b by 5 in y. The two merges below differ in whether it counts: b's top edge
    // stays at 1 in the first and ends at 1 + 5 = 6 in the second.
    CombineInstance ib{b, 0, Mat4::TRS({0, 5, 0}, Quat::Identity(), {1, 1, 1})};
    Mesh merged;
    merged.CombineMeshes({ia, ib}, true, false);  // matrices ignored
    EXPECT_EQ(merged.vertexCount(), 8);
    EXPECT_EQ(merged.subMeshCount(), 1);
    // The indices of b are moved up by the 4 vertices of a, so 0, 2, 1 becomes 4, 6, 5.
    EXPECT_EQ(merged.GetTriangles(0), (std::vector<int>{0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7}));
    EXPECT_EQ(merged.colors()[0], Color::White());  // a had no colours: filled
    EXPECT_EQ(merged.colors()[4], Color(1, 0, 0, 1));
    EXPECT_EQ(merged.bounds().max(), Vec3(3, 1, 0));

    Mesh separate;
    separate.CombineMeshes({ia, ib}, false, true);
    EXPECT_EQ(separate.subMeshCount(), 2);
    EXPECT_EQ(separate.bounds().max(), Vec3(3, 6, 0));
}

TEST_F(RenderMeshTest, NormalsPointOutOfTheFrontFace) {
    auto m = Quad(0, 0, 1, 1);  // wound clockwise seen from -z: normals towards -z
    // For triangle 0, 2, 1 the edges are (0, 1, 0) and (1, 0, 0), and their cross product is (0,
    // 0, -1).
    m->RecalculateNormals();
    for (const Vec3& n : m->normals()) EXPECT_EQ(n, Vec3(0, 0, -1));
}

TEST_F(RenderMeshTest, MeshRendererBoundsAndOwnMeshCopies) {
    auto go = GameObject::Create("M");
    go->transform().SetLocalPosition({10, 0, 0});
    auto filter = go->AddComponent<MeshFilter>();
    auto r = go->AddComponent<MeshRenderer>();
    EXPECT_EQ(r->bounds().center, Vec3(10, 0, 0));  // no mesh yet
    auto shared = Quad(0, 0, 2, 2);
    filter->SetSharedMesh(shared);
    EXPECT_EQ(r->bounds().min(), Vec3(10, 0, 0));
    EXPECT_EQ(r->bounds().max(), Vec3(12, 2, 0));

    // Asking for mesh() copies the shared mesh once and puts the copy in the filter. The renderer
    // then follows the copy, so its right edge moves from 10 + 2 to 10 + 1 while the shared mesh
    // stays 2 wide.
    auto own = filter->mesh();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->name(), "Quad Instance");
    EXPECT_EQ(filter->mesh(), own);
    own->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    own->RecalculateBounds();
    EXPECT_EQ(shared->bounds().max(), Vec3(2, 2, 0));
    EXPECT_EQ(r->bounds().max(), Vec3(11, 1, 0));
}

TEST_F(RenderMeshTest, TexturePixelsRoundTripRowByRowFromTheBottom) {
    auto t = Texture2D::Create(3, 2);
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    EXPECT_EQ(t->GetPixel(1, 1), Color::Clear());
    t->SetPixel(2, 1, {1, 0.5f, 0, 1});
    EXPECT_EQ(t->GetPixel32(2, 1), (Color32{255, 128, 0, 255}));  // 127.5 rounds to even
    EXPECT_TRUE(t->dirty());
    t->Apply();
    EXPECT_FALSE(t->dirty());
    EXPECT_EQ(t->applyCount(), 1);

    // Pixel (x, y) sits at index y * 3 + x in this 3 x 2 texture, so index 3 is the first pixel of
    // the second row.
    std::vector<Color> px(6, Color::Black());
    px[1] = {0, 0, 1, 1};  // (1, 0): bottom row
    px[3] = {0, 1, 0, 1};  // (0, 1): top row
    EXPECT_TRUE(t->SetPixels(px));
    EXPECT_EQ(t->GetPixel(1, 0), Color(0, 0, 1, 1));
    EXPECT_EQ(t->GetPixel(0, 1), Color(0, 1, 0, 1));
    EXPECT_EQ(t->GetPixels(), px);
    // The arguments are x, y, width and height: two pixels from (1, 0), which are px[1] and px[2].
    EXPECT_EQ(t->GetPixels(1, 0, 2, 1), (std::vector<Color>{Color(0, 0, 1, 1), Color::Black()}));

    LogCapture log;
    EXPECT_FALSE(t->SetPixels(std::vector<Color>(5)));
    // Four colours do fit a 2 x 2 block, but from (2, 1) it would reach x = 4 and y = 3, past the
    // 3 x 2 texture.
    EXPECT_FALSE(t->SetPixels(2, 1, 2, 2, std::vector<Color>(4)));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(t->GetPixel(1, 0), Color(0, 0, 1, 1));
}

TEST_F(RenderMeshTest, TextureEdgesAndOddInputsHaveDefinedResults) {
    auto t = Texture2D::Create(2, 2);
    t->SetPixel(0, 0, {1, 0, 0, 1});
    t->SetPixel(1, 1, {0, 1, 0, 1});
    t->SetPixel(5, 5, {0, 0, 1, 1});  // outside: nothing
    t->SetWrapMode(TextureWrapMode::Clamp);
    // Reads outside the texture follow the wrap mode, unlike writes. Clamp takes the nearest edge
    // pixel, so (-3, -1) reads (0, 0).
    EXPECT_EQ(t->GetPixel(-3, -1), Color(1, 0, 0, 1));
    EXPECT_EQ(t->GetPixel(9, 9), Color(0, 1, 0, 1));
    t->SetWrapMode(TextureWrapMode::Repeat);
    EXPECT_EQ(t->GetPixel(2, 2), Color(1, 0, 0, 1));
    // Repeat must also wrap below zero: -1 becomes 1 here, where a bare C++ remainder would stay
    // at -1.
    EXPECT_EQ(t->GetPixel(-1, -1), Color(0, 1, 0, 1));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    t->SetPixel(0, 1, {nan, 2.0f, -1.0f, std::numeric_limits<float>::infinity()});
    // NaN becomes 0, and values outside 0 to 1, infinity included, are clamped before they turn
    // into bytes.
    EXPECT_EQ(t->GetPixel32(0, 1), (Color32{0, 255, 0, 255}));

    auto rgb = Texture2D::Create(1, 1, TextureFormat::RGB24);
    rgb->SetPixel(0, 0, {0.2f, 0.4f, 0.6f, 0});
    // A format without alpha reads back as opaque, even though 0 was written.
    EXPECT_EQ(rgb->GetPixel32(0, 0).a, 255);

    LogCapture log;
    // A refused size still gives an object, 0 wide, whose pixels read as clear, so callers get no
    // null here.
    auto bad = Texture2D::Create(0, 10);
    EXPECT_EQ(bad->width(), 0);
    EXPECT_EQ(bad->GetPixel(0, 0), Color::Clear());
    EXPECT_TRUE(log.Contains("Texture2D: size 0 x 10 is out of range"));
}
