#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "runtime/render/TextMesh.h"
#include "screens/ScreensArea.h"

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class StandInPopupsTest : public plk::test::ScreensTest {};

TEST_F(StandInPopupsTest, EachClosesOnceDrawnWithItsNothingHappenedResult) {
    struct Case {
        const char* name;
        rt::Value result;
        const char* text;
    } cases[] = {
    };
    const std::vector<std::string>& names = Screens::StandInPopupNames();
    ASSERT_EQ(names.size(), std::size(cases));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], cases[i].name);
        Screens::BuildStandInPopup(popupRoot, names[i]);
    }
    InitScenes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::LogCapture log;
        // Collects every call, so a callback that ran twice would show in the size.
        std::vector<rt::Value> results;
        ASSERT_TRUE(Scene::ShowPopup(c.name, {}, [&results](const rt::Value& r) { results.push_back(r); }));
        EXPECT_TRUE(log.Contains(std::string(c.name) + " stand-in : closes with " + c.text));
        EXPECT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember(c.name));
        // Its name is on screen while it is up.
        auto label = Scene::FindPopupMember(c.name)->FindChild("body/name")->GetComponent<rt::TextMesh>();
        EXPECT_EQ(label->text(), c.name);
        // It is drawn in the next frame and closes in the one after.
        Frames(1);
        EXPECT_TRUE(Scene::IsPopupOpen(c.name));
        Frames(1);
        EXPECT_FALSE(Scene::IsPopupOpen(c.name));
        Frames(1);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.result);
        EXPECT_FALSE(Scene::IsPopupOpen());
    }
}

TEST_F(StandInPopupsTest, AStandInUnderAnotherPopupWaitsAndClosesOnlyItself) {
    Screens::BuildStandInPopup(popupRoot, "StorePopup");
    auto top = BuildMember<plk::test::RecordingPopup>(popupRoot, "Top", 10)->GetComponent<plk::test::RecordingPopup>();
    InitScenes();
    int storeCloses = 0;
    ASSERT_TRUE(Scene::ShowPopup("StorePopup", {}, [&](const rt::Value&) { ++storeCloses; }));
    ASSERT_TRUE(Scene::ShowPopup("Top"));
    Frames(5);
    EXPECT_EQ(Scene::CurrentPopup(), top->gameObjectRef());
    EXPECT_EQ(storeCloses, 0);
    ASSERT_TRUE(top->CloseWith({}));
    Frames(3);
    EXPECT_EQ(storeCloses, 1);
    EXPECT_FALSE(Scene::IsPopupOpen());
}

}  // namespace
