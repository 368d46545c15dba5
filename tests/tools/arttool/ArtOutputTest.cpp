// The built atlases against the names the code asks for, and the atlases themselves: they load
// through the runtime's reader, their images decode, and every sprite has pixels in its box.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "runtime/kernel/Log.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/store/Resources.h"
#include "support/EngineFixture.h"
#include "util/SpriteNames.h"

namespace fs = std::filesystem;

namespace {

// Checks the generated sprite atlases by loading them through the runtime's own reader and
// decoding their images with cairo. The fixture points the process-wide resource roots at the
// generated folder before each test and puts the old roots back afterwards, so a lookup by name
// inside a test sees the built output alone. Loading a collection gives sprite boxes and an image
// name; resolving that name gives the PNG whose pixels are then read straight from memory. The
// last test looks at paths on disk only.
class ArtOutputTest : public plk::test::EngineTest {
protected:
    // The old roots must be read before SetRoots replaces them, or TearDown would restore the
    // generated folder.
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = rt::Resources::Roots();
        // Only the generated folder: a name must not pass thanks to a hand-made source atlas.
        rt::Resources::SetRoots({PLK_TEST_GENERATED_DIR});
    }
    void TearDown() override {
        rt::Resources::SetRoots(saved_);
        EngineTest::TearDown();
    }
    std::vector<std::string> saved_;
};

// Owns the surface, so it is destroyed even when a failed ASSERT leaves the test early. Pixel
// pointers taken from it are valid only while it lives.
struct Image {
    cairo_surface_t* s = nullptr;
    ~Image() {
        if (s) cairo_surface_destroy(s);
    }
};

// Returns file stems, the form SpriteCollection::Load takes: "Ball.json" gives "Ball". A missing
// folder throws and fails the test.
std::vector<std::string> BuiltCollections() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(fs::path(PLK_TEST_GENERATED_DIR) / "sprites"))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of failures the same from run to
    // run.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST_F(ArtOutputTest, EverySpriteTheCodeNamesIsInItsAtlas) {
    std::map<std::string, std::shared_ptr<rt::SpriteCollection>> loaded;
    int checked = 0;
    for (const auto& ref : plk::SpriteNames::All()) {
        const std::string collection(ref.collection);
        // A first lookup inserts a null pointer, which the next line fills, so each atlas is
        // loaded once however many sprites name it.
        auto& c = loaded[collection];
        if (!c) c = rt::SpriteCollection::Load(collection);
        ASSERT_TRUE(c) << "no atlas " << collection;
        // EXPECT rather than ASSERT, so one run lists every missing sprite.
        EXPECT_NE(c->FindDefinition(ref.sprite), nullptr) << collection << "/" << ref.sprite << " is not drawn";
        ++checked;
    }
    // Keeps the test from passing on an empty or cut-down name list, where the loop would have
    // little to check.
    EXPECT_GT(checked, 100);
}

TEST_F(ArtOutputTest, AtlasesLoadCleanlyAndEverySpriteHasPixelsInsideItsImage) {
    const auto names = BuiltCollections();
    ASSERT_GE(names.size(), 5u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Must exist before Load to catch its warnings, and is new for each atlas so that messages
        // are not mixed.
        rt::LogCapture log;
        auto c = rt::SpriteCollection::Load(name);
        ASSERT_TRUE(c);
        // The reader skips bad entries with a warning: none may be skipped or partly ignored.
        EXPECT_TRUE(log.lines().empty()) << log.texts().front();
        // The raw entry count shows a dropped entry even if the reader said nothing about it.
        auto json = rt::Resources::LoadJson("sprites/" + name);
        ASSERT_TRUE(json);
        EXPECT_EQ(c->Count(), static_cast<int>((*json)["sprites"].size()));

        auto path = rt::Resources::ResolvePath(c->imageResource());
        ASSERT_TRUE(path) << c->imageResource();
        // On failure cairo returns a surface in an error state, not null, so the status is what
        // tells.
        Image img{cairo_image_surface_create_from_png(path->c_str())};
        ASSERT_EQ(cairo_surface_status(img.s), CAIRO_STATUS_SUCCESS);
        const int w = cairo_image_surface_get_width(img.s), h = cairo_image_surface_get_height(img.s);
        EXPECT_EQ(w, c->textureWidth());
        EXPECT_EQ(h, c->textureHeight());
        // Cairo requires a flush before its pixels are read directly.
        cairo_surface_flush(img.s);
        const unsigned char* data = cairo_image_surface_get_data(img.s);
        const int stride = cairo_image_surface_get_stride(img.s);
        std::set<std::string> seen;
        for (const auto& d : c->spriteDefinitions()) {
            SCOPED_TRACE(d.name);
            EXPECT_TRUE(seen.insert(d.name).second) << "repeated name";
            const rt::Rect r = d.atlasRect;
            // The loop below indexes the pixels unchecked, so a box outside the image has to stop
            // the test here.
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= w && r.yMax() <= h && r.width > 0 && r.height > 0);
            // Boxes count from the bottom row; the image's rows run from the top.
            const int top = h - static_cast<int>(r.yMax());
            // With an image 256 high and a box at y 200 of height 40, yMax is 240, top is 16, and
            // rows 16 to 55 are counted.
            int opaque = 0;
            for (int y = top; y < top + static_cast<int>(r.height); ++y)
                for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
                    const unsigned a = data[y * stride + x * 4 + 3];  // ARGB32, little-endian: alpha last
                    if (a > 16) ++opaque;
                }
            // More than a fiftieth of the box must be visible: a 50 by 40 box needs at least 41
            // pixels with alpha above 16.
            EXPECT_GT(opaque, r.width * r.height / 50) << "nearly empty";
            // A sliced sprite's borders leave a middle to stretch.
            EXPECT_LT(d.border[0] + d.border[2], r.width);
            EXPECT_LT(d.border[1] + d.border[3], r.height);
        }
    }
}

TEST_F(ArtOutputTest, BubblesFillTheirCellAndKeepTheirCornersClear) {
    auto c = rt::SpriteCollection::Load("Ball");
    ASSERT_TRUE(c);
    // 1.8 times the picture is one board cell wide.
    const rt::SpriteDefinition* d = c->FindDefinition("bbl_red");
    ASSERT_NE(d, nullptr);
    // The untrimmed width must therefore be about 0.5556 units. Only the red bubble is measured.
    EXPECT_NEAR(d->untrimmedBoundsData[1].x * 1.8f, 1.0f, 1e-3f);
    auto path = rt::Resources::ResolvePath(c->imageResource());
    ASSERT_TRUE(path);
    Image img{cairo_image_surface_create_from_png(path->c_str())};
    ASSERT_EQ(cairo_surface_status(img.s), CAIRO_STATUS_SUCCESS);
    const unsigned char* data = cairo_image_surface_get_data(img.s);
    const int stride = cairo_image_surface_get_stride(img.s), h = cairo_image_surface_get_height(img.s);
    for (std::string_view name : plk::SpriteNames::BUBBLE) {
        SCOPED_TRACE(std::string(name));
        const rt::Rect r = c->FindDefinition(name)->atlasRect;
        const int x0 = static_cast<int>(r.x), y0 = h - static_cast<int>(r.yMax());
        // Takes coordinates from the box's top left corner, with y running down.
        auto alpha = [&](int x, int y) { return data[(y0 + y) * stride + (x0 + x) * 4 + 3]; };
        // The width serves for both axes, so the box is taken to be square. For n = 64 the samples
        // are (32,32), (1,1), (62,62) and (32,4).
        const int n = static_cast<int>(r.width);
        EXPECT_EQ(alpha(n / 2, n / 2), 255);    // solid in the middle
        EXPECT_EQ(alpha(1, 1), 0);              // round: the corners stay see-through
        EXPECT_EQ(alpha(n - 2, n - 2), 0);
        EXPECT_GT(alpha(n / 2, 4), 128);        // reaching close to the cell's edge
    }
}

TEST_F(ArtOutputTest, TheContactSheetIsABuildOutputOutsideTheResources) {
    const fs::path sheet = PLK_TEST_CONTACT_SHEET;
    EXPECT_TRUE(fs::is_regular_file(sheet));
    // A path below dir has a relative form that does not begin with "..": /b/gen/a.png against
    // /b/gen gives a.png, while /b/a.png gives ../a.png.
    const auto inside = [](const fs::path& p, const fs::path& dir) {
        const auto rel = fs::relative(p, dir);
        return !rel.empty() && rel.begin()->string() != "..";
    };
    EXPECT_FALSE(inside(sheet, PLK_TEST_GENERATED_DIR));
    EXPECT_FALSE(inside(sheet, fs::path(PLK_TEST_SOURCE_DIR) / "resources"));
    // The build folder may itself lie within the source tree, so being under the source counts
    // against the sheet only when it is not also under the build folder.
    EXPECT_FALSE(inside(sheet, PLK_TEST_SOURCE_DIR) && !inside(sheet, PLK_TEST_BINARY_DIR));
}
