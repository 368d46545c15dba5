// The level map's buttons as a player sees them: on every page, with every level cleared (all
// stars shown), no part of one button (its egg, its number plate, its stars) touches a part of
// another, the page before's and the page after's included; and within a button the number sits
// below the lock or tick in the egg's middle, the stars above it.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LevelMapFixture.h"
#include "runtime/canvas/RectTransform.h"

namespace plk::test {
namespace {

struct Box {
    float left, bottom, right, top;
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
    float MiddleY() const { return (bottom + top) / 2; }
};

Box BoxOf(rt::GameObject& go, float shrink = 1) {
    const auto corners = rt::RectTransform::Of(go)->GetWorldCorners();
    Box b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const auto& c : corners) {
        b.left = std::min(b.left, c.x);
        b.right = std::max(b.right, c.x);
        b.bottom = std::min(b.bottom, c.y);
        b.top = std::max(b.top, c.y);
    }
    const float dx = (b.right - b.left) * (1 - shrink) / 2, dy = (b.top - b.bottom) * (1 - shrink) / 2;
    return {b.left + dx, b.bottom + dy, b.right - dx, b.top - dy};
}

// What a button shows, each as its box.
struct Button {
    int level = 0;
    Box egg, plate;
    std::vector<Box> stars;
    std::vector<Box> Parts() const {
        std::vector<Box> all{egg, plate};
        all.insert(all.end(), stars.begin(), stars.end());
        return all;
    }
};

class LevelMapLayoutTest : public LevelMapTest {
protected:
    // The buttons of the three page objects where they stand now.
    std::vector<Button> Shown() const {
        std::vector<Button> out;
        for (const auto& page : map->maps) {
            auto handler = page->GetComponent<MapsHandler>();
            for (const auto& egg : handler->eggs) {
                if (!egg->gameObject().activeInHierarchy() || !egg->level) continue;
                Button b;
                b.level = egg->level->levelNumber;
                // The egg's sphere fills 0.84 of its picture; the corners are clear.
                b.egg = BoxOf(egg->gameObject(), 0.84f);
                auto plate = egg->gameObject().FindChild("numberPlate");
                EXPECT_TRUE(plate) << b.level;
                if (plate) b.plate = BoxOf(*plate);
                for (const auto& star : egg->star)
                    if (star->gameObject().activeInHierarchy()) b.stars.push_back(BoxOf(star->gameObject()));
                out.push_back(b);
            }
        }
        return out;
    }
};

TEST_F(LevelMapLayoutTest, NoButtonTouchesAnotherAndTheNumberStandsClearOfTheGlyph) {
    MakeTree(5);
    StoreProgress(100);
    BuildMap();
    EnterMap();
    for (int page = 0; page < LevelSceneHandler::kPageCount; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        map->SetMapPosition(page);
        Frames(1);
        const std::vector<Button> buttons = Shown();
        ASSERT_EQ(buttons.size(), 30u) << "three pages of ten, every level cleared";
        for (const Button& b : buttons) {
            ASSERT_EQ(b.stars.size(), 3u) << b.level;
            const float middle = b.egg.MiddleY();
            const float glyph = (b.egg.top - b.egg.bottom) * 0.22f;  // the lock or tick: the middle band
            EXPECT_LE(b.plate.top, middle - glyph) << "the number of level " << b.level + 1 << " covers its glyph";
            for (const Box& s : b.stars) EXPECT_GT(s.MiddleY(), middle) << "a star of level " << b.level + 1;
            for (const Button& o : buttons) {
                if (o.level == b.level) continue;
                for (const Box& mine : b.Parts())
                    for (const Box& theirs : o.Parts())
                        EXPECT_FALSE(mine.Overlaps(theirs)) << "levels " << b.level + 1 << " and " << o.level + 1;
            }
        }
    }
}

}  // namespace
}  // namespace plk::test
