// The pop-in, speed-line and bobbing components, sampled frame by frame on the fixed step.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/tween/Tween.h"
#include "support/EngineFixture.h"
#include "ui/BabyUpAndDown.h"
#include "ui/ChainPopBuilder.h"
#include "ui/GlimUIBuilders.h"
#include "ui/LineParticle.h"

namespace {

// Tweens live in a global registry, so the fixture kills them on both sides of a test. On the way
// out this happens before the engine is torn down, while the objects they drive still exist.
class AnimationsTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        rt::Tweens::KillAllNow();
    }
    void TearDown() override {
        rt::Tweens::KillAllNow();
        EngineTest::TearDown();
    }
    // Turns seconds into whole frames at 60 per second, so 0.05 s is 3 frames. Rounding keeps a
    // product just under a whole number from losing a frame.
    static void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }
};

// --- chain pop -------------------------------------------------------------------------------

class ChainPopTest : public AnimationsTest {
protected:
    // A panel of buttons at the given heights (a button named "skip" is ignored when asked).
    void Build(const std::vector<std::pair<std::string, float>>& buttons, ChainPopBuilder::Y_DIRECTION dir,
               bool ignoreSkip = false, float scale = 1) {
        // The panel stays inactive until buttons, direction and ignore list are complete, because
        // enabling it starts the pop.
        panel = rt::GameObject::Create("Panel");
        panel->SetActive(false);
        auto nested = rt::GameObject::Create("Group", panel);
        for (const auto& [name, y] : buttons) {
            // Every other one one level deeper: the walk goes through the whole tree.
            auto parent = items.size() % 2 ? nested : panel;
            auto b = rt::GameObject::Create(name, parent);
            // The x position is the button's index, so buttons of one row differ in x and share
            // only their height.
            b->transform().SetLocalPosition({static_cast<float>(items.size()), y, 0});
            b->transform().SetLocalScale({scale, scale, 1});
            ui::AddTouchItem(b, {});
            items.push_back(b);
        }
        auto pop = panel->AddComponent<ChainPopBuilder>();
        pop->direction = dir;
        if (ignoreSkip) {
            // The marker is a separate object that merely shares the name, so this checks that
            // buttons are ignored by name and not by identity.
            auto marker = rt::GameObject::Create("skip");
            marker->SetActive(false);
            pop->ignoreList.push_back(marker);
        }
        chain = pop;
        panel->SetActive(true);
    }
    // Indexes every button built, including ignored ones, whereas chain->items holds just those
    // that pop. The same index can therefore mean different buttons in the two lists.
    float Scale(size_t i) const { return items[i]->transform().localScale().x; }
    rt::Ref<rt::GameObject> panel;
    std::vector<rt::Ref<rt::GameObject>> items;
    rt::Ref<ChainPopBuilder> chain;
};

TEST_F(ChainPopTest, RowsPopTogetherAndOneIntervalApart) {
    struct Case {
        ChainPopBuilder::Y_DIRECTION dir;
        // DOWN starts with the highest row and UP with the lowest. With three buttons at height 1
        // and "d" at 0, UP lets "d" go first.
        std::vector<bool> firstRow;  // per item: starts at 0 s (else 0.03 s)
    } cases[] = {
        {ChainPopBuilder::Y_DIRECTION::DOWN, {true, true, true, false}},
        {ChainPopBuilder::Y_DIRECTION::UP, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dir));
        // Build derives each button's parent and x from the size of this list, and Scale must
        // index the new buttons, so the old ones have to go first.
        items.clear();
        Build({{"a", 1}, {"b", 1}, {"c", 1}, {"d", 0}}, c.dir);
        ASSERT_EQ(chain->items.size(), 4u);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Scale(i), 0.0f) << i;  // all vanish at once
        Frames(1);                                                      // 0.017 s: only the first row has begun
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Scale(i) > 0, c.firstRow[i]) << i;
        Frames(2);  // 0.05 s: both rows grow
        for (size_t i = 0; i < 4; ++i) EXPECT_GT(Scale(i), 0.0f) << i;
        Seconds(0.7f);
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(Scale(i), 1.0f, 1e-5f) << i;
        rt::Destroy(panel);
        Frames(1);
    }
}

TEST_F(ChainPopTest, SettlesWithASquashAndEndsAtItsOwnScale) {
    Build({{"a", 1}}, ChainPopBuilder::Y_DIRECTION::DOWN, false, 0.5f);
    Seconds(0.2f);
    // The grow has ended: the squash starts from 0.95 on every axis.
    Frames(1);
    // The squash value is absolute: it is near 0.95 although the button's own scale is 0.5. The
    // tolerance allows for the frame or so already played.
    EXPECT_NEAR(Scale(0), 0.95f, 0.05f);
    Seconds(0.4f);
    const rt::Vec3 s = items[0]->transform().localScale();
    EXPECT_NEAR(s.x, 0.5f, 1e-5f);
    EXPECT_NEAR(s.z, 1.0f, 1e-5f);
}

TEST_F(ChainPopTest, IgnoredNamesNeitherPopNorChange) {
    Build({{"a", 2}, {"skip", 1}, {"skip", 1}, {"d", 0}}, ChainPopBuilder::Y_DIRECTION::DOWN, true);
    ASSERT_EQ(chain->items.size(), 2u);
    EXPECT_EQ(chain->items[0]->name(), "a");
    EXPECT_EQ(chain->items[1]->name(), "d");
    Frames(1);
    EXPECT_EQ(Scale(1), 1.0f);
    EXPECT_EQ(Scale(2), 1.0f);
    // "d" is the second row now that the two between are left out.
    EXPECT_EQ(Scale(3), 0.0f);
    // Three frames make 0.05 s, past the 0.03 s delay of a second row. If the skipped height still
    // counted as a row, "d" would wait 0.06 s and still be at 0.
    Frames(2);
    EXPECT_GT(Scale(3), 0.0f);
}

TEST_F(ChainPopTest, EnablingAgainFinishesTheLastPopFirst) {
    Build({{"a", 1}, {"d", 0}}, ChainPopBuilder::Y_DIRECTION::DOWN);
    // At 0.05 s both buttons are part-way through growing when the panel is switched off. If that
    // scale were taken as their own, they would not end at 1 below.
    Frames(3);
    panel->SetActive(false);
    panel->SetActive(true);
    // Restarted from nothing, not from half-grown.
    EXPECT_EQ(Scale(0), 0.0f);
    Seconds(0.7f);
    EXPECT_NEAR(Scale(0), 1.0f, 1e-5f);
    EXPECT_NEAR(Scale(1), 1.0f, 1e-5f);
}

// --- speed lines -----------------------------------------------------------------------------

class LineParticleTest : public AnimationsTest {
protected:
    void Build(int count) {
        auto atlas = std::make_shared<rt::SpriteCollection>("Lines", 64, 64, 100);
        // The four regions differ in name alone, which is enough for the later test to tell which
        // sprite a sweep picked.
        for (int i = 1; i <= 4; ++i) atlas->AddRegion("particle_line0" + std::to_string(i), {0, 0, 10, 2});
        owner = rt::GameObject::Create("Lines");
        owner->SetActive(false);
        lp = owner->AddComponent<LineParticle>();
        for (int i = 0; i < count; ++i) {
            auto line = rt::GameObject::Create("line" + std::to_string(i), owner);
            // The x of -3 and z of 4 differ from the sweep's start values 8 and -0.5, so the test
            // can see them replaced. The y is the line's own height and has to survive.
            line->transform().SetLocalPosition({-3, static_cast<float>(i), 4});
            lp->particleList.push_back(line->AddComponent<rt::SpriteRenderer>(atlas, "particle_line01"));
        }
        owner->SetActive(true);
    }
    rt::Vec3 Pos(size_t i) const { return lp->particleList[i]->transform().localPosition(); }
    rt::Ref<rt::GameObject> owner;
    rt::Ref<LineParticle> lp;
};

TEST_F(LineParticleTest, SweepsStartRightAtTheirHeightEachLineLater) {
    Build(3);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Pos(i), (rt::Vec3{8, static_cast<float>(i), -0.5f})) << i;
        const float sx = lp->particleList[i]->transform().localScale().x;
        EXPECT_GE(sx, 5.0f);
        EXPECT_LE(sx, 15.0f);
    }
    Seconds(0.05f);
    EXPECT_LT(Pos(0).x, 8.0f);
    EXPECT_EQ(Pos(1).x, 8.0f);  // waits 0.1 s
    EXPECT_EQ(Pos(2).x, 8.0f);  // waits 0.2 s
    // The total is now 0.15 s, between the second line's delay of 0.1 s and the third's of 0.2 s.
    Seconds(0.1f);
    EXPECT_LT(Pos(1).x, 8.0f);
    EXPECT_EQ(Pos(2).x, 8.0f);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(Pos(i).y, static_cast<float>(i));
        EXPECT_FLOAT_EQ(Pos(i).z, -0.5f);
    }
}

TEST_F(LineParticleTest, SweepsForeverWithANewLookAndStopsWhenDisabled) {
    Build(1);
    std::set<std::string> sprites;
    std::set<float> scales;
    int restarts = 0;
    float lastX = Pos(0).x;
    for (int f = 0; f < 60 * 12; ++f) {
        Frames(1);
        const float x = Pos(0).x;
        EXPECT_GE(x, -22.0f - 1e-4f);
        EXPECT_LE(x, 8.0f);
        // A sweep runs from 8 down to -22, so x grows only when a new sweep begins. That is the
        // moment to record the newly chosen sprite and scale.
        if (x > lastX) {
            ++restarts;
            sprites.insert(lp->particleList[0]->CurrentSprite()->name);
            scales.insert(lp->particleList[0]->transform().localScale().x);
        }
        lastX = x;
    }
    // 0.4 to 0.6 s a sweep: about twenty in twelve seconds.
    EXPECT_GE(restarts, 18);
    // Twelve seconds hold 12 / 0.6 = 20 to 12 / 0.4 = 30 sweeps. The limits leave a little room
    // for frame rounding.
    EXPECT_LE(restarts, 31);
    EXPECT_GE(sprites.size(), 2u);
    EXPECT_GE(scales.size(), 2u);
    for (const std::string& s : sprites) EXPECT_EQ(s.rfind("particle_line0", 0), 0u) << s;

    owner->SetActive(false);
    const rt::Vec3 stopped = Pos(0);
    Seconds(1);
    EXPECT_EQ(Pos(0), stopped);
}

// --- drop-in and bob -------------------------------------------------------------------------

class BabyTest : public AnimationsTest {
protected:
    void Build() {
        go = rt::GameObject::Create("Baby");
        go->transform().SetLocalPosition({1, 2, 0});
        go->SetActive(false);
        child = rt::GameObject::Create("body", go);
        // The body starts turned by 10 degrees so that the reset to 0 on enable can be seen.
        child->transform().SetLocalEulerAngles({0, 0, 10});
        bob = go->AddComponent<BabyUpAndDown>();
        bob->baby = child;
        go->SetActive(true);
    }
    float Y() const { return go->transform().localPosition().y; }
    float Turn() const { return child->transform().localEulerAngles().z; }
    rt::Ref<rt::GameObject> go, child;
    rt::Ref<BabyUpAndDown> bob;
};

TEST_F(BabyTest, DropsInWobblesOnceThenBobs) {
    Build();
    // On enable the object jumps to the fixed start height 10.5, and the y of 2 it had before
    // becomes the landing height.
    EXPECT_FLOAT_EQ(Y(), 10.5f);
    EXPECT_FLOAT_EQ(Turn(), 0.0f);
    // After a 0.5 s wait the drop and the wobble start together. The drop lands at 1.5 s, and the
    // turn goes +3 in 1 s, -6 in 2 s and +3 in 1 s, ending at 4.5 s. The bob rises 0.2 in 1 s,
    // falls in 1 s and rests 0.1 s, so its tops are at 2.5 and 4.6 s.
    struct Sample {
        float at;  // seconds since the enable
        float y, turn;
        float yTol;
    } samples[] = {
        {0.45f, 10.5f, 0, 1e-4f},  // still waiting up there
        {1.5f, 2.0f, 3, 0.03f},    // landed; the wobble's first +3 done
        {2.5f, 2.2f, 0, 0.03f},    // the bob's top; half-way through the -6
        {3.5f, 2.0f, -3, 0.03f},   // back down; the -6 done
        {4.6f, 2.2f, 0, 0.03f},    // the wobble is over, the bob goes on (a 2.1 s cycle)
        {5.6f, 2.0f, 0, 0.03f},
    };
    float t = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        // Samples must be listed in rising time, since each step advances by just the difference
        // from the previous one.
        Seconds(s.at - t);
        t = s.at;
        EXPECT_NEAR(Y(), s.y, s.yTol);
        EXPECT_NEAR(Turn(), s.turn, 0.1f);
    }
    EXPECT_NEAR(go->transform().localPosition().x, 1.0f, 1e-5f);
}

TEST_F(BabyTest, WobbleSwingsBothWaysAndEndsStraight) {
    Build();
    Seconds(0.5f + 1 + 1);  // half-way back through the -6
    EXPECT_NEAR(Turn(), 0.0f, 0.1f);
    Seconds(1);  // the end of the -6
    EXPECT_NEAR(Turn(), -3.0f, 0.1f);
    // The last +3 takes 1 s, from 3.5 to 4.5 s; the extra 0.1 s makes sure it has finished.
    Seconds(1.1f);
    EXPECT_NEAR(Turn(), 0.0f, 0.05f);
}

TEST_F(BabyTest, EnablingAgainStartsOverFromTheTop) {
    Build();
    Seconds(0.9f);  // on its way down
    EXPECT_LT(Y(), 10.5f);
    go->SetActive(false);
    // Disabling must end the wobble at once, otherwise the old sequence would keep turning the
    // body alongside the one started by the next enable.
    EXPECT_FALSE(bob->wobbleSequence().IsActive());
    go->SetActive(true);
    EXPECT_FLOAT_EQ(Y(), 10.5f);
    EXPECT_FLOAT_EQ(Turn(), 0.0f);
    Seconds(0.45f);
    EXPECT_FLOAT_EQ(Y(), 10.5f);
    Seconds(1.05f);
    // 0.45 + 1.05 = 1.5 s after the second enable is the normal landing time. Landing at 2 shows
    // that the height reached in mid-fall was not taken as the new resting place.
    EXPECT_NEAR(Y(), 2.0f, 0.03f);
}

}  // namespace
